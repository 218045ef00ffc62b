/*
 * vsp78_0_sse2.h -- SSE2 kernels of the routines that vsp78_0 does itself:
 * the UCS-2 byte swap and the conversions between UCS-2 and UCS-4 of one
 * byte order. Private to vsp78_0.cpp, which includes it once on x86-64.
 *
 * A kernel does a prefix of the work and returns how many units (or values)
 * it did; the byte-wise loop of the routine goes on from there, so a kernel
 * may stop early at any block that is not plain (a unit D800 to D8FF, a
 * UCS-4 value that UCS-2 cannot take). It writes exactly the target bytes of
 * what it reports. The last block ends at the end, overlapping what was done
 * before, when source and target do not overlap.
 *
 * Units and values are read as little-endian lanes: the high-byte-first unit
 * hi lo is the 16-bit lane lo << 8 | hi.
 */
#ifndef VSP78_0_SSE2_H
#define VSP78_0_SSE2_H

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace vsp78_SSE2 {

/* The dBytes at d and the sBytes at s do not overlap. */
inline bool Apart(const void *d, std::size_t dBytes, const void *s, std::size_t sBytes)
{
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(d);
    const std::uintptr_t b = reinterpret_cast<std::uintptr_t>(s);
    return a + dBytes <= b || b + sBytes <= a;
}

/* Swaps the two bytes of each of the `bytes` / 2 units (all of them). */
inline std::size_t Swap(unsigned char *d, const unsigned char *s, std::size_t bytes)
{
    std::size_t i = 0;
    for (; bytes - i >= 16; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i),
                         _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)));
    }
    if (i < bytes && bytes >= 16 && Apart(d, bytes, s, bytes)) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + bytes - 16));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + bytes - 16),
                         _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)));
        i = bytes;
    }
    return i;
}

/* The eight units of v hold none whose high byte is 0xD8. */
inline bool NoD8(__m128i v, int swapped)
{
    const __m128i high = swapped ? _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF00)))
                                 : _mm_and_si128(v, _mm_set1_epi16(0x00FF));
    const __m128i d8 = _mm_set1_epi16(static_cast<short>(swapped ? 0xD800 : 0x00D8));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(high, d8)) == 0;
}

/* UCS-2 to UCS-4 of the same order, 8 units (16 bytes at s, 32 at d). */
inline bool WidenBlock(unsigned char *d, const unsigned char *s, int swapped)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    if (!NoD8(v, swapped)) {
        return false;
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = swapped ? _mm_unpacklo_epi16(v, zero) : _mm_unpacklo_epi16(zero, v);
    const __m128i hi = swapped ? _mm_unpackhi_epi16(v, zero) : _mm_unpackhi_epi16(zero, v);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 16), hi);
    return true;
}

/* UCS-2 units to UCS-4 values of the same order (`swapped` 0: high byte
 * first both), n units, stopping before a block with a unit D800 to D8FF. */
inline unsigned int UCS2toUCS4(unsigned char *d, const unsigned char *s, unsigned int n,
                               int swapped)
{
    std::size_t i = 0; /* byte offsets 2 * i, 4 * i may pass 4 GiB */
    for (; n - i >= 8; i += 8) {
        if (!WidenBlock(d + 4 * i, s + 2 * i, swapped)) {
            return i;
        }
    }
    if (i < n && n >= 8 && Apart(d, 4 * std::size_t{n}, s, 2 * std::size_t{n}) &&
        WidenBlock(d + 4 * (n - 8), s + 2 * (n - 8), swapped)) {
        i = n;
    }
    return i;
}

/* UCS-4 to UCS-2 of the same order, 8 values (32 bytes at s, 16 at d),
 * when each has its two high bytes 0 and its third byte not 0xD8. */
inline bool NarrowBlock(unsigned char *d, const unsigned char *s, int swapped)
{
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 16));
    /* As lanes: high first b0 b1 b2 b3 is b3 << 24 | b2 << 16 | b1 << 8 | b0. */
    const __m128i zeroBits = _mm_set1_epi32(swapped ? static_cast<int>(0xFFFF0000u) : 0x0000FFFF);
    const __m128i d8Bits = _mm_set1_epi32(swapped ? 0x0000FF00 : 0x00FF0000);
    const __m128i d8 = _mm_set1_epi32(swapped ? 0x0000D800 : 0x00D80000);
    const __m128i zero = _mm_setzero_si128();
    const __m128i bad = _mm_or_si128(
        _mm_or_si128(
            _mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(a, zeroBits), zero), _mm_set1_epi32(-1)),
            _mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(b, zeroBits), zero),
                             _mm_set1_epi32(-1))),
        _mm_or_si128(_mm_cmpeq_epi32(_mm_and_si128(a, d8Bits), d8),
                     _mm_cmpeq_epi32(_mm_and_si128(b, d8Bits), d8)));
    if (_mm_movemask_epi8(bad) != 0) {
        return false;
    }
    /* The unit's two bytes, sign-extended, so the signed pack keeps them. */
    const __m128i ua = swapped ? _mm_srai_epi32(_mm_slli_epi32(a, 16), 16) : _mm_srai_epi32(a, 16);
    const __m128i ub = swapped ? _mm_srai_epi32(_mm_slli_epi32(b, 16), 16) : _mm_srai_epi32(b, 16);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_packs_epi32(ua, ub));
    return true;
}

/* UCS-4 values to UCS-2 units of the same order, n values, stopping before
 * a block with a value that UCS-2 does not take. */
inline unsigned int UCS4toUCS2(unsigned char *d, const unsigned char *s, unsigned int n,
                               int swapped)
{
    std::size_t i = 0; /* byte offsets 2 * i, 4 * i may pass 4 GiB */
    for (; n - i >= 8; i += 8) {
        if (!NarrowBlock(d + 2 * i, s + 4 * i, swapped)) {
            return i;
        }
    }
    if (i < n && n >= 8 && Apart(d, 2 * std::size_t{n}, s, 4 * std::size_t{n}) &&
        NarrowBlock(d + 2 * (n - 8), s + 4 * (n - 8), swapped)) {
        i = n;
    }
    return i;
}

}  // namespace vsp78_SSE2

#endif /* VSP78_0_SSE2_H */
