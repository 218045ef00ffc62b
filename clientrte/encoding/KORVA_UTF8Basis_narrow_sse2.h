/*
 * KORVA_UTF8Basis_narrow_sse2.h -- SSE2 kernel of the 8-bit routines of
 * KORVA_UTF8Basis (ConvertToASCII, ConvertFromASCII): runs of bytes below
 * 0x80, which are the same in UTF-8 and in 8-bit text, copied 16 at a time.
 * Private to KORVA_UTF8Basis.cpp, which includes it once on x86-64.
 *
 * AsciiRun(d, s, m) copies bytes from s to d while they are below 0x80, at
 * most m, and returns how many it copied; it writes no byte past them. It
 * may stop before the run ends (at fewer than 16 bytes left when source and
 * target overlap); the caller's portable loop goes on from there. The last
 * block ends at the m-th byte, overlapping what was copied before, when
 * source and target do not overlap.
 *
 * AsciiToUCS4(d, s, m) and UCS4ToAscii(d, s, m) do the same between bytes
 * and 32-bit values (ConvertToUCS4, ConvertFromUCS4), in whole blocks of 16:
 * they stop at the block where the run ends.
 */
#ifndef KORVA_UTF8BASIS_NARROW_SSE2_H
#define KORVA_UTF8BASIS_NARROW_SSE2_H

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernels/KernelSupport.h"

namespace KORVA_UTF8Narrow_SSE2 {

using kernel_support::Apart;
using kernel_support::CopyFew;

/* Goes on from i (fewer than 16 left) with the block of the last 16 of m
 * bytes, whose first 16 - (m - i) were copied; m >= 16, buffers apart. */
inline std::size_t LastBlock(unsigned char *d, const unsigned char *s, std::size_t i, std::size_t m)
{
    const std::size_t rest = m - i;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + m - 16));
    const unsigned int high = static_cast<unsigned int>(_mm_movemask_epi8(v)) >> (16 - rest);
    if (high == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + m - 16), v);
        return m;
    }
    const std::size_t k = static_cast<std::size_t>(__builtin_ctz(high));
    CopyFew(d + i, s + i, k);
    return i + k;
}

/* A run in a text of 8 to 15 bytes: two blocks of 8, the second ending at
 * the end; buffers apart. */
inline std::size_t ShortRun(unsigned char *d, const unsigned char *s, std::size_t m)
{
    const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s));
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s + m - 8));
    const unsigned int high = (static_cast<unsigned int>(_mm_movemask_epi8(a)) & 0xFF) |
                              ((static_cast<unsigned int>(_mm_movemask_epi8(b)) & 0xFF) << (m - 8));
    if (high == 0) {
        _mm_storel_epi64(reinterpret_cast<__m128i *>(d), a);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(d + m - 8), b);
        return m;
    }
    const std::size_t k = static_cast<std::size_t>(__builtin_ctz(high));
    CopyFew(d, s, k);
    return k;
}

inline std::size_t AsciiRun(unsigned char *d, const unsigned char *s, std::size_t m)
{
    if (m < 16) {
        return m >= 8 && Apart(d, m, s, m) ? ShortRun(d, s, m) : 0;
    }
    std::size_t i = 0;
    for (; m - i >= 16; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        const unsigned int high = static_cast<unsigned int>(_mm_movemask_epi8(v));
        if (high != 0) {
            const std::size_t k = static_cast<std::size_t>(__builtin_ctz(high));
            CopyFew(d + i, s + i, k);
            return i + k;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i), v);
    }
    if (i == m || m < 16 || !Apart(d, m, s, m)) {
        return i;
    }
    return LastBlock(d, s, i, m);
}

/* Bytes below 0x80 to 32-bit values, 16 a block. */
inline std::size_t AsciiToUCS4(std::uint32_t *d, const unsigned char *s, std::size_t m)
{
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; m - i >= 16; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        if (_mm_movemask_epi8(v) != 0) {
            break;
        }
        const __m128i lo = _mm_unpacklo_epi8(v, zero);
        const __m128i hi = _mm_unpackhi_epi8(v, zero);
        __m128i *const out = reinterpret_cast<__m128i *>(d + i);
        _mm_storeu_si128(out, _mm_unpacklo_epi16(lo, zero));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(lo, zero));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(hi, zero));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(hi, zero));
    }
    return i;
}

/* 32-bit values below 0x80 to bytes, 16 a block. */
inline std::size_t UCS4ToAscii(unsigned char *d, const std::uint32_t *s, std::size_t m)
{
    const __m128i above = _mm_set1_epi32(~0x7F);
    std::size_t i = 0;
    for (; m - i >= 16; i += 16) {
        const __m128i *const in = reinterpret_cast<const __m128i *>(s + i);
        const __m128i a = _mm_loadu_si128(in);
        const __m128i b = _mm_loadu_si128(in + 1);
        const __m128i c = _mm_loadu_si128(in + 2);
        const __m128i e = _mm_loadu_si128(in + 3);
        const __m128i all = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, e));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(all, above), _mm_setzero_si128())) !=
            0xFFFF) {
            break;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i),
                         _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, e)));
    }
    return i;
}

}  // namespace KORVA_UTF8Narrow_SSE2

#endif /* KORVA_UTF8BASIS_NARROW_SSE2_H */
