/*
 * vsp78_0_avx2.h -- AVX2 kernels of the routines that vsp78_0 does itself
 * (contract in kernels/Fixed128.h): twice the 128-bit block, what is left
 * to the 128-bit kernels. Private to vsp78_0.cpp, called only where the processor has
 * AVX2.
 */
#ifndef VSP78_0_AVX2_H
#define VSP78_0_AVX2_H

#include <cstddef>
#include <immintrin.h>

#include "kernels/Fixed128.h"

// Converts runs of 16-bit and 32-bit characters with 256-bit registers: a byte swap, a widening
// and a narrowing that keep the byte order. Each kernel advances an offset i over full blocks,
// then passes the rest to its fixed128 counterpart at the same offset and returns the sum of both
// counts. The two conversions also leave their loop at the first block that fails their test,
// before storing any of it. The Any functions choose by length which kernel to enter. The
// attribute macro lets these functions use AVX2 intrinsics without building the whole including
// source for AVX2.
#define VSP78_AVX2 __attribute__((target("avx2")))

namespace vsp78_AVX2 {

/* As fixed128::Swap, 128 bytes a step. */
VSP78_AVX2 inline std::size_t Swap(unsigned char *d, const unsigned char *s, std::size_t bytes)
{
    // The byte shuffle works inside each 128-bit half, so the same sixteen indices appear twice.
    const __m256i order = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1,
                                           0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    std::size_t i = 0;
    // i never exceeds bytes, so the subtraction cannot wrap. With 300 bytes, two steps reach i =
    // 256 and 44 bytes go to fixed128::Swap.
    for (; bytes - i >= 128; i += 128) {
        const __m256i *const in = reinterpret_cast<const __m256i *>(s + i);
        __m256i *const out = reinterpret_cast<__m256i *>(d + i);
        const __m256i a = _mm256_loadu_si256(in);
        const __m256i b = _mm256_loadu_si256(in + 1);
        const __m256i c = _mm256_loadu_si256(in + 2);
        const __m256i e = _mm256_loadu_si256(in + 3);
        _mm256_storeu_si256(out, _mm256_shuffle_epi8(a, order));
        _mm256_storeu_si256(out + 1, _mm256_shuffle_epi8(b, order));
        _mm256_storeu_si256(out + 2, _mm256_shuffle_epi8(c, order));
        _mm256_storeu_si256(out + 3, _mm256_shuffle_epi8(e, order));
    }
    return i + fixed128::Swap(d + i, s + i, bytes - i);
}

/* As fixed128::Ucs2ToUcs4, 16 units a step. */
VSP78_AVX2 inline unsigned int UCS2toUCS4(unsigned char *d, const unsigned char *s, unsigned int n,
                                          int swapped)
{
    // Lanes load little-endian, so with `swapped` 0 the high byte sits in the low half: D8 3D
    // loads as 0x3DD8, and masking with 0x00FF gives 0x00D8.
    const __m256i highBits = _mm256_set1_epi16(static_cast<short>(swapped ? 0xFF00 : 0x00FF));
    const __m256i d8 = _mm256_set1_epi16(static_cast<short>(swapped ? 0xD800 : 0x00D8));
    std::size_t i = 0; /* byte offsets 2 * i, 4 * i may pass 4 GiB */
    for (; n - i >= 16; i += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + 2 * i));
        // One match gives up the whole block; fixed128 then starts again at its first unit.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(_mm256_and_si256(v, highBits), d8)) != 0) {
            break;
        }
        // Zero extension keeps the units in order across both halves, which the AVX2 unpack
        // instructions would not.
        __m256i lo = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(v));
        __m256i hi = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(v, 1));
        // High byte first, the unit belongs in the last two bytes: 00 41 loads as 0x4100, becomes
        // 0x41000000 and is stored as 00 00 00 41.
        if (!swapped) {
            lo = _mm256_slli_epi32(lo, 16);
            hi = _mm256_slli_epi32(hi, 16);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + 4 * i), lo);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + 4 * i + 32), hi);
    }
    return i + fixed128::Ucs2ToUcs4(d + 4 * i, s + 2 * i, n - i, swapped);
}

