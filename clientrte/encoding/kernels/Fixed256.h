/*
 * Fixed256.h -- the fixed-width kernels (contract in Fixed128.h) over the
 * 256-bit primitives of Simd256_avx2.h: the UCS-2 <-> UCS-4 loops of
 * FixedBlocks.h, 32 bytes a register, own loops for the swap, narrowing
 * and widening (each says why), and what is left (fewer than a block, or
 * from the block that stopped them) to the 128-bit kernels, which cost no
 * change of register width for it; and the short texts of the level's
 * entries (NarrowShort, WidenShort, SwapShort: Short256.h up to eight
 * registers, Short128.h below one). x86-64 only; called only where the
 * processor has AVX2.
 */
#ifndef CLIENTRTE_KERNELS_FIXED256_H
#define CLIENTRTE_KERNELS_FIXED256_H

#include <cstddef>
#include <cstdint>

#include "Fixed128.h"
#include "Short128.h"

#if defined(__x86_64__)

#include "Short256.h"
#include "Simd256_avx2.h"

namespace fixed256 {

using namespace simd256;

constexpr std::size_t kBytes = 32;
#define RTE_KB RTE_K256
#define RTE_KF RTE_K256_FN inline
#include "FixedBlocks.h"
#undef RTE_KB
#undef RTE_KF

/* The swap, own loop: through SwapBlocks its four-register loop came out
 * 12% slower at 2 KiB here (code placement), the same loop written out not. */
RTE_K256_FN inline std::size_t Swap(unsigned char *d, const unsigned char *s, std::size_t bytes)
{
    const V order = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3,
                                     2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    std::size_t i = 0;
    for (; bytes - i >= 128; i += 128) {
        const __m256i *const in = reinterpret_cast<const __m256i *>(s + i);
        __m256i *const out = reinterpret_cast<__m256i *>(d + i);
        const V a = _mm256_loadu_si256(in);
        const V b = _mm256_loadu_si256(in + 1);
        const V c = _mm256_loadu_si256(in + 2);
        const V e = _mm256_loadu_si256(in + 3);
        _mm256_storeu_si256(out, _mm256_shuffle_epi8(a, order));
        _mm256_storeu_si256(out + 1, _mm256_shuffle_epi8(b, order));
        _mm256_storeu_si256(out + 2, _mm256_shuffle_epi8(c, order));
        _mm256_storeu_si256(out + 3, _mm256_shuffle_epi8(e, order));
    }
    return i + fixed128::Swap(d + i, s + i, bytes - i);
}

RTE_K256_FN inline unsigned int Ucs2ToUcs4(unsigned char *d, const unsigned char *s, unsigned int n,
                                           int swapped)
{
    const std::size_t i = swapped ? Ucs2ToUcs4Blocks<true>(d, s, n)
                                  : Ucs2ToUcs4Blocks<false>(d, s, n);
    return static_cast<unsigned int>(i) +
           fixed128::Ucs2ToUcs4(d + 4 * i, s + 2 * i, static_cast<unsigned int>(n - i), swapped);
}

RTE_K256_FN inline unsigned int Ucs4ToUcs2(unsigned char *d, const unsigned char *s, unsigned int n,
                                           int swapped)
{
    const std::size_t i = swapped ? Ucs4ToUcs2Blocks<true>(d, s, n)
                                  : Ucs4ToUcs2Blocks<false>(d, s, n);
    return static_cast<unsigned int>(i) +
           fixed128::Ucs4ToUcs2(d + 2 * i, s + 4 * i, static_cast<unsigned int>(n - i), swapped);
}

/* Narrowing, own loops: one per storage, the test of four registers in
 * one vptest, and no shift for units low byte first (the shared loop's
 * shift in a register measured 5% slower at this width). */
template <int kSwapped>
RTE_K256 V LowBytesOf(V v)
{
    return kSwapped ? v : _mm256_srli_epi16(v, 8);
}

template <int kSwapped>
RTE_K256_FN inline unsigned int NarrowBlocks(unsigned char *d, const unsigned char *s,
                                             unsigned int n, unsigned int bits)
{
    const V mask = Set16(fixed128::NarrowMask(kSwapped, bits));
    std::size_t i = 0; /* byte offsets 2 * i may pass 4 GiB */
    for (; n - i >= 64; i += 64) {
        const V a = Load(s + 2 * i);
        const V b = Load(s + 2 * i + 32);
        const V c = Load(s + 2 * i + 64);
        const V e = Load(s + 2 * i + 96);
        if (!_mm256_testz_si256(Or(Or(a, b), Or(c, e)), mask)) {
            break;
        }
        Store(d + i, Narrow16(LowBytesOf<kSwapped>(a), LowBytesOf<kSwapped>(b)));
        Store(d + i + 32, Narrow16(LowBytesOf<kSwapped>(c), LowBytesOf<kSwapped>(e)));
    }
    for (; n - i >= 32; i += 32) {
        const V a = Load(s + 2 * i);
        const V b = Load(s + 2 * i + 32);
        if (!_mm256_testz_si256(Or(a, b), mask)) {
            break;
        }
        Store(d + i, Narrow16(LowBytesOf<kSwapped>(a), LowBytesOf<kSwapped>(b)));
    }
    return static_cast<unsigned int>(i);
}

RTE_K256_FN inline unsigned int Narrow(unsigned char *d, const unsigned char *s, unsigned int n,
                                       int swapped, unsigned int bits)
{
    const std::size_t i = swapped ? NarrowBlocks<1>(d, s, n, bits) : NarrowBlocks<0>(d, s, n, bits);
    return static_cast<unsigned int>(i) +
           fixed128::Narrow(d + i, s + 2 * i, static_cast<unsigned int>(n - i), swapped, bits);
}

/* Widening, own loop: vpmovzxbw straight from 16-byte loads; widening the
 * halves of a 256-bit register costs a shuffle more on the same port. */
RTE_K256_FN inline unsigned int Widen(unsigned char *d, const unsigned char *s, unsigned int n,
                                      int swapped)
{
    std::size_t i = 0; /* byte offsets 2 * i may pass 4 GiB */
    for (; n - i >= 32; i += 32) {
        V lo = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i)));
        V hi = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i + 16)));
        if (!swapped) {
            lo = _mm256_slli_epi16(lo, 8);
            hi = _mm256_slli_epi16(hi, 8);
        }
        Store(d + 2 * i, lo);
        Store(d + 2 * i + 32, hi);
    }
    return static_cast<unsigned int>(i) +
           fixed128::Widen(d + 2 * i, s + i, static_cast<unsigned int>(n - i), swapped);
}

