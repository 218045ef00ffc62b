// Converts the input between two of the six encodings (chosen by its first
// bytes) into a target of a chosen size with a canary after it, and checks:
// counters inside the lengths, the canary untouched, a known result code,
// the output the same as converting just the consumed source into a large
// buffer; and the round trips UCS-2 -> UTF-8 -> UCS-2 and UCS-4 -> UTF-8 ->
// UCS-4 through the UTF-8 primitives, which give every unit and value back;
// UTF-8 to UTF-16 against the character-wise UTF-8 to UCS-4; the primitives'
// output as the reference model's (support/Utf8Model.h), the conversion
// without terminator as that of support/Sp78Model.h. All of it at every
// instruction-set level the processor has, each forced in turn, and the
// conversion the same at every level, target bytes after the output
// included.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "KORVA_UTF8Basis.hpp"
#include "support/Sp78Model.h"
#include "support/Utf8Model.h"
#include "vsp78_0.h"

namespace {

const EncodingDescriptor *Encoding(unsigned int i)
{
    const EncodingDescriptor *const all[6] = {sp77encodingAscii,       sp77encodingUCS2,
                                              sp77encodingUCS2Swapped, sp77encodingUTF8,
                                              sp77encodingUCS4,        sp77encodingUCS4Swapped};
    return all[i % 6];
}

const unsigned char kCanary = 0xA5;

/* What sp78convertString left: result, counters and the whole target. */
struct Conversion {
    int rc = 0;
    unsigned int written = 0, parsed = 0;
    std::vector<unsigned char> dest;
    bool operator==(const Conversion &o) const
    {
        return rc == o.rc && written == o.written && parsed == o.parsed && dest == o.dest;
    }
};

Conversion Dispatch(const uint8_t *data, size_t size)
{
    if (size < 3) {
        return Conversion();
    }
    const EncodingDescriptor *from = Encoding(data[0]);
    const EncodingDescriptor *to = Encoding(data[1]);
    const bool terminate = (data[0] & 0x80) != 0;
    const unsigned int room = data[2];
    const unsigned char *src = data + 3;
    const unsigned int srcLength = static_cast<unsigned int>(size - 3);

    std::vector<unsigned char> dest(room + 16, kCanary);
    unsigned int written = 0xFFFFFFFF, parsed = 0xFFFFFFFF;
    const int rc = sp78convertString(to, dest.data(), room, &written, terminate, from, src,
                                     srcLength, &parsed);
    Check(rc >= 0 && rc < 7);
    Check(parsed <= srcLength && written <= room);
    for (size_t i = room; i < dest.size(); ++i) {
        Check(dest[i] == kCanary);
    }
    if (rc == 0) {
        Check(parsed == srcLength);
    }
    // Without terminator, into a target of some room, the conversion of the
    // model.
    if (!terminate && room > 0) {
        const sp78model::Outcome m = sp78model::ConvertBuffer(
            static_cast<unsigned int>(from->encodingType),
            static_cast<unsigned int>(to->encodingType), src, srcLength, room, sp81CodePage);
        Check(rc == m.result && parsed == m.parsed && written == m.written &&
                  std::equal(m.out.begin(), m.out.end(), dest.begin()),
              "the conversion as the model");
    }
    // The routine given just the consumed source, with plenty of room, writes
    // the same bytes. (A UCS-2 source whose consumed part ends with a high
    // surrogate that stood alone reports that surrogate as cut.)
    if ((rc == 0 || rc == 3) && parsed > 0 && !terminate) {
        std::vector<unsigned char> again(4 * parsed + 8);
        unsigned int w2 = 0, p2 = 0;
        const int fi = sp78getConvertFuncIndex(from);
        const int ti = sp78getConvertFuncIndex(to);
        const int rc2 = sp78Converter[fi * 6 + ti](from, src, parsed, &p2, to, again.data(),
                                                   static_cast<unsigned int>(again.size()), &w2);
        const bool ucs2 = fi == 1 || fi == 2;
        Check(rc2 == 0 || (rc2 == 1 && ucs2));
        if (rc2 == 0) {
            Check(p2 == parsed && w2 == written);
            Check(std::memcmp(again.data(), dest.data(), written) == 0);
        }
    }
    Conversion c;
    c.rc = rc;
    c.written = written;
    c.parsed = parsed;
    c.dest = dest;
    return c;
}

void RoundTrips(const uint8_t *data, size_t size)
{
    typedef KORVA_UTF8Basis B;
    // UCS-2 units, high byte first, through UTF-8 and back.
    const tsp81_UCS2Char *const u = reinterpret_cast<const tsp81_UCS2Char *>(data);
    const size_t units = size / 2;
    std::vector<B::UTF8> utf8(3 * units + 8);
    B::UTF8 *const ub = utf8.data();
    B::UTF8 *const ue = ub + utf8.size();
    B::UTF8 *uAt = nullptr;
    const tsp81_UCS2Char *sAt = nullptr;
    const B::ConversionResult r = B::KernelConvertFromUTF16(u, u + units, sAt, 0, ub, ue, uAt);
    Check(r == B::Success || (r == B::SourceExhausted && sAt == u + units - 1));
    const utf8model::Outcome<uint8_t> model = utf8model::FromUTF16(
        utf8model::UnitsOfPairs(u, units, false).data(), units, utf8.size());
    Check(r == model.result && static_cast<size_t>(sAt - u) == model.srcAt &&
              static_cast<size_t>(uAt - ub) == model.out.size() &&
              std::equal(model.out.begin(), model.out.end(), ub),
          "UCS-2 to UTF-8 as the model");
    std::vector<tsp81_UCS2Char> back(units + 1);
    const B::UTF8 *const cb = ub;
    const B::UTF8 *const ce = uAt;
    const B::UTF8 *cAt = nullptr;
    tsp81_UCS2Char *bAt = nullptr;
    Check(B::KernelConvertToUTF16(cb, ce, cAt, back.data(), back.data() + back.size(), bAt, 0) ==
          B::Success);
    Check(bAt - back.data() == sAt - u);
    Check(std::memcmp(back.data(), u, 2 * static_cast<size_t>(sAt - u)) == 0);

    // UCS-4 values up to 0x7FFFFFFF through UTF-8 and back.
    std::vector<B::UCS4> values(size / 4);
    for (size_t i = 0; i < values.size(); ++i) {
        std::memcpy(&values[i], data + 4 * i, 4);
        values[i] &= 0x7FFFFFFF;
    }
    std::vector<B::UTF8> utf8b(6 * values.size() + 8);
    const B::UCS4 *const vb = values.data();
    const B::UCS4 *const ve = vb + values.size();
    const B::UCS4 *vAt = nullptr;
    B::UTF8 *const wb = utf8b.data();
    B::UTF8 *const we = wb + utf8b.size();
    B::UTF8 *wAt = nullptr;
    Check(B::ConvertFromUCS4(vb, ve, vAt, wb, we, wAt) == B::Success);
    std::vector<B::UCS4> again(values.size() + 1);
    const B::UTF8 *const rb = wb;
    const B::UTF8 *const re = wAt;
    const B::UTF8 *rAt = nullptr;
    B::UCS4 *const ab = again.data();
    B::UCS4 *const ae = ab + again.size();
    B::UCS4 *aAt = nullptr;
    Check(B::ConvertToUCS4(rb, re, rAt, ab, ae, aAt) == B::Success);
    Check(static_cast<size_t>(aAt - ab) == values.size());
    Check(values.empty() || std::memcmp(ab, vb, 4 * values.size()) == 0);
}

// UTF-8 to UTF-16 (with its block paths) agrees with the character-wise
// UTF-8 to UCS-4 on result, position and every value.
void Utf16MatchesUcs4(const uint8_t *data, size_t size)
{
    typedef KORVA_UTF8Basis B;
    const B::UTF8 *const sb = data;
    const B::UTF8 *const se = data + size;
    std::vector<B::UCS4> u4(size + 1);
    const B::UTF8 *s4 = nullptr;
    B::UCS4 *const u4b = u4.data();
    B::UCS4 *const u4e = u4b + u4.size();
    B::UCS4 *u4At = nullptr;
    const B::ConversionResult r4 = B::ConvertToUCS4(sb, se, s4, u4b, u4e, u4At);
    const utf8model::Outcome<uint32_t> model4 = utf8model::ToUCS4(data, size, u4.size());
    Check(r4 == model4.result && static_cast<size_t>(s4 - sb) == model4.srcAt &&
              static_cast<size_t>(u4At - u4b) == model4.out.size() &&
              std::equal(model4.out.begin(), model4.out.end(), u4b),
          "UTF-8 to UCS-4 as the model");
    std::vector<B::UTF16> u2(2 * size + 2);
    const B::UTF8 *s2 = nullptr;
    B::UTF16 *const u2b = u2.data();
    B::UTF16 *const u2e = u2b + u2.size();
    B::UTF16 *u2At = nullptr;
    Check(B::ConvertToUTF16(sb, se, s2, u2b, u2e, u2At) == r4 && s2 == s4);
    const utf8model::Outcome<uint16_t> model2 = utf8model::ToUTF16(data, size, u2.size());
    Check(static_cast<size_t>(u2At - u2b) == model2.out.size() &&
              std::equal(model2.out.begin(), model2.out.end(), u2b),
          "UTF-8 to UTF-16 as the model");
    const B::UTF16 *p = u2b;
    for (const B::UCS4 *v = u4b; v < u4At; ++v) {
        if (*v <= 0xFFFF || *v > 0x10FFFF) {
            Check(p < u2At && *p++ == (*v <= 0xFFFF ? *v : 0xFFFD));
        } else {
            Check(u2At - p >= 2 && p[0] == 0xD800 + ((*v - 0x10000) >> 10) &&
                  p[1] == 0xDC00 + ((*v - 0x10000) & 0x3FF));
            p += 2;
        }
    }
    Check(p == u2At);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bool portable = true;
    Conversion first;
    AtEveryLevel([&] {
        const Conversion c = Dispatch(data, size);
        if (portable) {
            first = c;
            portable = false;
        }
        Check(c == first, "every level converts as the portable method");
        RoundTrips(data, size);
        Utf16MatchesUcs4(data, size);
    });
    return 0;
}
