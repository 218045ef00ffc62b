/*
 * FromUtf16_128.h -- the UTF-16 (and Latin-1) to UTF-8 block kernels of
 * the 128-bit levels (SSSE3, Advanced SIMD): the algorithms of
 * FromUtf16Blocks.h and FromLatin1Blocks.h over the primitives of
 * Simd128.h, one 16-byte piece a register, and what only these levels do:
 * the last short block, short CJK texts and a last Latin-1 block of eight.
 * The contract and the writer are in Utf16_128.h. Private to
 * KORVA_UTF8Basis.cpp.
 *
 * Eight three-byte units are stored as their 24 bytes by Store3x8
 * (pshufb, or vst3 on Advanced SIMD).
 */
#ifndef CLIENTRTE_KERNELS_FROMUTF16_128_H
#define CLIENTRTE_KERNELS_FROMUTF16_128_H

#include <cstddef>
#include <cstdint>

#include "Simd128.h"
#include "Utf16Tables.h"
#include "Utf16_128.h"

#if defined(RTE_HAVE_SIMD128)

namespace from_utf16_128 {

using namespace simd128;
using utf16_128::CopyScratch;
using utf16_128::Finish;
using utf16_128::Put;
using utf16_128::PutPieces;
using utf16_128::PutThree;
using utf16_128::Start;
using utf16_128::StartScratch;
using utf16_128::Writer;
using utf16_tables::kBmpRows;
using utf16_tables::kGroups;
using utf16_tables::kPairs;

constexpr ptrdiff_t kBytes = 16;
/* A block's output (at most 24 bytes) and the 16 after it, with room to
 * spare. */
constexpr ptrdiff_t kFromRoom = 48;
/* Blocks of three-byte units by Store3x8: without the case, pure CJK text
 * (64 KiB row) is 40% slower, text mixing CJK with other characters (the 1
 * MiB row) 25% faster, from the branch on it. */
constexpr bool kThreeStep = true;
/* The loop tests a block by its class masks (see FromUtf16Loop). */
constexpr bool kClassesFirst = true;
constexpr bool kRunReload = false;
/* ASCII tested by the mask, which the runs keep in a register anyway. */
constexpr bool kAsciiByShift = false;
#define RTE_KB RTE_K128

/* One piece a register. */
constexpr int kPieces = 1;
RTE_KB V Piece(V v, int) { return v; }
RTE_KB V PieceZipLo8(V a, V b) { return ZipLo8(a, b); }
RTE_KB V PieceZipHi8(V a, V b) { return ZipHi8(a, b); }
RTE_KB V PieceZipLo16(V a, V b) { return ZipLo16(a, b); }
RTE_KB V PieceZipHi16(V a, V b) { return ZipHi16(a, b); }
RTE_KB V NarrowPiece(V u) { return Narrow16(u, u); }
RTE_KB bool AnyBitsIn(V v, V mask) { return AnyBits(And(v, mask)); }
RTE_KB unsigned int ClassMasks(V isAscii, V isTwo) { return LaneMasks(isAscii, isTwo); }
constexpr unsigned int kLaneBits = 1;
RTE_KB unsigned int HighLanes(V m) { return LaneMask(m); }

/* A constant of 16-bit lanes. */
template <unsigned int kU>
RTE_KB V Const16()
{
    return Set16(kU);
}

#include "FromLatin1Blocks.h"
#include "FromUtf16Blocks.h"
#undef RTE_KB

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
        s += 2 * FromUtf16Block<kLowFirst>(s, u, valid, w, stop);
        Finish(w);
        d = w.d;
        return;
    }
    alignas(16) unsigned char out[64] = {};
    StartScratch(w, out);
    s += 2 * FromUtf16Block<kLowFirst>(s, u, valid, w, stop);
    CopyScratch(w, out, d);
}

/* Blocks of eight units to UTF-8, then the last short block. */
template <bool kLowFirst>
RTE_K128_FN void FromUtf16Blocks(const unsigned char *&sRef, const unsigned char *srcEnd,
                                 unsigned char *&dRef, unsigned char *destEnd)
{
    const unsigned char *s = sRef;
    bool stop = false;
    if (srcEnd - s >= 16 && destEnd - dRef >= kFromRoom) {
        Writer w;
        Start(w, dRef);
        stop = FromUtf16Loop<kLowFirst>(s, srcEnd, w, destEnd);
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

/* Latin-1 bytes (each its own code point) to UTF-8, 16 a block, then a
 * last block of eight. */
RTE_K128_FN inline void FromLatin1Blocks(const unsigned char *&sRef, const unsigned char *srcEnd,
                                         unsigned char *&dRef, unsigned char *destEnd)
{
    const unsigned char *s = sRef;
    if (srcEnd - s < 8 || destEnd - dRef < 32) {
        return;
    }
    Writer w;
    Start(w, dRef);
    Latin1Loop(s, srcEnd, w, destEnd);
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

}  // namespace from_utf16_128

#endif /* RTE_HAVE_SIMD128 */

#endif /* CLIENTRTE_KERNELS_FROMUTF16_128_H */
