/*
 * FromUtf16_128.h -- the UTF-16 (and Latin-1) to UTF-8 block kernels of
 * the 128-bit levels (SSSE3, Advanced SIMD), written once over the
 * primitives of Simd128.h. The contract and the writer are in Utf16_128.h.
 * Private to KORVA_UTF8Basis.cpp.
 *
 * UTF-16 to UTF-8 (eight units a block): each unit's bytes are formed in a
 * 32-bit lane (lead, second, third, fourth; a surrogate pair's four in the
 * high unit's lane), and a shuffle chosen by the units' classes squeezes
 * four lanes together: kGroups with the index bit i for ASCII, 4 + i below
 * 0x800, 8 + i a pair; kBmp (no surrogates, the lane holds the three-byte
 * form and, last, the one- or two-byte lead) with bit i for ASCII, 4 + i
 * below 0x800; kPairs (all below 0x800, lead and trailing byte per unit)
 * with bit i for ASCII. Runs of ASCII go 16 units a step; a block of eight
 * three-byte units (CJK) is stored as its 24 bytes (Store3x8).
 */
#ifndef CLIENTRTE_KERNELS_FROMUTF16_128_H
#define CLIENTRTE_KERNELS_FROMUTF16_128_H

#include <cstddef>
#include <cstdint>

#include "Simd128.h"
#include "Utf16Tables.h"
#include "Utf16_128.h"

#if defined(RTE_HAVE_SIMD128)

