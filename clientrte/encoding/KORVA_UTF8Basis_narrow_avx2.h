/*
 * KORVA_UTF8Basis_narrow_avx2.h -- AVX2 kernel of the 8-bit routines of
 * KORVA_UTF8Basis: the run copy of kernels/Ascii128.h (same contract) 32
 * bytes at a time, the rest by the 128-bit kernel. Private to
 * KORVA_UTF8Basis.cpp, called only where the processor has AVX2.
 */
#ifndef KORVA_UTF8BASIS_NARROW_AVX2_H
#define KORVA_UTF8BASIS_NARROW_AVX2_H

#include <immintrin.h>

#include "kernels/Ascii128.h"

namespace KORVA_UTF8Narrow_AVX2 {

__attribute__((target("avx2"))) inline std::size_t AsciiRun(unsigned char *d,
                                                            const unsigned char *s, std::size_t m)
{
    std::size_t i = 0;
    for (; m - i >= 32; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i));
        const unsigned int high = static_cast<unsigned int>(_mm256_movemask_epi8(v));
        if (high != 0) {
            const std::size_t k = static_cast<std::size_t>(__builtin_ctz(high));
            if (k >= 16) {
                _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i), _mm256_castsi256_si128(v));
                kernel_support::CopyFew(d + i + 16, s + i + 16, k - 16);
            } else {
                kernel_support::CopyFew(d + i, s + i, k);
            }
            return i + k;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + i), v);
    }
    if (m - i >= 16 || m < 16) {
        return i + ascii128::AsciiRun(d + i, s + i, m - i);
    }
    if (i == m || m < 16 || !kernel_support::Apart(d, m, s, m)) {
        return i;
    }
    return ascii128::LastBlock(d, s, i, m);
}

}  // namespace KORVA_UTF8Narrow_AVX2

#endif /* KORVA_UTF8BASIS_NARROW_AVX2_H */