/* The entries of the AVX2 level for the UCS-2 routines: below one step of
 * the loops the 128-bit kernel, which costs no change of register width. */
inline std::size_t SwapAny(unsigned char *d, const unsigned char *s, std::size_t bytes)
{
    return bytes >= 4 * kBytes ? Swap(d, s, bytes) : fixed128::Swap(d, s, bytes);
}

inline unsigned int Ucs2ToUcs4Any(unsigned char *d, const unsigned char *s, unsigned int n,
                                  int swapped)
{
    return n >= kBytes / 2 ? Ucs2ToUcs4(d, s, n, swapped) : fixed128::Ucs2ToUcs4(d, s, n, swapped);
}

inline unsigned int Ucs4ToUcs2Any(unsigned char *d, const unsigned char *s, unsigned int n,
                                  int swapped)
{
    return n >= kBytes / 2 ? Ucs4ToUcs2(d, s, n, swapped) : fixed128::Ucs4ToUcs2(d, s, n, swapped);
}

/* The short texts of the AVX2 level, for its entries: true when the
 * kernel did all of them. From one register to eight the 256-bit kernels
 * of Short256.h, below one the 128-bit ones of Short128.h, which take
 * from 4 characters (units or bytes); 0 to 3 and what is longer go to the
 * entry's long path, as does a text with a unit that has a bit of `bits`
 * set. */
template <bool kLow>
RTE_K256 bool NarrowShort(unsigned char *d, const unsigned char *s, unsigned int n,
                          unsigned int bits)
{
    if (short128::Within(n, short256::kUnits, 8 * short256::kUnits)) {
        return short256::NarrowFew<kLow>(d, s, n, Set16(fixed128::NarrowMask(kLow, bits)));
    }
    return short128::Within(n, 4, short256::kUnits - 1) && short128::Narrow(d, s, n, kLow, bits);
}

template <bool kLow>
RTE_K256 bool WidenShort(unsigned char *d, const unsigned char *s, unsigned int n)
{
    constexpr unsigned int kFew = 8 * short256::kUnits;
    if (short128::Within(n, short256::kUnits, kFew)) {
        short256::WidenFew<kLow>(d, s, n);
        return true;
    }
    /* Up to twice that: the first and the last eight registers, which
     * overlap, and so only where source and target lie apart. */
    if (short128::Within(n, kFew + 1, 2 * kFew) &&
        kernel_support::Apart(d, 2 * std::size_t{n}, s, n)) {
        short256::WidenFew<kLow>(d, s, kFew);
        short256::WidenFew<kLow>(d + 2 * (n - kFew), s + n - kFew, kFew);
        return true;
    }
    if (short128::Within(n, 4, short256::kUnits - 1)) {
        short128::Widen(d, s, n, kLow);
        return true;
    }
    return false;
}

RTE_K256 bool SwapShort(unsigned char *d, const unsigned char *s, unsigned int bytes)
{
    if (short128::Within(bytes, 4, kBytes - 1)) {
        short128::Swap(d, s, bytes);
        return true;
    }
    if (short128::Within(bytes, kBytes, 8 * kBytes)) {
        short256::SwapFew(d, s, bytes);
        return true;
    }
    return false;
}

}  // namespace fixed256

#endif /* __x86_64__ */

#endif /* CLIENTRTE_KERNELS_FIXED256_H */