namespace utf16_128 {

using utf16_tables::kBmp;
using utf16_tables::kGroups;
using utf16_tables::kPairs;

/* The eight units at p as values in 16-bit lanes. */
template <bool kLowFirst>
RTE_K128 V Units(V bytes)
{
    return kLowFirst ? bytes : Swap16(bytes);
}

/* One block of eight units u (`valid` of them in the source, at least
 * one) as UTF-8 through w. Returns the units taken; `stop` tells that none
 * could be. */
RTE_K128 unsigned int FromUtf16Block(const V u, unsigned int valid, Writer &w, bool &stop)
{
    const V zero = Zero();
    const V x3F = Set16(0x3F);
    const V x80 = Set16(0x80);
    const V isAscii = Below16(u, 0x80);
    const V isTwo = Below16(u, 0x800);
    const V last = Or(And(u, x3F), x80);
    const unsigned int classes = LaneMasks(isAscii, isTwo);
    if (valid == 8 && (classes >> 8) == 0xFF) {
        /* Only one- and two-byte characters: each unit as its lead and
         * trailing byte, the trailing byte of ASCII dropped. */
        const V lead = Select(isAscii, u, Or(Shr16<6>(u), Set16(0xC0)));
        const unsigned int a = classes & 0xFF;
        Put(w, Lookup(Pack16(lead, last), LoadTable(kPairs.shuffle[a])), kPairs.count[a]);
        stop = false;
        return 8;
    }
    const V isHigh = Eq16(And(u, Set16(0xFC00)), Set16(0xD800));
    const unsigned int highs = LaneMask(isHigh);
    if (highs != 0) {
        /* ASCII up to the first high surrogate, a low one after it (text
         * with a few characters beyond the first plane among ASCII): those
         * units as bytes, then the pair's four bytes formed here. */
        const unsigned int p = static_cast<unsigned int>(__builtin_ctz(highs));
        if (p + 1 < valid && ((classes | ~((1u << p) - 1)) & 0xFF) == 0xFF) {
            /* Units p and p + 1. */
            const uint32_t both = Low32(NextBy(u, 2 * p));
            const uint32_t lowUnit = both >> 16;
            if ((lowUnit & 0xFC00) == 0xDC00) {
                if (p != 0) {
                    Put(w, NarrowLow(u), p);
                }
                const uint32_t v = (((both & 0xFFFF) - 0xD800) << 10) + (lowUnit - 0xDC00) +
                                   0x10000;
                const uint32_t four = (0xF0 | (v >> 18)) | ((0x80 | ((v >> 12) & 0x3F)) << 8) |
                                      ((0x80 | ((v >> 6) & 0x3F)) << 16) |
                                      ((0x80 | (v & 0x3F)) << 24);
                Put(w, From32(four), 4);
                stop = false;
                return p + 2;
            }
        }
    }
    const V lead3 = Or(Shr16<12>(u), Set16(0xE0));
    const V up6 = Shr16<6>(u);
    const V lead2 = Or(up6, Set16(0xC0));
    const V mid = Or(And(up6, x3F), x80);
    if (valid == 8 && (classes | highs) == 0) {
        /* Three bytes a unit (CJK text): stored as exactly 24 bytes. */
        PutThree(w, lead3, mid, last);
        stop = false;
        return 8;
    }
    if (valid == 8 && highs == 0) {
        /* One to three bytes a unit, no surrogates: in each unit's 32-bit
         * lane its three-byte form and, last, its one- or two-byte lead
         * (kBmp). No branch on the mix, which text mixing ASCII with CJK
         * makes unpredictable. */
        const V first2 = Pack16(lead3, mid);
        const V rest2 = Pack16(last, Select(isAscii, u, lead2));
        const V g0 = ZipLo16(first2, rest2);
        const V g1 = ZipHi16(first2, rest2);
        const unsigned int i0 = (classes & 0x0F) | ((classes >> 4) & 0xF0);
        const unsigned int i1 = ((classes >> 4) & 0x0F) | ((classes >> 8) & 0xF0);
        PutPieces(
            w, {Lookup(g0, LoadTable(kBmp.shuffle[i0])), Lookup(g1, LoadTable(kBmp.shuffle[i1]))},
            {kBmp.count[i0], kBmp.count[i1]});
        stop = false;
        return 8;
    }
    V lead = Select(isAscii, u, Select(isTwo, lead2, lead3));
    V second = Select(isTwo, last, mid);
    V third = last;
    V fourth = zero;
    unsigned int t = valid;
    unsigned int starts = 0;
    if (highs != 0) {
        /* A high surrogate with a low one after it: the four bytes of the
         * pair in its lane, none in the low one's. A high surrogate as the
         * block's last unit waits for the next block. */
        if (((highs >> (t - 1)) & 1) != 0) {
            --t;
        }
        const V next = Next<2>(u);
        const V start = And(isHigh, Eq16(And(next, Set16(0xFC00)), Set16(0xDC00)));
        /* The value's bits above the low ten, plus 0x10000. */
        const V x = Add16(And(u, Set16(0x3FF)), Set16(0x40));
        lead = Select(start, Or(Shr16<8>(x), Set16(0xF0)), lead);
        second = Select(start, Or(And(Shr16<2>(x), x3F), x80), second);
        third = Select(start,
                       Or(Or(Shl16<4>(And(x, Set16(3))), And(Shr16<6>(next), Set16(0x0F))), x80),
                       third);
        fourth = Or(And(next, x3F), x80);
        starts = LaneMask(start);
    }
    const V first2 = Pack16(lead, second);
    const V rest2 = Pack16(third, fourth);
    const V g0 = ZipLo16(first2, rest2);
    const V g1 = ZipHi16(first2, rest2);
    const unsigned int keep = (1u << t) - 1;
    const unsigned int lows = (starts << 1) & 0xFF;
    const unsigned int ascii = (((classes & 0xFF) | lows) & keep) | (~keep & 0xFF);
    const unsigned int two = (classes >> 8) & keep & ~lows;
    const unsigned int pairs = starts & keep;
    const unsigned int i0 = (ascii & 0x0F) | ((two & 0x0F) << 4) | ((pairs & 0x0F) << 8);
    const unsigned int i1 = (ascii >> 4) | (two & 0xF0) | ((pairs >> 4) << 8);
    PutPieces(
        w, {Lookup(g0, LoadTable(kGroups.shuffle[i0])), Lookup(g1, LoadTable(kGroups.shuffle[i1]))},
        {kGroups.count[i0], kGroups.count[i1]});
    stop = t == 0;
    return t;
}

/* The last units, fewer than eight or without room for the writer: read
 * with a partial load and written through the writer or a scratch block,
 * when the target has room for three bytes per unit. */
template <bool kLowFirst>
RTE_K128_FN void FromUtf16Tail(const unsigned char *&s, const unsigned char *srcEnd,
                               unsigned char *&d, unsigned char *destEnd)
{
    const size_t n = srcEnd - s < 16 ? static_cast<size_t>(srcEnd - s) / 2 : 8;
    if (n == 0 || static_cast<size_t>(destEnd - d) < 3 * n) {
        return;
    }
    const V u = Units<kLowFirst>(LoadPart(s, 2 * n, 0));
    const unsigned int valid = static_cast<unsigned int>(n);
    bool stop;
    Writer w;
    if (destEnd - d >= 48) {
        Start(w, d);
        s += 2 * FromUtf16Block(u, valid, w, stop);
        Finish(w);
        d = w.d;
        return;
    }
    alignas(16) unsigned char out[64] = {};
    StartScratch(w, out);
    s += 2 * FromUtf16Block(u, valid, w, stop);
    CopyScratch(w, out, d);
}

/* Blocks of eight units to UTF-8, then the last short block; runs of ASCII
 * 16 units a step. */
template <bool kLowFirst>
RTE_K128_FN void FromUtf16Blocks(const unsigned char *&sRef, const unsigned char *srcEnd,
                                 unsigned char *&dRef, unsigned char *destEnd)
{
    const unsigned char *s = sRef;
    bool stop = false;
    if (srcEnd - s >= 16 && destEnd - dRef >= 48) {
        Writer w;
        Start(w, dRef);
        const V notAscii = Set16(kLowFirst ? 0xFF80 : 0x80FF);
        while (srcEnd - s >= 16 && destEnd - w.d >= 48) {
            V a = Load(s);
            if (srcEnd - s >= 32) {
                V b = Load(s + 16);
                if (!AnyBits(And(Or(a, b), notAscii))) {
                    /* A run of ASCII: its steps in a loop of their own, and
                     * what follows the output read once at its end. */
                    unsigned char *d = w.d;
                    do {
                        Store(d, kLowFirst ? Narrow16(a, b) : Narrow16(Shr16<8>(a), Shr16<8>(b)));
                        s += 32;
                        d += 16;
                        if (srcEnd - s < 32 || destEnd - d < 48) {
                            break;
                        }
                        a = Load(s);
                        b = Load(s + 16);
                    } while (!AnyBits(And(Or(a, b), notAscii)));
                    w.d = d;
                    w.after = Load(d);
                    if (srcEnd - s < 32 || destEnd - d < 48) {
                        continue;
                    }
                    /* a is the block at s. */
                }
            }
            s += 2 * FromUtf16Block(Units<kLowFirst>(a), 8, w, stop);
            if (stop) {
                break;
            }
        }
        Finish(w);
        dRef = w.d;
    }
    if (!stop) {
        FromUtf16Tail<kLowFirst>(s, srcEnd, dRef, destEnd);
    }
    sRef = s;
}

/* Blocks of eight units that all take three bytes (CJK text), each stored
 * as exactly its 24 bytes while the target has room for them: the kernel of
 * short strings, which have no room for the writer. */
template <bool kLowFirst>
RTE_K128_FN void FromUtf16Cjk(const unsigned char *&sRef, const unsigned char *srcEnd,
                              unsigned char *&dRef, unsigned char *destEnd)
{
    const unsigned char *s = sRef;
    unsigned char *d = dRef;
    const V x3F = Set16(0x3F);
    const V x80 = Set16(0x80);
    while (srcEnd - s >= 16 && destEnd - d >= 24) {
        const V u = Units<kLowFirst>(Load(s));
        const V other = Or(Below16(u, 0x800), Eq16(And(u, Set16(0xFC00)), Set16(0xD800)));
        if (AnyBits(other)) {
            break;
        }
        Store3x8(d, Or(Shr16<12>(u), Set16(0xE0)), Or(And(Shr16<6>(u), x3F), x80),
                 Or(And(u, x3F), x80));
        d += 24;
        s += 16;
    }
    sRef = s;
    dRef = d;
}

/* Latin-1 bytes (each its own code point) to UTF-8, 16 a block. A byte
 * from 0x80 on becomes its lead and trailing byte, as a unit below 0x800
 * does in FromUtf16Block. Every byte is a whole character, so only the end
 * of the source or of the target's room ends the blocks. */
RTE_K128_FN inline void FromLatin1Blocks(const unsigned char *&sRef, const unsigned char *srcEnd,
                                         unsigned char *&dRef, unsigned char *destEnd)
{
    const unsigned char *s = sRef;
    if (srcEnd - s < 8 || destEnd - dRef < 32) {
        return;
    }
    Writer w;
    Start(w, dRef);
    while (srcEnd - s >= 16 && destEnd - w.d >= 48) {
        const V v = Load(s);
        s += 16;
        if (!AnyHigh(v)) {
            PutAll(w, v);
            continue;
        }
        const V isHigh = Ge8(v, 0x80);
        const V lead = Select(isHigh, Or(Shr8<6>(v), Set8(0xC0)), v);
        const V trail = Or(And(v, Set8(0x3F)), Set8(0x80));
        const unsigned int a = ~HighBits(v);
        const unsigned int a0 = a & 0xFF;
        const unsigned int a1 = (a >> 8) & 0xFF;
        PutPieces(w,
                  {Lookup(ZipLo8(lead, trail), LoadTable(kPairs.shuffle[a0])),
                   Lookup(ZipHi8(lead, trail), LoadTable(kPairs.shuffle[a1]))},
                  {kPairs.count[a0], kPairs.count[a1]});
    }
    if (srcEnd - s >= 8 && destEnd - w.d >= 32) {
        /* A last block of eight: at most 16 bytes and the 16 after them. */
        const V v = Load8(s);
        const V isHigh = Ge8(v, 0x80);
        const V lead = Select(isHigh, Or(Shr8<6>(v), Set8(0xC0)), v);
        const V trail = Or(And(v, Set8(0x3F)), Set8(0x80));
        const unsigned int a = ~HighBits(v) & 0xFF;
        PutPieces(w, {Lookup(ZipLo8(lead, trail), LoadTable(kPairs.shuffle[a]))},
                  {kPairs.count[a]});
        s += 8;
    }
    Finish(w);
    sRef = s;
    dRef = w.d;
}

}  // namespace utf16_128

#endif /* RTE_HAVE_SIMD128 */

#endif /* CLIENTRTE_KERNELS_FROMUTF16_128_H */
