// sp78convertBuffer and sp78convertString for every pair of the six
// encodings (and a descriptor without converter index), with fuzzed source
// bytes, target size, terminator flag and code page:
// - the counters never exceed the lengths and count whole units;
// - nothing is written at or after destLength (the target is a heap block of
//   exactly that size) nor after the bytes counted as written;
// - the early failures leave both counters 0 and the target untouched;
// - sp78convertString without terminator gives what sp78convertBuffer gives,
//   and with terminator adds exactly what the terminator rules say;
// - the converted part converts back to the same source bytes wherever the
//   pair loses nothing;
// - sp78convertBuffer gives the result, counters and output of the
//   reference model (support/Sp78Model.h);
// - all of it at every instruction-set level the processor has, each forced
//   in turn, every level with the result, counters and target bytes of the
//   portable method.
//
// Input: byte 0 source, byte 1 target (value % 8; 6 and 7 pick a descriptor
// with an unconvertible type code), bytes 2-3 the target size, byte 4 flags
// (bits 0-1 code page, bit 2 a null source when it is empty), then the source.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "EncodingCodePages.h"
#include "FuzzSupport.h"
#include "support/Sp78Model.h"
#include "vsp78_0.h"

namespace {

const unsigned char kFill = 0xA5;
const unsigned int kUnset = 0xDEADBEEFu;

/* Index 6 and 7: descriptors with type codes that have no converter index. */
int WholeAsBytes(const void *, unsigned int byteLength, unsigned int *wholeLength)
{
    *wholeLength = byteLength;
    return 0;
}
const EncodingDescriptor kType21 = {"T21", 21, WholeAsBytes, 1, 1};
const EncodingDescriptor kType99 = {"T99", 99, WholeAsBytes, 1, 1};

const EncodingDescriptor *Descriptor(unsigned int index)
{
    switch (index) {
        case 0: return sp77encodingAscii;
        case 1: return sp77encodingUCS2;
        case 2: return sp77encodingUCS2Swapped;
        case 3: return sp77encodingUTF8;
        case 4: return sp77encodingUCS4;
        case 5: return sp77encodingUCS4Swapped;
        case 6: return &kType21;
        default: return &kType99;
    }
}

const unsigned int kUnit[6] = {1, 2, 2, 1, 4, 4};
const unsigned int kType[6] = {0, 20, 19, 22, 23, 24};

/* Whether the first `parsed` source bytes come back unchanged from what the
 * pair made of them. */
bool Lossless(unsigned int s, unsigned int d, const unsigned char *src, unsigned int parsed)
{
    const bool ucs2S = s == 1 || s == 2;
    const bool ucs2D = d == 1 || d == 2;
    if (ucs2S && ucs2D) {
        return true;
    }
    if (s == 0) {
        return ucs2D || d == 3;
    }
    if (ucs2S && d == 0) {
        return true;
    }
    if (ucs2S && d == 3) {
        return true;
    }
    if ((s == 1 && d == 4) || (s == 2 && d == 5) || (s == 4 && d == 1) || (s == 5 && d == 2)) {
        return true;
    }
    if (s == 3 && ucs2D) {
        return StrictUTF8(src, parsed, 0x10FFFF);
    }
    if (s == 3 && d == 0) {
        return StrictUTF8(src, parsed, 0xFF);
    }
    return false;
}

struct Outcome {
    int result;
    unsigned int parsed;
    unsigned int written;
    unsigned char *dest;
};

/* mode 0: sp78convertBuffer; 1: sp78convertString without terminator; 2: with. */
Outcome Convert(int mode, const EncodingDescriptor *destEnc, unsigned int destLength,
                const EncodingDescriptor *srcEnc, const unsigned char *src, unsigned int srcLength)
{
    Outcome o{0, kUnset, kUnset,
              static_cast<unsigned char *>(std::malloc(destLength ? destLength : 1))};
    std::memset(o.dest, kFill, destLength ? destLength : 1);
    if (mode == 0) {
        o.result = sp78convertBuffer(destEnc, o.dest, destLength, &o.written, srcEnc, src,
                                     srcLength, &o.parsed);
    } else {
        o.result = sp78convertString(destEnc, o.dest, destLength, &o.written, mode == 2, srcEnc,
                                     src, srcLength, &o.parsed);
    }
    Check(o.result >= 0 && o.result <= 7, "result code in range");
    Check(sp78errString(o.result) != nullptr, "result has a name");
    Check(o.parsed <= srcLength, "source counter within the source length");
    Check(o.written <= destLength, "target counter within the target size");
    for (unsigned int i = o.written; i < destLength; ++i) {
        Check(o.dest[i] == kFill, "nothing written after the bytes counted");
    }
    return o;
}

bool SameOutput(const Outcome &a, const Outcome &b)
{
    return a.result == b.result && a.parsed == b.parsed && a.written == b.written &&
           std::memcmp(a.dest, b.dest, a.written) == 0;
}

/* What a conversion left, the whole target included, to compare levels. */
struct Snapshot {
    int result;
    unsigned int parsed, written;
    std::vector<unsigned char> dest;
    bool operator==(const Snapshot &o) const
    {
        return result == o.result && parsed == o.parsed && written == o.written && dest == o.dest;
    }
};

Snapshot Snap(const Outcome &o, unsigned int destLength)
{
    return Snapshot{o.result, o.parsed, o.written,
                    std::vector<unsigned char>(o.dest, o.dest + destLength)};
}

/* Every check of one input at the level in force; the outcomes of
 * sp78convertBuffer and of sp78convertString with terminator go back for the
 * comparison of levels. */
void CheckAtLevel(unsigned int s, unsigned int d, unsigned int destLength,
                  const EncodingDescriptor *srcEnc, const EncodingDescriptor *destEnc,
                  const unsigned char *src, unsigned int srcLength, Snapshot &bufferSnap,
                  Snapshot &termSnap)
{
    Outcome buffer = Convert(0, destEnc, destLength, srcEnc, src, srcLength);
    Outcome plain = Convert(1, destEnc, destLength, srcEnc, src, srcLength);
    Outcome term = Convert(2, destEnc, destLength, srcEnc, src, srcLength);

    const bool early = destLength == 0 || s >= 6 || d >= 6;
    if (early) {
        int expected = destLength == 0 ? sp78_TargetExhausted
                       : s >= 6        ? sp78_BadSourceEncoding
                                       : sp78_BadTargetEncoding;
        for (const Outcome *o : {&plain, &term}) {
            Check(o->result == expected && o->parsed == 0 && o->written == 0,
                  "early failure with both counters 0");
        }
        /* An empty source may end sp78convertBuffer before the size test. */
        if (!(srcLength == 0 && buffer.result == sp78_Ok)) {
            Check(buffer.result == expected, "early failure of sp78convertBuffer");
        }
        Check(buffer.parsed == 0 && buffer.written == 0, "early failure with both counters 0");
    } else {
        if (srcLength == 0) {
            Check(buffer.result == sp78_Ok && buffer.parsed == 0 && buffer.written == 0,
                  "empty source converts to nothing");
        }
        const sp78model::Outcome model = sp78model::ConvertBuffer(
            kType[s], kType[d], src, srcLength, destLength, sp81CodePage);
        Check(buffer.result == model.result && buffer.parsed == model.parsed &&
                  buffer.written == model.written &&
                  std::equal(model.out.begin(), model.out.end(), buffer.dest),
              "sp78convertBuffer as the model");
        Check(buffer.parsed % kUnit[s] == 0, "source counter counts whole units");
        Check(buffer.written % kUnit[d] == 0, "target counter counts whole units");
        Check(SameOutput(buffer, plain) ||
                  (srcLength == 0 && plain.result == sp78_Ok && plain.written == 0),
              "sp78convertString without terminator equals sp78convertBuffer");

        /* The converter itself, called as the functions call it: on whole
         * characters of the source. */
        unsigned int whole = srcLength;
        bool incomplete = false;
        int routine = sp78_Ok;
        if (srcLength > 0) {
            incomplete = srcEnc->wholeCharLength(src, srcLength, &whole) != 0;
            Check(whole <= srcLength, "whole characters within the source");
            Outcome direct{0, 0, 0, static_cast<unsigned char *>(std::malloc(destLength))};
            std::memset(direct.dest, kFill, destLength);
            direct.result = sp78Converter[s * 6 + d](srcEnc, src, whole, &direct.parsed, destEnc,
                                                     direct.dest, destLength, &direct.written);
            routine = direct.result;
            if (routine == sp78_Ok && incomplete) {
                direct.result = sp78_SourceExhausted;
            }
            Check(SameOutput(direct, buffer), "sp78convertBuffer is the table's routine");
            std::free(direct.dest);
        }

        /* The terminator step on top of what the conversion gave. */
        const unsigned int t = destEnc->terminatorSize;
        const unsigned int w = buffer.written;
        Outcome expected = buffer;
        if (routine == sp78_Ok) {
            bool terminated = false;
            if (w > t) {
                terminated = true;
                for (unsigned int i = w - t; i < w; ++i) {
                    terminated = terminated && buffer.dest[i] == 0;
                }
            }
            if (!terminated && w + t > destLength) {
                expected.result = sp78_TargetNotTerminated;
            } else if (!terminated) {
                expected.written = w + t;
            }
        }
        Check(term.result == expected.result && term.parsed == expected.parsed &&
                  term.written == expected.written && std::memcmp(term.dest, buffer.dest, w) == 0,
              "terminator step");
        for (unsigned int i = w; i < term.written; ++i) {
            Check(term.dest[i] == 0, "terminator bytes are zero");
        }

        /* UCS-2 to ASCII counts the unit that it cannot map as parsed (the
         * outside converter's count of units processed, doubled), so the
         * converted part is what was written. */
        unsigned int converted = buffer.parsed;
        if ((s == 1 || s == 2) && d == 0) {
            converted = 2 * buffer.written;
            Check(buffer.parsed == converted ||
                      (buffer.result == sp78_SourceCorrupted && buffer.parsed == converted + 2),
                  "UCS-2 to ASCII parses one unit per byte written");
        }

        /* The way back; a copy within one encoding is compared directly. */
        if (s == d) {
            Check(buffer.parsed == buffer.written &&
                      (buffer.written == 0 || std::memcmp(buffer.dest, src, buffer.written) == 0),
                  "a copy within one encoding gives the source bytes");
        } else if (Lossless(s, d, src, converted)) {
            const unsigned int cap = 4 * buffer.written + 8;
            Outcome back = Convert(0, srcEnc, cap, destEnc, buffer.dest, buffer.written);
            Check(back.result == sp78_Ok && back.parsed == buffer.written &&
                      back.written == converted &&
                      (converted == 0 || std::memcmp(back.dest, src, converted) == 0),
                  "round trip gives the source back");
            std::free(back.dest);
        }
    }
    bufferSnap = Snap(buffer, destLength);
    termSnap = Snap(term, destLength);
    std::free(buffer.dest);
    std::free(plain.dest);
    std::free(term.dest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 5) {
        return 0;
    }
    const unsigned int s = data[0] % 8;
    const unsigned int d = data[1] % 8;
    const unsigned int srcLength = static_cast<unsigned int>(size - 5);
    /* Target sizes up to a little more than any pair needs. */
    const unsigned int destLength = static_cast<unsigned int>(data[2] | (data[3] << 8)) %
                                    (4 * srcLength + 16);
    const unsigned int flags = data[4];
    const tsp81_CodePage *const pages[4] = {nullptr, &sp81CodePageWindows1252,
                                            &sp81CodePageISO8859_15, nullptr};
    sp81CodePage = pages[flags & 3];

    /* The source in a block of exactly its size. */
    unsigned char *src = nullptr;
    if (srcLength > 0 || (flags & 4) == 0) {
        src = static_cast<unsigned char *>(std::malloc(srcLength ? srcLength : 1));
        std::memcpy(src, data + 5, srcLength);
    }
    const EncodingDescriptor *srcEnc = Descriptor(s);
    const EncodingDescriptor *destEnc = Descriptor(d);

    bool portable = true;
    Snapshot firstBuffer{}, firstTerm{};
    AtEveryLevel([&] {
        Snapshot buffer{}, term{};
        CheckAtLevel(s, d, destLength, srcEnc, destEnc, src, srcLength, buffer, term);
        if (portable) {
            firstBuffer = buffer;
            firstTerm = term;
            portable = false;
        }
        Check(buffer == firstBuffer && term == firstTerm,
              "every level converts as the portable method");
    });
    std::free(src);
    sp81CodePage = nullptr;
    return 0;
}
