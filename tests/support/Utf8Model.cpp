// The model of the UTF-8 routines: see Utf8Model.h.
#include "support/Utf8Model.h"

namespace utf8model {

namespace {

// The length of the sequence that `lead` starts; 0 for a byte that starts none.
unsigned Length(std::uint8_t lead)
{
    // Continuation bytes, 0x80 to 0xBF, give 0. The bytes 0xFE and 0xFF count as leads of six.
    return lead < 0x80   ? 1
           : lead < 0xC0 ? 0
           : lead < 0xE0 ? 2
           : lead < 0xF0 ? 3
           : lead < 0xF8 ? 4
           : lead < 0xFC ? 5
                         : 6;
}

// The value of the n bytes at p: each byte added, shifted by six before the
// next, less what the markers left in the sum.
std::uint32_t Accumulate(const std::uint8_t *p, unsigned n)
{
    // Each entry is the sum of the marker bits after their shifts; for two bytes (0xC0 << 6) +
    // 0x80 = 0x3080. So C3 A9 adds up to 0x3169 and leaves 0xE9. Longer sums may wrap at 32 bits,
    // which the subtraction undoes.
    static const std::uint32_t kOffsets[7] = {0,           0,           0x00003080u, 0x000E2080u,
                                              0x03C82080u, 0xFA082080u, 0x82082080u};
    std::uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i) {
        v += p[i];
        if (i + 1 < n) {
            v <<= 6;
        }
    }
    return v - kOffsets[n];
}

// Up to six elements that one character gives.
template <typename T>
struct Piece {
    // Only the first n elements count.
    T e[6];
    unsigned n;
};

// The UTF-8 bytes written for one value; above 0x7FFFFFFF, those of U+FFFD.
Piece<std::uint8_t> Encode(std::uint32_t v)
{
    // Six bytes carry at most 31 bits, so larger values have no encoding of their own.
    if (v > 0x7FFFFFFFu) {
        return {{0xEF, 0xBF, 0xBD}, 3};
    }
    const unsigned n = v < 0x80        ? 1
                       : v < 0x800     ? 2
                       : v < 0x10000   ? 3
                       : v < 0x200000  ? 4
                       : v < 0x4000000 ? 5
                                       : 6;
    static const std::uint8_t kMarks[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    Piece<std::uint8_t> p{{}, n};
    // The bytes are filled from the last to the first, each taking six bits, until v holds just
    // the bits for the lead byte. For 0x20AC that gives AC, then 82, then 0xE0 | 2 = E2.
    for (unsigned i = n - 1; i > 0; --i) {
        p.e[i] = static_cast<std::uint8_t>(0x80 | (v & 0x3F));
        v >>= 6;
    }
    p.e[0] = static_cast<std::uint8_t>(v | kMarks[n]);
    return p;
}

// Appends `add` when it fits into `room` elements; false otherwise.
template <typename T>
bool Put(Outcome<T> &o, const Piece<T> &add, std::size_t room)
{
    // The subtraction cannot wrap as long as the output never exceeds room, which this test itself
    // ensures. A character is appended whole or not at all.
    if (room - o.out.size() < add.n) {
        return false;
    }
    o.out.insert(o.out.end(), add.e, add.e + add.n);
    return true;
}

// Ends a routine at source element `at`, keeping the output gathered so far.
template <typename T>
Outcome<T> &Stop(Outcome<T> &o, int result, std::size_t at)
{
    o.result = result;
    o.srcAt = at;
    return o;
}

bool IsHigh(std::uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(std::uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

Outcome<std::uint8_t> FromUTF16(const std::uint16_t *u, std::size_t n, std::size_t room)
{
    Outcome<std::uint8_t> o;
    // The step is at the end of the body because a surrogate pair uses two units.
    for (std::size_t i = 0; i < n;) {
        std::uint32_t v = u[i];
        std::size_t used = 1;
        if (IsHigh(v)) {
            if (i + 1 == n) {
                // The low half may still follow in a later buffer, so the unit is left unread
                // rather than encoded alone.
                return Stop(o, kSourceExhausted, i);
            }
            // A high surrogate before anything but a low one stands alone.
            if (IsLow(u[i + 1])) {
                // D83D DE00 gives 0xF400 + 0x200 + 0x10000 = 0x1F600.
                v = ((v - 0xD800) << 10) + (u[i + 1] - 0xDC00u) + 0x10000;
                used = 2;
            }
        }
        if (!Put(o, Encode(v), room)) {
            // The index still points at the first unit of the character, so a pair that does not
            // fit is left unread as a whole.
            return Stop(o, kTargetExhausted, i);
        }
        i += used;
    }
    return Stop(o, kDone, n);
}

Outcome<std::uint8_t> FromUCS4(const std::uint32_t *v, std::size_t n, std::size_t room)
{
    Outcome<std::uint8_t> o;
    for (std::size_t i = 0; i < n; ++i) {
        // A surrogate value is not treated specially here; Encode writes it as three bytes.
        if (!Put(o, Encode(v[i]), room)) {
            return Stop(o, kTargetExhausted, i);
        }
    }
    return Stop(o, kDone, n);
}

Outcome<std::uint8_t> FromASCII(const std::uint8_t *b, std::size_t n, std::size_t room)
{
    Outcome<std::uint8_t> o;
    for (std::size_t i = 0; i < n; ++i) {
        // Bytes from 0x80 on need two places: with room 3, 41 E9 E9 stops at index 2 after 41 C3
        // A9.
        if (!Put(o, Encode(b[i]), room)) {
            return Stop(o, kTargetExhausted, i);
        }
    }
    return Stop(o, kDone, n);
}

Outcome<std::uint16_t> ToUTF16(const std::uint8_t *b, std::size_t n, std::size_t room)
{
    Outcome<std::uint16_t> o;
    for (std::size_t i = 0; i < n;) {
        const unsigned len = Length(b[i]);
        // The source is judged before the room, so a bad or cut sequence is reported even when the
        // target is already full.
        if (len == 0) {
            return Stop(o, kSourceCorrupted, i);
        }
        if (n - i < len) {
            return Stop(o, kSourceExhausted, i);
        }
        const std::uint32_t v = Accumulate(b + i, len);
        Piece<std::uint16_t> add{{}, 1};
        if (v <= 0xFFFF) {
            add.e[0] = static_cast<std::uint16_t>(v);  // surrogates included
        } else if (v > 0x10FFFF) {
            // Beyond the range of surrogate pairs one replacement unit stands for the whole
            // sequence.
            add.e[0] = 0xFFFD;
        } else {
            // For 0x1F600 the rest is 0xF600: its upper bits 0x3D give 0xD83D and its lower ten
            // bits 0x200 give 0xDE00.
            add.e[0] = static_cast<std::uint16_t>(((v - 0x10000) >> 10) + 0xD800);
            add.e[1] = static_cast<std::uint16_t>(((v - 0x10000) & 0x3FF) + 0xDC00);
            add.n = 2;
        }
        if (!Put(o, add, room)) {
            return Stop(o, kTargetExhausted, i);
        }
        i += len;
    }
    return Stop(o, kDone, n);
}

Outcome<std::uint32_t> ToUCS4(const std::uint8_t *b, std::size_t n, std::size_t room)
{
    Outcome<std::uint32_t> o;
    for (std::size_t i = 0; i < n;) {
        const unsigned len = Length(b[i]);
        if (len == 0) {
            return Stop(o, kSourceCorrupted, i);
        }
        if (n - i < len) {
            return Stop(o, kSourceExhausted, i);
        }
        const std::uint32_t v = Accumulate(b + i, len);
        // Values from 0x110000 to 0x7FFFFFFF are kept as they are, where ToUTF16 would replace
        // them.
        if (!Put(o, Piece<std::uint32_t>{{v > 0x7FFFFFFFu ? 0xFFFDu : v}, 1}, room)) {
            return Stop(o, kTargetExhausted, i);
        }
        i += len;
    }
    return Stop(o, kDone, n);
}

Outcome<std::uint8_t> ToASCII(const std::uint8_t *b, std::size_t n, std::size_t room,
                              std::uint8_t replacement)
{
    Outcome<std::uint8_t> o;
    for (std::size_t i = 0; i < n;) {
        // The room is tested first here, the reverse of ToUTF16: a full target hides a corrupt
        // byte that comes next.
        if (o.out.size() == room) {
            return Stop(o, kTargetExhausted, i);
        }
        // A cut sequence is corrupt here, not exhausted.
        const unsigned len = Length(b[i]);
        if (len == 0 || n - i < len) {
            return Stop(o, kSourceCorrupted, i);
        }
        if (len == 1) {
            o.out.push_back(b[i]);
        } else if (b[i] > 0xC3) {
            if (replacement == 0) {
                return Stop(o, kSourceCorrupted, i);
            }
            o.out.push_back(replacement);
            ++o.replaced;
        } else if (b[i] == 0xC0) {
            return Stop(o, kSourceCorrupted, i);
        } else if ((b[i + 1] & 0xC0) != 0x80) {
            return Stop(o, kSourceCorrupted, i + 1);  // on the second byte
        } else {
            // For C3 A9 this is 0xC0 | 0x29 = 0xE9.
            o.out.push_back(static_cast<std::uint8_t>(((b[i] & 0x03) << 6) | (b[i + 1] & 0x3F)));
        }
        i += len;
    }
    return Stop(o, kDone, n);
}

Count Bytelen(const std::uint8_t *b, std::size_t n, std::uint32_t limit)
{
    Count c;
    if (limit == 0) {
        return c;
    }
    while (c.srcAt < n && c.chars < limit) {
        // A zero byte ends the count with kDone and is not counted itself.
        if (b[c.srcAt] == 0) {
            return c;
        }
        const unsigned len = Length(b[c.srcAt]);
        if (len == 0) {
            c.result = kSourceCorrupted;
            return c;
        }
        // On a failure chars and srcAt keep describing the complete characters before this one.
        if (n - c.srcAt < len) {
            c.result = kSourceExhausted;
            return c;
        }
        ++c.chars;
        c.srcAt += len;
    }
    return c;
}

// Here n counts units, so 2 * n bytes are read, one at a time and thus at any alignment.
std::vector<std::uint16_t> UnitsOfPairs(const void *pairs, std::size_t n, bool swapped)
{
    const std::uint8_t *p = static_cast<const std::uint8_t *>(pairs);
    std::vector<std::uint16_t> units(n);
    for (std::size_t i = 0; i < n; ++i, p += 2) {
        // The bytes 20 AC give 0x20AC, or 0xAC20 when swapped.
        units[i] = static_cast<std::uint16_t>(swapped ? p[0] | p[1] << 8 : p[0] << 8 | p[1]);
    }
    return units;
}

// The inverse of UnitsOfPairs: the same `swapped` in both calls restores the original bytes.
std::vector<std::uint8_t> PairsOfUnits(const std::vector<std::uint16_t> &units, bool swapped)
{
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t u : units) {
        const std::uint8_t hi = static_cast<std::uint8_t>(u >> 8);
        const std::uint8_t lo = static_cast<std::uint8_t>(u);
        bytes.push_back(swapped ? lo : hi);
        bytes.push_back(swapped ? hi : lo);
    }
    return bytes;
}

}  // namespace utf8model
