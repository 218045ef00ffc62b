/*
 * Ascii128.h -- the kernels of the 8-bit routines of KORVA_UTF8Basis
 * (ConvertToASCII, ConvertFromASCII, ConvertToUCS4, ConvertFromUCS4),
 * written once over the baseline primitives of Simd128.h: runs of bytes
 * below 0x80, which are the same in UTF-8 and in 8-bit text, 16 a block.
 * Private to KORVA_UTF8Basis.cpp. The block loop of the run copy is
 * AsciiBlocks.h, shared with the AVX2 one (Ascii256.h), which leaves its
 * tail to these.
 *
 * AsciiRun(d, s, m) copies bytes from s to d while they are below 0x80, at
 * most m, and returns how many it copied; it writes no byte past them. It
 * may stop before the run ends (at fewer than 16 bytes left when source and
 * target overlap); the caller's portable loop goes on from there. The last
 * block ends at the m-th byte, overlapping what was copied before, when
 * source and target lie apart. The first byte of 0x80 or above in a block
 * is found from HighMarks (kMarkBits bits a byte, in an integer of type
 * Marks).
 *
 * AsciiToUcs4(d, s, m) and Ucs4ToAscii(d, s, m) do the same between bytes
 * and 32-bit values, in whole blocks of 16: they stop at the block where
 * the run ends.
 */
#ifndef CLIENTRTE_KERNELS_ASCII128_H
#define CLIENTRTE_KERNELS_ASCII128_H

#include <cstddef>
#include <cstdint>

#include "KernelSupport.h"
#include "Simd128.h"

#if defined(RTE_HAVE_SIMD128)

namespace ascii128 {

using namespace simd128;
using kernel_support::Apart;
using kernel_support::CopyFew;

constexpr std::size_t kBytes = 16;
#define RTE_KB RTE_K128_BASE
RTE_KB void CopyRest(unsigned char *d, const unsigned char *s, std::size_t k) { CopyFew(d, s, k); }
#include "AsciiBlocks.h"
#undef RTE_KB

/* Goes on from i (fewer than 16 left) with the block of the last 16 of m
 * bytes, whose first 16 - (m - i) were copied; m >= 16, buffers apart. */
inline std::size_t LastBlock(unsigned char *d, const unsigned char *s, std::size_t i, std::size_t m)
{
    const std::size_t rest = m - i;
    const V v = Load(s + m - 16);
    const Marks high = HighMarks(v) >> (kMarkBits * (16 - rest));
    if (high == 0) {
        Store(d + m - 16, v);
        return m;
    }
    const std::size_t k = FirstMarked(high);
    CopyFew(d + i, s + i, k);
    return i + k;
}

/* A run in a text of 8 to 15 bytes: two blocks of 8, the second ending at
 * the end; buffers apart. */
inline std::size_t ShortRun(unsigned char *d, const unsigned char *s, std::size_t m)
{
    const V a = Load8(s);
    const V b = Load8(s + m - 8);
    const Marks high = HighMarks(a) | (HighMarks(b) << (kMarkBits * (m - 8)));
    if (high == 0) {
        Store8(d, a);
        Store8(d + m - 8, b);
        return m;
    }
    const std::size_t k = FirstMarked(high);
    CopyFew(d, s, k);
    return k;
}

inline std::size_t AsciiRun(unsigned char *d, const unsigned char *s, std::size_t m)
{
    if (m < 16) {
        return m >= 8 && Apart(d, m, s, m) ? ShortRun(d, s, m) : 0;
    }
    bool ended;
    const std::size_t i = RunBlocks(d, s, m, ended);
    if (ended || i == m || !Apart(d, m, s, m)) {
        return i;
    }
    return LastBlock(d, s, i, m);
}

/* Bytes below 0x80 to 32-bit values, 16 a block. */
inline std::size_t AsciiToUcs4(std::uint32_t *d, const unsigned char *s, std::size_t m)
{
    const V zero = Zero();
    std::size_t i = 0;
    for (; m - i >= 16; i += 16) {
        const V v = Load(s + i);
        if (AnyHigh(v)) {
            break;
        }
        const V lo = ZipLo8(v, zero);
        const V hi = ZipHi8(v, zero);
        Store(d + i, ZipLo16(lo, zero));
        Store(d + i + 4, ZipHi16(lo, zero));
        Store(d + i + 8, ZipLo16(hi, zero));
        Store(d + i + 12, ZipHi16(hi, zero));
    }
    return i;
}

/* 32-bit values below 0x80 to bytes, 16 a block. */
inline std::size_t Ucs4ToAscii(unsigned char *d, const std::uint32_t *s, std::size_t m)
{
    const V above = Set32(~0x7Fu);
    std::size_t i = 0;
    for (; m - i >= 16; i += 16) {
        const V a = Load(s + i);
        const V b = Load(s + i + 4);
        const V c = Load(s + i + 8);
        const V e = Load(s + i + 12);
        if (AnyBits(And(Or(Or(a, b), Or(c, e)), above))) {
            break;
        }
        Store(d + i, Narrow16(Narrow32(a, b), Narrow32(c, e)));
    }
    return i;
}

}  // namespace ascii128

#endif /* RTE_HAVE_SIMD128 */

#endif /* CLIENTRTE_KERNELS_ASCII128_H */
