/*
 * ToUtf16_128.h -- the UTF-8 to UTF-16 block kernels of the 128-bit levels
 * (SSSE3, Advanced SIMD), written once over the primitives of Simd128.h.
 * The contract and the writer are in Utf16_128.h. Private to
 * KORVA_UTF8Basis.cpp.
 *
 * UTF-8 to UTF-16 (16 bytes a block): every byte is decoded as if a
 * character ended there (its low bits, the byte before as the middle six
 * bits, the one before that as the top four), giving a unit in each 16-bit
 * lane of two registers; the lanes where a character ends are moved to the
 * front by kLanes, indexed by the eight end bits of each register.
 *
 * Text of three-byte characters only (CJK) goes 48 bytes a step where it
 * can: split into lead, middle and last bytes (Load3x16), 16 units formed
 * lane by lane; a try that fails waits 48 bytes before the next.
 */
#ifndef CLIENTRTE_KERNELS_TOUTF16_128_H
#define CLIENTRTE_KERNELS_TOUTF16_128_H

#include <cstddef>
#include <cstdint>

#include "Simd128.h"
#include "Utf16Tables.h"
#include "Utf16_128.h"

#if defined(RTE_HAVE_SIMD128)

namespace utf16_128 {

using utf16_tables::Ends;
using utf16_tables::kLanes;
using utf16_tables::Usable;

/* One block of 16 UTF-8 bytes v: its whole characters through w. Returns
 * the bytes taken; `stop` tells that a character in the block (not its end)
 * stopped it. */
template <bool kLowFirst>
RTE_K128 unsigned int ToUtf16Block(const V v, Writer &w, bool &stop)
{
    const V zero = Zero();
    if (!AnyHigh(v)) {
        PutAll(w, kLowFirst ? ZipLo8(v, zero) : ZipLo8(zero, v));
        PutAll(w, kLowFirst ? ZipHi8(v, zero) : ZipHi8(zero, v));
        stop = false;
        return 16;
    }
    const V isHi = Ge8(v, 0x80);
    const V isC0 = Ge8(v, 0xC0);
    const V isF0 = Ge8(v, 0xF0);
    const uint64_t masks = ByteMasks(isHi, isC0, Ge8(v, 0xE0), isF0);
    const unsigned int hi = static_cast<unsigned int>(masks & 0xFFFF);
    const unsigned int c0 = static_cast<unsigned int>((masks >> 16) & 0xFFFF);
    const unsigned int e0 = static_cast<unsigned int>((masks >> 32) & 0xFFFF);
    const unsigned int f0 = static_cast<unsigned int>(masks >> 48);
    unsigned int f8 = 0;
    unsigned int refused = 0;
    if (f0 != 0) {
        /* Four-byte leads: taken when the value lies in 0x10000 to
         * 0x10FFFF (F0 needs a second byte of 90 or above, F4 one below
         * 90); others are left to the character-wise loop. Leads in the
         * last three bytes are cut by the block's end anyway. */
        const V nextLow = Le8(Next<1>(v), 0x8F);
        const V no = Or(Or(And(Eq8(v, Set8(0xF0)), nextLow), AndNot(Eq8(v, Set8(0xF4)), nextLow)),
                        Ge8(v, 0xF5));
        const uint64_t more = ByteMasks(Ge8(v, 0xF8), no);
        f8 = static_cast<unsigned int>(more & 0xFFFF);
        refused = static_cast<unsigned int>(more >> 16) & 0x1FFF;
    }
    const unsigned int t = Usable(hi, c0, e0, f0, f8, refused, 16, stop);
    if (t == 0) {
        stop = true;
        return 0;
    }
    /* A four-byte character gives two units: the high surrogate in the
     * lane of its third byte, the low one in the lane of its last. */
    const unsigned int ends = static_cast<unsigned int>(Ends(~(hi & ~c0) & 0xFFFFu, t)) |
                              ((f0 << 2) & ((1u << t) - 1));
    /* Byte i as the last byte of a character: its low bits, the byte
     * before as the middle six bits and the one before that as the top
     * four when both after it are continuation bytes. */
    const V cont = AndNot(isHi, isC0);
    const V prev = Prev<1>(v);
    const V prev2 = Prev<2>(v);
    const V low = AndNot(v, And(isHi, Set8(0xC0)));
    const V mid = And(And(prev, Set8(0x3F)), cont);
    const V top = And(And(prev2, Set8(0x0F)), And(Prev<1>(cont), cont));
    V lob = Or(low, Shl8<6>(mid));
    V hib = Or(Shr8<2>(mid), Shl8<4>(top));
    if ((f0 & ((1u << t) - 1)) != 0) {
        /* High lane (third byte b2, before it b1 and the lead b0): 0xD800
         * plus the value's bits above the low ten, less 0x40; its low
         * byte is formed first, the borrow taken from the high byte. */
        const V hiLane = Prev<2>(isF0);
        const V loLane = Prev<3>(isF0);
        const V upLow = Or(Shl8<2>(And(prev, Set8(0x3F))), And(Shr8<4>(v), Set8(0x03)));
        const V borrow = Le8(upLow, 0x3F);
        const V upHigh = Add8(And(prev2, Set8(0x07)), borrow);
        lob = Select(hiLane, Sub8(upLow, Set8(0x40)), lob);
        hib = Select(hiLane, Or(upHigh, Set8(0xD8)),
                     Select(loLane, Or(And(hib, Set8(0x03)), Set8(0xDC)), hib));
    }
    const V u0 = kLowFirst ? ZipLo8(lob, hib) : ZipLo8(hib, lob);
    const V u1 = kLowFirst ? ZipHi8(lob, hib) : ZipHi8(hib, lob);
    const unsigned int e0m = ends & 0xFF;
    const unsigned int e1m = ends >> 8;
    PutPieces(
        w, {Lookup(u0, LoadTable(kLanes.shuffle[e0m])), Lookup(u1, LoadTable(kLanes.shuffle[e1m]))},
        {kLanes.count[e0m], kLanes.count[e1m]});
    return t;
}

/* 48 bytes of 16 three-byte characters at s (CJK text) as 16 units through
 * w, the bytes split into lead, middle and last bytes; false, with nothing
 * written, when the 48 bytes are not 16 such characters. */
template <bool kLowFirst>
RTE_K128 bool ToUtf16Three(const unsigned char *s, Writer &w)
{
    V lead, mid, last;
    Load3x16(s, lead, mid, last);
    const V ok = And(
        Eq8(And(lead, Set8(0xF0)), Set8(0xE0)),
        And(Eq8(And(mid, Set8(0xC0)), Set8(0x80)), Eq8(And(last, Set8(0xC0)), Set8(0x80))));
    if (!All(ok)) {
        return false;
    }
    const V hib = Or(Shl8<4>(lead), And(Shr8<2>(mid), Set8(0x0F)));
    const V lob = Or(Shl8<6>(mid), And(last, Set8(0x3F)));
    PutAll(w, kLowFirst ? ZipLo8(lob, hib) : ZipLo8(hib, lob));
    PutAll(w, kLowFirst ? ZipHi8(lob, hib) : ZipHi8(hib, lob));
    return true;
}

/* The last block, shorter than 16 bytes or without room for the writer:
 * read with a partial load, filled up with FF (which cannot be taken), and
 * written through the writer or a scratch block, when the target has room
 * for two bytes per source byte. */
template <bool kLowFirst>
RTE_K128_FN void ToUtf16Tail(const unsigned char *&s, const unsigned char *srcEnd,
                             unsigned char *&d, unsigned char *destEnd)
{
    const size_t n = srcEnd - s < 16 ? static_cast<size_t>(srcEnd - s) : 16;
    if (n == 0 || static_cast<size_t>(destEnd - d) < 2 * n) {
        return;
    }
    const V v = LoadPart(s, n, 0xFF);
    bool stop;
    Writer w;
    if (destEnd - d >= 48) {
        Start(w, d);
        s += ToUtf16Block<kLowFirst>(v, w, stop);
        Finish(w);
        d = w.d;
        return;
    }
    alignas(16) unsigned char out[64] = {};
    StartScratch(w, out);
    s += ToUtf16Block<kLowFirst>(v, w, stop);
    CopyScratch(w, out, d);
}

/* UTF-8 blocks of 16 bytes of one- to four-byte characters to units, then
 * the last short block. */
template <bool kLowFirst>
RTE_K128_FN void ToUtf16Blocks(const unsigned char *&sRef, const unsigned char *srcEnd,
                               unsigned char *&dRef, unsigned char *destEnd)
{
    const unsigned char *s = sRef;
    bool stop = false;
    if (srcEnd - s >= 16 && destEnd - dRef >= 48) {
        Writer w;
        Start(w, dRef);
        /* Where 48 bytes of three-byte characters were not found, the next
         * try waits 48 bytes. */
        const unsigned char *threeAt = s;
        while (srcEnd - s >= 16 && destEnd - w.d >= 48) {
            if ((s[0] & 0xF0) == 0xE0 && s >= threeAt && srcEnd - s >= 48) {
                if (ToUtf16Three<kLowFirst>(s, w)) {
                    s += 48;
                    continue;
                }
                threeAt = s + 48;
            }
            V v = Load(s);
            if (!AnyHigh(v)) {
                /* A run of ASCII: its blocks in a loop of their own, and
                 * what follows the output read once at its end. */
                const V zero = Zero();
                unsigned char *d = w.d;
                do {
                    Store(d, kLowFirst ? ZipLo8(v, zero) : ZipLo8(zero, v));
                    Store(d + 16, kLowFirst ? ZipHi8(v, zero) : ZipHi8(zero, v));
                    s += 16;
                    d += 32;
                } while (srcEnd - s >= 16 && destEnd - d >= 48 && !AnyHigh(v = Load(s)));
                w.d = d;
                w.after = Load(d);
                if (srcEnd - s < 16 || destEnd - d < 48) {
                    break;
                }
                /* v is the block at s, not ASCII. */
            }
            s += ToUtf16Block<kLowFirst>(v, w, stop);
            if (stop) {
                break;
            }
        }
        Finish(w);
        dRef = w.d;
    }
    if (!stop) {
        ToUtf16Tail<kLowFirst>(s, srcEnd, dRef, destEnd);
    }
    sRef = s;
}

}  // namespace utf16_128

#endif /* RTE_HAVE_SIMD128 */

#endif /* CLIENTRTE_KERNELS_TOUTF16_128_H */
