/*
 * FromUtf16_256.h -- the UTF-16 (and Latin-1) to UTF-8 block kernels of the
 * 256-bit level (AVX2): the algorithms of FromUtf16Blocks.h and
 * FromLatin1Blocks.h over the primitives of Simd256_avx2.h, 16 units (32
 * bytes) a block, two 16-byte pieces a register, whose byte shuffles work
 * piece by piece as AVX2's do. What a block cannot take (the last units,
 * a target without room for a block) goes to the 128-bit kernels of
 * FromUtf16_128.h, which cost no change of register width for it. x86-64
 * only; called only where the processor has AVX2. Private to
 * KORVA_UTF8Basis.cpp.
 */
#ifndef CLIENTRTE_KERNELS_FROMUTF16_256_H
#define CLIENTRTE_KERNELS_FROMUTF16_256_H

#include <cstddef>
#include <cstdint>

#include "FromUtf16_128.h"

#if defined(__x86_64__)

#include "Simd256_avx2.h"

namespace from_utf16_256 {

using namespace simd256;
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
/* No case of its own for blocks of three-byte units: the BMP case takes
 * them as fast, without a branch that text mixing CJK with other
 * characters makes unpredictable (with it, the 1 MiB CJK row took 80%
 * longer). */
constexpr bool kThreeStep = false;
/* The loop tests a block by tests of its own, not by its class masks
 * (see FromUtf16Loop): European text, 8% fewer instructions. */
constexpr bool kClassesFirst = false;
constexpr bool kRunReload = false;
/* ASCII tested by a shift: text that does not start with ASCII then
 * builds no constant for the test. */
constexpr bool kAsciiByShift = true;
#define RTE_KB RTE_K256

/* A 16-bit lane mask as two bits a lane (one movemask). */
RTE_KB unsigned int ClassMasks(V isAscii, V isTwo)
{
    return HighBits(PackMasksByPiece(isAscii, isTwo));
}
constexpr unsigned int kLaneBits = 2;
RTE_KB unsigned int HighLanes(V m) { return HighBits(m); }

/* 16 units' lead, middle and last bytes (16-bit lanes of a, b, c), 48
 * bytes: each group of four squeezed to 12 bytes within its piece, the
 * four groups stored as overlapping pieces. */
alignas(32) constexpr unsigned char kSqueeze3[32] = {
    0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 0x80, 0x80, 0x80, 0x80,
    0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 0x80, 0x80, 0x80, 0x80};
RTE_KB void PutThree(Writer &w, V a, V b, V c)
{
    const V squeeze = Load(kSqueeze3);
    const V ab = Pack16(a, b);
    const V g0 = Lookup(PieceZipLo16(ab, c), squeeze);
    const V g1 = Lookup(PieceZipHi16(ab, c), squeeze);
    PutPieces<true>(w, {Piece(g0, 0), Piece(g1, 0), Piece(g0, 1), Piece(g1, 1)}, {12, 12, 12, 12});
}

/* A constant of 16-bit lanes, loaded from memory: one instruction where
 * GCC builds it from an immediate in three (movabs, vmovq, a broadcast).
 * The load is written out so that the compiler cannot fold it back, and
 * names the table rather than take it as a memory operand, so that it
 * depends on no store and stays hoisted out of the loop (as an operand,
 * CJK text took 10% longer); the table is hidden so that its address
 * needs no GOT. */
template <unsigned int kU>
struct __attribute__((visibility("hidden"))) Lanes16 {
    alignas(32) static const uint16_t v[16];
};
template <unsigned int kU>
alignas(32) const uint16_t Lanes16<kU>::v[16] = {kU, kU, kU, kU, kU, kU, kU, kU,
                                                 kU, kU, kU, kU, kU, kU, kU, kU};
template <unsigned int kU>
RTE_KB V Const16()
{
    V r;
    __asm__("vmovdqa %c1(%%rip), %0" : "=x"(r) : "i"(Lanes16<kU>::v));
    return r;
}

#include "FromLatin1Blocks.h"
#include "FromUtf16Blocks.h"
#undef RTE_KB

/* Blocks of 16 units to UTF-8; the rest to the 128-bit kernel. */
template <bool kLowFirst>
RTE_K256_FN void FromUtf16Blocks(const unsigned char *&sRef, const unsigned char *srcEnd,
                                 unsigned char *&dRef, unsigned char *destEnd)
{
    const unsigned char *s = sRef;
    if (srcEnd - s < kBytes || destEnd - dRef < kFromRoom) {
        from_utf16_128::FromUtf16Blocks<kLowFirst>(sRef, srcEnd, dRef, destEnd);
        return;
    }
    Writer w;
    Start(w, dRef);
    const bool stopped = FromUtf16Loop<kLowFirst>(s, srcEnd, w, destEnd);
    Finish(w);
    sRef = s;
    dRef = w.d;
    if (!stopped && srcEnd - s >= kBytes) {
        /* Without room for a block here, in blocks of eight units. A rest
         * shorter than a block is the caller's: the character-wise method
         * takes it faster than a short block. */
        from_utf16_128::FromUtf16Blocks<kLowFirst>(sRef, srcEnd, dRef, destEnd);
    }
}

/* Latin-1 bytes to UTF-8, 32 a block; the rest to the 128-bit kernel. */
RTE_K256_FN inline void FromLatin1Blocks(const unsigned char *&sRef, const unsigned char *srcEnd,
                                         unsigned char *&dRef, unsigned char *destEnd)
{
    const unsigned char *s = sRef;
    if (srcEnd - s >= kBytes && destEnd - dRef >= 2 * kBytes + 16) {
        Writer w;
        Start(w, dRef);
        Latin1Loop(s, srcEnd, w, destEnd);
        Finish(w);
        sRef = s;
        dRef = w.d;
    }
    from_utf16_128::FromLatin1Blocks(sRef, srcEnd, dRef, destEnd);
}

}  // namespace from_utf16_256

#endif /* __x86_64__ */

#endif /* CLIENTRTE_KERNELS_FROMUTF16_256_H */
