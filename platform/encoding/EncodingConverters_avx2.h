/*
 * EncodingConverters_avx2.h -- the AVX2 kernels of the 8-bit converters
 * (private to EncodingConverters.cpp, which includes it once on x86-64 and
 * calls them only where the processor has AVX2). They take 32 characters a
 * block and hand what is left, fewer than 32, to the 128-bit kernels; the
 * contract is theirs (encoding/kernels/Fixed128.h).
 */
#ifndef ENCODINGCONVERTERS_AVX2_H
#define ENCODINGCONVERTERS_AVX2_H

#include <cstddef>
#include <immintrin.h>

#include "encoding/kernels/Fixed128.h"

#define ENCODING_AVX2 __attribute__((target("avx2")))

namespace EncodingAVX2 {

/* The low byte of each 16-bit lane: lanes of a low-byte-first unit hold it
 * there already, those of a high-byte-first unit in their high byte. */
template <int kSwapped>
ENCODING_AVX2 inline __m256i LowBytes(__m256i v)
{
    return kSwapped ? v : _mm256_srli_epi16(v, 8);
}

/* fixed128::Narrow of one byte order, the blocks of 32 and 64 units. */
template <int kSwapped>
ENCODING_AVX2 inline unsigned int NarrowBlocks(unsigned char *d, const unsigned char *s,
                                               unsigned int n, unsigned int bits)
{
    const unsigned int lane = kSwapped ? bits : ((bits >> 8) | (bits << 8)) & 0xFFFF;
    const __m256i mask = _mm256_set1_epi16(static_cast<short>(lane));
    std::size_t i = 0; /* byte offsets 2 * i, 4 * i may pass 4 GiB */
    /* 64 units a step while they last, one test for all four loads. */
    for (; n - i >= 64; i += 64) {
        const __m256i *const in = reinterpret_cast<const __m256i *>(s + 2 * i);
        const __m256i a = _mm256_loadu_si256(in);
        const __m256i b = _mm256_loadu_si256(in + 1);
        const __m256i c = _mm256_loadu_si256(in + 2);
        const __m256i e = _mm256_loadu_si256(in + 3);
        if (!_mm256_testz_si256(_mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, e)),
                                mask)) {
            break;
        }
        const __m256i ab = _mm256_packus_epi16(LowBytes<kSwapped>(a), LowBytes<kSwapped>(b));
        const __m256i ce = _mm256_packus_epi16(LowBytes<kSwapped>(c), LowBytes<kSwapped>(e));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + i), _mm256_permute4x64_epi64(ab, 0xD8));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + i + 32),
                            _mm256_permute4x64_epi64(ce, 0xD8));
    }
    for (; n - i >= 32; i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + 2 * i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + 2 * i + 32));
        if (!_mm256_testz_si256(_mm256_or_si256(a, b), mask)) {
            break;
        }
        const __m256i packed = _mm256_packus_epi16(LowBytes<kSwapped>(a), LowBytes<kSwapped>(b));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + i),
                            _mm256_permute4x64_epi64(packed, 0xD8));
    }
    return i;
}

/* As fixed128::Narrow. */
ENCODING_AVX2 inline unsigned int Narrow(unsigned char *d, const unsigned char *s, unsigned int n,
                                         int swapped, unsigned int bits)
{
    const std::size_t i = swapped ? NarrowBlocks<1>(d, s, n, bits) : NarrowBlocks<0>(d, s, n, bits);
    return i + fixed128::Narrow(d + i, s + 2 * i, n - i, swapped, bits);
}

/* As fixed128::Widen. */
ENCODING_AVX2 inline unsigned int Widen(unsigned char *d, const unsigned char *s, unsigned int n,
                                        int swapped)
{
    std::size_t i = 0; /* byte offsets 2 * i, 4 * i may pass 4 GiB */
    for (; n - i >= 32; i += 32) {
        __m256i lo = _mm256_cvtepu8_epi16(
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i)));
        __m256i hi = _mm256_cvtepu8_epi16(
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i + 16)));
        if (!swapped) {
            lo = _mm256_slli_epi16(lo, 8);
            hi = _mm256_slli_epi16(hi, 8);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + 2 * i), lo);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + 2 * i + 32), hi);
    }
    return i + fixed128::Widen(d + 2 * i, s + i, n - i, swapped);
}

}  // namespace EncodingAVX2

#undef ENCODING_AVX2

#endif /* ENCODINGCONVERTERS_AVX2_H */
