/*
 * FromUtf16_128x2.h -- the UTF-16 to UTF-8 block kernels of the 128-bit
 * levels (SSSE3, Advanced SIMD) in blocks of 16 units: the algorithm of
 * FromUtf16Blocks.h over the register pairs of Simd128x2.h, each half one
 * 16-byte piece. A block of two registers shares the scalar work of a block
 * (its class masks, the writer's offsets and what follows the output)
 * between 16 units, and its output is always a piece or more, so the
 * writer reads what follows it from memory. What is left without a whole
 * block or room for one goes to the blocks of eight units and the last
 * short block of FromUtf16_128.h. Private to KORVA_UTF8Basis.cpp.
 */
#ifndef CLIENTRTE_KERNELS_FROMUTF16_128X2_H
#define CLIENTRTE_KERNELS_FROMUTF16_128X2_H

#include <cstddef>
#include <cstdint>

#include "FromUtf16_128.h"
#include "Simd128x2.h"
#include "Utf16Tables.h"
#include "Utf16_128.h"

#if defined(RTE_HAVE_SIMD128)

namespace from_utf16_128x2 {

using namespace simd128x2;
using utf16_128::Finish;
using utf16_128::Put;
using utf16_128::PutPieces;
using utf16_128::Start;
using utf16_128::Writer;
using utf16_tables::kBmpRows;
using utf16_tables::kGroups;
using utf16_tables::kPairs;

constexpr ptrdiff_t kBytes = 32;
/* A block's output (at most 48 bytes) and the 16 after it. */
constexpr ptrdiff_t kFromRoom = 64;
/* No case of its own for blocks of three-byte units, as at 256 bits: the
 * BMP case takes them nearly as fast, without a branch that text mixing
 * CJK with spaces makes unpredictable. */
constexpr bool kThreeStep = false;
/* The loop tests a block by its class masks (see FromUtf16Loop). */
constexpr bool kClassesFirst = true;
/* A run of ASCII loads the last two registers of a step again after its
 * first store, rather than keep them: kept, the register pairs went to the
 * stack (big-endian ASCII, 10% slower). */
constexpr bool kRunReload = true;
/* ASCII tested by the mask: one test for the pair, which a shift of each
 * register would make three instructions more. */
constexpr bool kAsciiByShift = false;
#define RTE_KB RTE_K128

/* Two pieces a register, one a half. */
constexpr int kPieces = 2;
RTE_KB simd128::V Piece(V v, int i) { return i == 0 ? v.lo : v.hi; }
RTE_KB V PieceZipLo16(V a, V b)
{
    return {simd128::ZipLo16(a.lo, b.lo), simd128::ZipLo16(a.hi, b.hi)};
}
RTE_KB V PieceZipHi16(V a, V b)
{
    return {simd128::ZipHi16(a.lo, b.lo), simd128::ZipHi16(a.hi, b.hi)};
}
RTE_KB simd128::V NarrowPiece(V u) { return simd128::Narrow16(u.lo, u.hi); }
/* Per half (16 bits each): the ASCII bits of its eight units, then their
 * bits below 0x800. */
RTE_KB unsigned int ClassMasks(V isAscii, V isTwo)
{
    return simd128::LaneMasks(isAscii.lo, isTwo.lo) |
           (simd128::LaneMasks(isAscii.hi, isTwo.hi) << 16);
}
/* Bit i per set 16-bit lane i of the masks a (low 16 bits) and b. */
RTE_KB unsigned int LaneMasks(V a, V b)
{
    return simd128::LaneMasks(a.lo, a.hi) | (simd128::LaneMasks(b.lo, b.hi) << 16);
}
constexpr unsigned int kLaneBits = 1;
RTE_KB unsigned int HighLanes(V m) { return simd128::LaneMasks(m.lo, m.hi); }
/* 16 units' lead, middle and last bytes (16-bit lanes of a, b, c): 48
 * bytes, eight units a half. */
RTE_KB void PutThree(Writer &w, V a, V b, V c)
{
    simd128::Store3x8(w.d, a.lo, b.lo, c.lo);
    simd128::Store3x8(w.d + 24, a.hi, b.hi, c.hi);
    w.after = simd128::Load(w.d + 48);
    w.d += 48;
}

/* A constant of 16-bit lanes. */
template <unsigned int kU>
RTE_KB V Const16()
{
    return Set16(kU);
}

#include "FromUtf16Blocks.h"
#undef RTE_KB

/* Blocks of 16 units to UTF-8, then the blocks of eight and the last short
 * block. */
template <bool kLowFirst>
RTE_K128_FN void FromUtf16Blocks(const unsigned char *&sRef, const unsigned char *srcEnd,
                                 unsigned char *&dRef, unsigned char *destEnd)
{
    const unsigned char *s = sRef;
    if (srcEnd - s >= kBytes && destEnd - dRef >= kFromRoom) {
        Writer w;
        Start(w, dRef);
        const bool stopped = FromUtf16Loop<kLowFirst>(s, srcEnd, w, destEnd);
        Finish(w);
        sRef = s;
        dRef = w.d;
        if (stopped || s == srcEnd) {
            return;
        }
    }
    from_utf16_128::FromUtf16Blocks<kLowFirst>(sRef, srcEnd, dRef, destEnd);
}

}  // namespace from_utf16_128x2

#endif /* RTE_HAVE_SIMD128 */

#endif /* CLIENTRTE_KERNELS_FROMUTF16_128X2_H */