/* As fixed128::Ucs4ToUcs2, 16 values a step. */
VSP78_AVX2 inline unsigned int UCS4toUCS2(unsigned char *d, const unsigned char *s, unsigned int n,
                                          int swapped)
{
    // Selects the two high bytes of a value, which lie in the lower half of the lane when the high
    // byte comes first.
    const __m256i zeroBits = _mm256_set1_epi32(swapped ? static_cast<int>(0xFFFF0000u)
                                                       : 0x0000FFFF);
    const __m256i d8Bits = _mm256_set1_epi32(swapped ? 0x0000FF00 : 0x00FF0000);
    const __m256i d8 = _mm256_set1_epi32(swapped ? 0x0000D800 : 0x00D80000);
    const __m256i zero = _mm256_setzero_si256();
    std::size_t i = 0; /* byte offsets 2 * i, 4 * i may pass 4 GiB */
    for (; n - i >= 16; i += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + 4 * i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + 4 * i + 32));
        // A lane of ok is all ones only if the values at that position in both a and b pass;
        // andnot with -1 serves as NOT. Hence all 32 mask bits must be set.
        const __m256i ok = _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_and_si256(a, zeroBits), zero),
                             _mm256_cmpeq_epi32(_mm256_and_si256(b, zeroBits), zero)),
            _mm256_andnot_si256(
                _mm256_or_si256(_mm256_cmpeq_epi32(_mm256_and_si256(a, d8Bits), d8),
                                _mm256_cmpeq_epi32(_mm256_and_si256(b, d8Bits), d8)),
                _mm256_set1_epi32(-1)));
        if (static_cast<unsigned int>(_mm256_movemask_epi8(ok)) != 0xFFFFFFFFu) {
            break;
        }
        // The pack saturates as signed, so the unit is sign-extended first: 0xFFFD becomes -3 and
        // packs back to 0xFFFD, whereas 65533 would be clamped to 0x7FFF.
        const __m256i ua = swapped ? _mm256_srai_epi32(_mm256_slli_epi32(a, 16), 16)
                                   : _mm256_srai_epi32(a, 16);
        const __m256i ub = swapped ? _mm256_srai_epi32(_mm256_slli_epi32(b, 16), 16)
                                   : _mm256_srai_epi32(b, 16);
        // The pack works per 128-bit half and yields the quarters a0-3, b0-3, a4-7, b4-7; 0xD8
        // selects quarters 0, 2, 1, 3, restoring source order.
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + 2 * i),
                            _mm256_permute4x64_epi64(_mm256_packs_epi32(ua, ub), 0xD8));
    }
    return i + fixed128::Ucs4ToUcs2(d + 2 * i, s + 4 * i, n - i, swapped);
}

/* The entries of the AVX2 level: below one AVX2 step the SSE2 kernel, which
 * costs no change of register width. */
inline std::size_t SwapAny(unsigned char *d, const unsigned char *s, std::size_t bytes)
{
    // At exactly 128 bytes the AVX2 loop runs once and hands zero bytes on.
    return bytes >= 128 ? Swap(d, s, bytes) : fixed128::Swap(d, s, bytes);
}

inline unsigned int UCS2toUCS4Any(unsigned char *d, const unsigned char *s, unsigned int n,
                                  int swapped)
{
    // The threshold counts units, not bytes: 16 units are 32 source bytes and 64 target bytes, one
    // step of the loop.
    return n >= 16 ? UCS2toUCS4(d, s, n, swapped) : fixed128::Ucs2ToUcs4(d, s, n, swapped);
}

inline unsigned int UCS4toUCS2Any(unsigned char *d, const unsigned char *s, unsigned int n,
                                  int swapped)
{
    // Here 16 values are 64 source bytes, the two registers that one step loads.
    return n >= 16 ? UCS4toUCS2(d, s, n, swapped) : fixed128::Ucs4ToUcs2(d, s, n, swapped);
}

}  // namespace vsp78_AVX2

#undef VSP78_AVX2

#endif /* VSP78_0_AVX2_H */
