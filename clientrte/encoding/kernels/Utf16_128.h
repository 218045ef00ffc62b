/*
 * Utf16_128.h -- the UTF-8 <-> UTF-16 block kernels of the 128-bit levels
 * (SSSE3, Advanced SIMD), written once over the primitives of Simd128.h.
 * Private to KORVA_UTF8Basis.cpp.
 *
 * A kernel converts whole blocks from s and d onwards and leaves both
 * pointers after the last character it converted; the character-wise loop
 * takes over from there. A block is taken only as far as every character in
 * it is one that the lenient byte-wise method reads the same way as the bit
 * fields (ASCII, or a lead byte of two to four bytes followed by exactly
 * its continuation bytes 80 to BF, a four-byte one only for the values of
 * surrogate pairs; for UTF-16 every unit, a high surrogate with a low one
 * after it as a pair); it stops before the first other character and before
 * a character cut by the block's end.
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
 *
 * Output bytes: each piece is stored with a full 16-byte store, which may
 * write past the piece. The writer keeps in a register what the 16 bytes
 * after the output held before the kernel ran (read from memory that no
 * store has reached yet) and puts them back when the kernel returns, so
 * nothing after the output changes. A block's stores and the restore reach
 * at most 48 bytes past where its output begins (32 bytes of units from 48
 * bytes of CJK text, then the 16 after them), so the kernels test for 48
 * bytes of room before each block; the last block, without that room, goes
 * to a scratch block copied out exactly.
 */
#ifndef CLIENTRTE_KERNELS_UTF16_128_H
#define CLIENTRTE_KERNELS_UTF16_128_H

#include <cstddef>
#include <cstdint>

#include "Simd128.h"
#include "Utf16Tables.h"

#if defined(RTE_HAVE_SIMD128)

namespace utf16_128 {

using namespace simd128;
using utf16_tables::CopyOut;
using utf16_tables::Ends;
using utf16_tables::kBmp;
using utf16_tables::kGroups;
using utf16_tables::kLanes;
using utf16_tables::kPairs;
using utf16_tables::Usable;

/* Writes pieces of output and restores what follows them (see above). */
struct Writer {
    unsigned char *d;
    V after; /* what [d, d + 16) held before the kernel */
};

RTE_K128 void Start(Writer &w, unsigned char *d)
{
    w.d = d;
    w.after = Load(d);
}

/* What [d + total, d + total + 16) held before the kernel, from `after`
 * (what [d, d + 16) held) and memory beyond d + 16, which no store has
 * reached yet. Without a branch on total, which is as unpredictable as the
 * text. */
RTE_K128 V AfterPieces(V after, const unsigned char *d, unsigned int total)
{
    const unsigned int k = total < 16 ? total : 16;
    return Window(after, Load(d + 16 + (total - k)), k);
}

/* The first k bytes of v (k at most 16). */
RTE_K128 void Put(Writer &w, V v, unsigned int k)
{
    w.after = AfterPieces(w.after, w.d, k);
    Store(w.d, v);
    w.d += k;
}

/* The pieces of one block, the first k[i] bytes of v[i] each, in order.
 * Their offsets are known before the first store and what follows the
 * block's output is read before it, so that the stores wait neither for
 * each other nor for target memory. */
template <int n>
RTE_K128 void PutPieces(Writer &w, const V (&v)[n], const unsigned int (&k)[n])
{
    unsigned int at[n];
    unsigned int total = 0;
    for (int i = 0; i < n; ++i) {
        at[i] = total;
        total += k[i];
    }
    w.after = AfterPieces(w.after, w.d, total);
    for (int i = 0; i < n; ++i) {
        Store(w.d + at[i], v[i]);
    }
    w.d += total;
}

/* All 16 bytes of v. */
RTE_K128 void PutAll(Writer &w, V v)
{
    w.after = Load(w.d + 16);
    Store(w.d, v);
    w.d += 16;
}

/* Exactly 24 bytes, from the low bytes of the 16-bit lanes of a, b and c
 * interleaved (Store3x8); what follows them is in memory no store has
 * reached yet. */
RTE_K128 void PutThree(Writer &w, V a, V b, V c)
{
    Store3x8(w.d, a, b, c);
    w.after = Load(w.d + 24);
    w.d += 24;
}

RTE_K128 void Finish(Writer &w) { Store(w.d, w.after); }

/* A writer into the scratch block `out` (64 bytes), for a target without
 * room for the writer; CopyScratch copies its output to d exactly. */
RTE_K128 void StartScratch(Writer &w, unsigned char *out)
{
    w.d = out;
    w.after = Zero();
}

RTE_K128 void CopyScratch(const Writer &w, const unsigned char *out, unsigned char *&d)
{
    const size_t produced = static_cast<size_t>(w.d - out);
    CopyOut(d, out, produced);
    d += produced;
}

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

#endif /* CLIENTRTE_KERNELS_UTF16_128_H */
