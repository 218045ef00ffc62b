// The model of sp78convertBuffer: see Sp78Model.h.
#include "support/Sp78Model.h"

#include <cstddef>

#include "support/Utf8Model.h"

namespace sp78model {

namespace {

// The first four codes have the same numbers as utf8model::Result, so Routine can hand on the
// result of a UTF-8 routine unchanged.
enum : int {
    kOk = 0,
    kSourceExhausted = 1,
    kSourceCorrupted = 2,
    kTargetExhausted = 3,
    kBadSource = 5,
    kBadTarget = 6
};

// Type 20 stores the high byte first and type 19 the low byte first.
bool IsUcs2(unsigned int type) { return type == 19 || type == 20; }
// Type 23 stores the high byte first and type 24 the low byte first.
bool IsUcs4(unsigned int type) { return type == 23 || type == 24; }

// The bytes of one unit or value in the order of `type`.
void PutUnit(Outcome &o, unsigned int u, unsigned int type)
{
    // Only the low 16 bits of u survive: 0x20AC becomes 20 AC for type 20 and AC 20 for type 19.
    const std::uint8_t hi = static_cast<std::uint8_t>(u >> 8), lo = static_cast<std::uint8_t>(u);
    o.out.push_back(type == 20 ? hi : lo);
    o.out.push_back(type == 20 ? lo : hi);
}

void PutValue(Outcome &o, std::uint32_t v, unsigned int type)
{
    for (int k = 0; k < 4; ++k) {
        // The shifts run 24, 16, 8, 0 for type 23 and 0, 8, 16, 24 for type 24.
        const int shift = type == 23 ? 24 - 8 * k : 8 * k;
        o.out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

// The index counts units, not bytes. Reading byte by byte lets src have any alignment and keeps
// the result independent of the host's byte order.
unsigned int UnitAt(const std::uint8_t *src, std::size_t i, unsigned int type)
{
    const std::uint8_t *p = src + 2 * i;
    return type == 20 ? (p[0] << 8u) | p[1] : (p[1] << 8u) | p[0];
}

// The byte that a code page gives for a unit: the first of its reverse
// table's pairs for that unit.
bool CodePageByte(const tsp81_CodePage *codePage, unsigned int u, std::uint8_t &byte)
{
    // The scan stops at the first match, so the order of the table decides when a unit is listed
    // twice. Without a match `byte` keeps its old value.
    for (const tsp81_CodePageEntry &e : codePage->fromUCS2) {
        if (e.unit == u) {
            byte = e.byte;
            return true;
        }
    }
    return false;
}

// The whole characters of a source of `length` bytes: the length cut to
// them, and whether a character was cut. UTF-8 looks back over at most six
// bytes for the lead byte of the last sequence.
unsigned int Whole(unsigned int type, const std::uint8_t *src, unsigned int length,
                   bool &incomplete)
{
    unsigned int whole = length;
    if (IsUcs2(type)) {
        whole = length & ~1u;
    } else if (IsUcs4(type)) {
        whole = length & ~3u;
    } else if (type == 22) {
        // Here i is both the distance back from the end and the number of bytes present from that
        // position on. If all the bytes looked at are continuation bytes, the length stays uncut
        // and the routine has to deal with them.
        for (unsigned int i = 1; i <= length && i <= 6; ++i) {
            const std::uint8_t b = src[length - i];
            if ((b & 0xC0) != 0x80) {
                const unsigned int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF8 ? 4
                                                                  : b < 0xFC ? 5
                                                                             : 6;
                // A source of 5 bytes ending in E2 82 finds its lead at i = 2; the sequence needs
                // 3 bytes, so whole becomes 3. A sequence that is complete leaves the length
                // alone.
                whole = n > i ? length - i : length;
                break;
            }
        }
    }
    incomplete = whole != length;
    return whole;
}

// Copies n bytes of src.
Outcome Copy(const std::uint8_t *src, unsigned int n, int result)
{
    Outcome o;
    o.out.assign(src, src + n);
    o.parsed = o.written = n;
    o.result = result;
    return o;
}

// A routine's result with the counters from its output and consumption.
Outcome &Done(Outcome &o, int result, std::size_t parsed)
{
    o.result = result;
    o.parsed = static_cast<unsigned int>(parsed);
    // The written count is taken from the output, so Done has to come after the last byte is
    // appended.
    o.written = static_cast<unsigned int>(o.out.size());
    return o;
}

// 8-bit text to UCS-2 or UCS-4: one unit per byte for as many as fit.
Outcome Widen(const std::uint8_t *src, unsigned int length, unsigned int to,
              unsigned int destLength, const tsp81_CodePage *codePage)
{
    Outcome o;
    // Rounding down leaves a partial element unused: 7 target bytes hold 3 UCS-2 units or 1 UCS-4
    // value.
    const unsigned int capacity = destLength / (IsUcs2(to) ? 2 : 4);
    const unsigned int n = capacity < length ? capacity : length;
    for (unsigned int i = 0; i < n; ++i) {
        const unsigned int u = codePage != nullptr ? codePage->toUCS2[src[i]] : src[i];
        if (IsUcs2(to)) {
            PutUnit(o, u, to);
        } else {
            PutValue(o, u, to);
        }
    }
    return Done(o, capacity < length ? kTargetExhausted : kOk, n);
}

// UCS-2 to 8-bit text up to the first unit that does not map, which counts
// as parsed: through the code page when one is active (also for the units
// that ISO-8859-1 would take as their own byte), else ISO-8859-1.
Outcome Narrow(const std::uint8_t *src, unsigned int length, unsigned int from,
               unsigned int destLength, const tsp81_CodePage *codePage)
{
    unsigned int n = length / 2;
    int result = kOk;
    // The shortage is noted before the loop, but a unit that does not map among the first n still
    // overrides it with kSourceCorrupted.
    if (n > destLength) {
        n = destLength;
        result = kTargetExhausted;
    }
    Outcome o;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned int u = UnitAt(src, i, from);
        std::uint8_t b = static_cast<std::uint8_t>(u);
        if (codePage != nullptr ? !CodePageByte(codePage, u, b) : u > 0xFF) {
            // If the third unit fails, parsed is 6 while written is 2.
            return Done(o, kSourceCorrupted, 2 * (i + 1));
        }
        o.out.push_back(b);
    }
    return Done(o, result, 2 * std::size_t{n});
}

Outcome Swap(const std::uint8_t *src, unsigned int length, unsigned int destLength)
{
    Outcome o;
    std::size_t i = 0;
    for (; i + 2 <= length; i += 2) {
        // The room is tested before each pair, so 5 target bytes take two units and the stop
        // leaves parsed at 4.
        if (i + 2 > destLength) {
            return Done(o, kTargetExhausted, i);
        }
        o.out.push_back(src[i + 1]);
        o.out.push_back(src[i]);
    }
    return Done(o, kOk, i);
}

Outcome Ucs2ToUcs4(const std::uint8_t *src, unsigned int length, unsigned int from,
                   unsigned int to, unsigned int destLength)
{
    Outcome o;
    // The routine widens without changing the byte order, so only pairs with the same order get
    // past this test.
    if (!((from == 20 && to == 23) || (from == 19 && to == 24))) {
        return Done(o, kBadTarget, 0);
    }
    // Doubling in 64 bits keeps a length of 0x80000000 or more from wrapping to a small number
    // that seems to fit.
    const bool fits = std::uint64_t{length} * 2 <= destLength;
    // For 6 source bytes and 10 target bytes, 12 do not fit, so n is 2: 8 bytes written, 4 parsed.
    const std::size_t n = fits ? length / 2 : destLength / 4;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned int u = UnitAt(src, i, from);
        if ((u >> 8) == 0xD8) {
            // Unlike in Narrow, the refused unit is not counted as parsed.
            return Done(o, kBadSource, 2 * i);
        }
        PutValue(o, u, to);
    }
    return Done(o, fits ? kOk : kTargetExhausted, 2 * n);
}

Outcome Ucs4ToUcs2(const std::uint8_t *src, unsigned int length, unsigned int from,
                   unsigned int to, unsigned int destLength)
{
    Outcome o;
    if (!((from == 23 && to == 20) || (from == 24 && to == 19))) {
        return Done(o, kBadTarget, 0);
    }
    // The target is doubled in 64 bits for the same reason as in Ucs2ToUcs4. With 12 source and 5
    // target bytes n is 2, so 8 bytes are parsed and 4 written.
    const bool fits = length <= std::uint64_t{destLength} * 2;
    const std::size_t n = fits ? length / 4 : destLength / 2;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t *b = src + 4 * i;
        // The upper half of the value must be zero, as one unit is all the output can hold; where
        // that half lies depends on the byte order.
        const bool ok = from == 23 ? b[0] == 0 && b[1] == 0 && b[2] != 0xD8
                                   : b[2] == 0 && b[3] == 0 && b[1] != 0xD8;
        if (!ok) {
            return Done(o, kBadSource, 4 * i);
        }
        // Both bytes go out in the order they came in, which is right because the two types share
        // their byte order.
        o.out.push_back(from == 23 ? b[2] : b[0]);
        o.out.push_back(from == 23 ? b[3] : b[1]);
    }
    return Done(o, fits ? kOk : kTargetExhausted, 4 * n);
}

// The routine of the table for the pair, on the whole characters.
Outcome Routine(unsigned int from, unsigned int to, const std::uint8_t *src, unsigned int length,
                unsigned int destLength, const tsp81_CodePage *codePage)
{
    namespace u8 = utf8model;
    // The order of the tests below matters: each one relies on the pairs that earlier ones have
    // already returned.
    Outcome o;
    if (from == to && (from == 0 || from == 22)) {
        if (destLength >= length) {
            return Copy(src, length, kOk);
        }
        bool cut = false;
        // Whole is applied to the target length here, so that the copy never ends inside a
        // character: 61 62 E2 82 AC into 4 bytes copies only 61 62. The cut flag is not needed,
        // since the result is kTargetExhausted either way.
        return Copy(src, from == 0 ? destLength : Whole(22, src, destLength, cut),
                    kTargetExhausted);
    }
    if (IsUcs2(from) && from == to) {
        // Both lengths are rounded to whole units first; a target of 1 byte therefore takes
        // nothing.
        const unsigned int s = length & ~1u, d = destLength & ~1u;
        return d >= s ? Copy(src, s, kOk) : Copy(src, d, kTargetExhausted);
    }
    if (IsUcs2(from) && IsUcs2(to)) {
        return Swap(src, length, destLength);
    }
    if (from == 0 && to != 22) {
        return Widen(src, length, to, destLength, codePage);
    }
    // The code page plays no part in this pair: the bytes go to UTF-8 as U+0000 to U+00FF even
    // when one is active.
    if (from == 0) {
        const u8::Outcome<std::uint8_t> m = u8::FromASCII(src, length, destLength);
        o.out = m.out;
        return Done(o, m.result, m.srcAt);
    }
    if (IsUcs2(from) && to == 0) {
        return Narrow(src, length, from, destLength, codePage);
    }
    if (IsUcs2(from) && to == 22) {
        std::vector<std::uint16_t> units(length / 2);
        for (std::size_t i = 0; i < units.size(); ++i) {
            units[i] = static_cast<std::uint16_t>(UnitAt(src, i, from));
        }
        const u8::Outcome<std::uint8_t> m = u8::FromUTF16(units.data(), units.size(), destLength);
        o.out = m.out;
        // FromUTF16 counts its source in units, while parsed is in bytes.
        return Done(o, m.result, 2 * m.srcAt);
    }
    if (IsUcs2(from)) {
        return Ucs2ToUcs4(src, length, from, to, destLength);
    }
    if (from == 22 && to == 0) {
        // With a replacement other than 0, characters beyond 8 bits become '?' instead of ending
        // the conversion.
        const u8::Outcome<std::uint8_t> m = u8::ToASCII(src, length, destLength, '?');
        o.out = m.out;
        return Done(o, m.result, m.srcAt);
    }
    if (from == 22 && IsUcs2(to)) {
        // The room is given in units, and srcAt comes back in bytes, so it needs no scaling.
        const u8::Outcome<std::uint16_t> m = u8::ToUTF16(src, length, destLength / 2);
        for (std::uint16_t unit : m.out) {
            PutUnit(o, unit, to);
        }
        return Done(o, m.result, m.srcAt);
    }
    if (from == 22) {
        return Done(o, kBadTarget, 0);
    }
    if (IsUcs2(to)) {
        return Ucs4ToUcs2(src, length, from, to, destLength);
    }
    // What is left is UCS-4 to anything but UCS-2, which is refused whatever the source holds.
    return Done(o, kBadSource, 0);
}

}  // namespace

Outcome ConvertBuffer(unsigned int from, unsigned int to, const std::uint8_t *src,
                      unsigned int srcLength, unsigned int destLength,
                      const tsp81_CodePage *codePage)
{
    // This test comes first, so an empty source succeeds even when the target is empty too.
    if (srcLength == 0) {
        return Outcome();
    }
    if (destLength == 0) {
        Outcome o;
        o.result = kTargetExhausted;
        return o;
    }
    bool incomplete = false;
    const unsigned int whole = Whole(from, src, srcLength, incomplete);
    Outcome o = Routine(from, to, src, whole, destLength, codePage);
    // A cut character is reported only if everything before it went through; another result takes
    // precedence. Three bytes of UCS-2 give parsed 2 and kSourceExhausted when the one whole unit
    // converts.
    if (o.result == kOk && incomplete) {
        o.result = kSourceExhausted;
    }
    return o;
}

}  // namespace sp78model
