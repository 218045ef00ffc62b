/*
 * Utf16_sse2.h -- the UTF-8 <-> UTF-16 kernels of the SSE2 level, which has
 * no byte shuffle: runs of ASCII only, 16 characters a step. Private to
 * KORVA_UTF8Basis.cpp; the contract is that of Utf16_128.h.
 */
#ifndef CLIENTRTE_KERNELS_UTF16_SSE2_H
#define CLIENTRTE_KERNELS_UTF16_SSE2_H

#include <emmintrin.h>

namespace utf16_sse2 {

/* SSE2: runs of ASCII to units, exactly 16 at a time. */
template <bool kLowFirst>
void ToUtf16Ascii(const unsigned char *&s, const unsigned char *srcEnd, unsigned char *&d,
                  unsigned char *destEnd)
{
    const __m128i zero = _mm_setzero_si128();
    while (srcEnd - s >= 16 && destEnd - d >= 32) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        if (_mm_movemask_epi8(v) != 0) {
            return;
        }
        __m128i *const out = reinterpret_cast<__m128i *>(d);
        if (kLowFirst) {
            _mm_storeu_si128(out, _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(v, zero));
        } else {
            _mm_storeu_si128(out, _mm_unpacklo_epi8(zero, v));
            _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(zero, v));
        }
        s += 16;
        d += 32;
    }
}

/* SSE2: runs of units below 0x80 to bytes, exactly 16 at a time. */
template <bool kLowFirst>
void FromUtf16Ascii(const unsigned char *&s, const unsigned char *srcEnd, unsigned char *&d,
                    unsigned char *destEnd)
{
    const __m128i notAscii = _mm_set1_epi16(kLowFirst ? static_cast<short>(0xFF80)
                                                      : static_cast<short>(0x80FF));
    while (srcEnd - s >= 32 && destEnd - d >= 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 16));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(_mm_or_si128(a, b), notAscii),
                                             _mm_setzero_si128())) != 0xFFFF) {
            return;
        }
        if (!kLowFirst) {
            a = _mm_srli_epi16(a, 8);
            b = _mm_srli_epi16(b, 8);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_packus_epi16(a, b));
        s += 32;
        d += 16;
    }
}

}  // namespace utf16_sse2

#endif /* CLIENTRTE_KERNELS_UTF16_SSE2_H */
