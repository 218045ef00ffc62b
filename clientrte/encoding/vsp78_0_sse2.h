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
#include <cstring>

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

/* Short texts at the routines' entry, without the loops' set-up: a few
 * blocks, the last ending at the end and overlapping the first ones, every
 * load before the first store (so a target over its own source reads no
 * converted byte). */

inline __m128i SwapLanes(__m128i v)
{
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

/* Swaps the bytes of the units of `bytes` bytes, 4 <= bytes <= 64. */
inline void SwapShort(unsigned char *d, const unsigned char *s, std::size_t bytes)
{
    const auto load = [s](std::size_t at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + at));
    };
    const auto store = [d](std::size_t at, __m128i v) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + at), SwapLanes(v));
    };
    if (bytes < 8) {
        uint32_t first, last;
        std::memcpy(&first, s, 4);
        std::memcpy(&last, s + bytes - 4, 4);
        const __m128i v = SwapLanes(
            _mm_cvtsi64_si128(static_cast<long long>(uint64_t{last} << 32 | first)));
        const uint64_t both = static_cast<uint64_t>(_mm_cvtsi128_si64(v));
        first = static_cast<uint32_t>(both);
        last = static_cast<uint32_t>(both >> 32);
        std::memcpy(d, &first, 4);
        std::memcpy(d + bytes - 4, &last, 4);
    } else if (bytes < 16) {
        const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s + bytes - 8));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(d), SwapLanes(a));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(d + bytes - 8), SwapLanes(b));
    } else if (bytes <= 32) {
        const __m128i a = load(0), b = load(bytes - 16);
        store(0, a);
        store(bytes - 16, b);
    } else {
        const __m128i a = load(0), b = load(16), c = load(bytes - 32), e = load(bytes - 16);
        store(0, a);
        store(16, b);
        store(bytes - 32, c);
        store(bytes - 16, e);
    }
}

/* UCS-2 to UCS-4 of the same order, 4 <= n <= 32 units, when none is D800
 * to D8FF; false, with nothing written, otherwise. */
inline bool UCS2toUCS4Short(unsigned char *d, const unsigned char *s, unsigned int n, int swapped)
{
    const __m128i zero = _mm_setzero_si128();
    const auto load = [s](std::size_t unit) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 2 * unit));
    };
    const auto lo = [&](__m128i v) {
        return swapped ? _mm_unpacklo_epi16(v, zero) : _mm_unpacklo_epi16(zero, v);
    };
    const auto hi = [&](__m128i v) {
        return swapped ? _mm_unpackhi_epi16(v, zero) : _mm_unpackhi_epi16(zero, v);
    };
    const auto store = [d](std::size_t unit, __m128i v) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 4 * unit), v);
    };
    if (n < 8) { /* units [0, 4) and [n - 4, n) in one register */
        const __m128i v = _mm_unpacklo_epi64(
            _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s)),
            _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s + 2 * (n - 4))));
        if (!NoD8(v, swapped)) {
            return false;
        }
        store(0, lo(v));
        store(n - 4, hi(v));
        return true;
    }
    if (n <= 16) {
        const __m128i a = load(0), b = load(n - 8);
        if (!NoD8(a, swapped) || !NoD8(b, swapped)) {
            return false;
        }
        store(0, lo(a));
        store(4, hi(a));
        store(n - 8, lo(b));
        store(n - 4, hi(b));
        return true;
    }
    const __m128i a = load(0), b = load(8), c = load(n - 16), e = load(n - 8);
    if (!NoD8(a, swapped) || !NoD8(b, swapped) || !NoD8(c, swapped) || !NoD8(e, swapped)) {
        return false;
    }
    store(0, lo(a));
    store(4, hi(a));
    store(8, lo(b));
    store(12, hi(b));
    store(n - 16, lo(c));
    store(n - 12, hi(c));
    store(n - 8, lo(e));
    store(n - 4, hi(e));
    return true;
}

/* The units of the 8 UCS-4 values a, b (4 each) when UCS-2 takes all of
 * them, as NarrowBlock; false otherwise. */
inline bool NarrowValues(__m128i a, __m128i b, int swapped, __m128i *out)
{
    const __m128i zeroBits = _mm_set1_epi32(swapped ? static_cast<int>(0xFFFF0000u) : 0x0000FFFF);
    const __m128i d8Bits = _mm_set1_epi32(swapped ? 0x0000FF00 : 0x00FF0000);
    const __m128i d8 = _mm_set1_epi32(swapped ? 0x0000D800 : 0x00D80000);
    const __m128i zero = _mm_setzero_si128();
    const __m128i high = _mm_and_si128(_mm_or_si128(a, b), zeroBits);
    const __m128i bad = _mm_or_si128(_mm_cmpeq_epi32(_mm_and_si128(a, d8Bits), d8),
                                     _mm_cmpeq_epi32(_mm_and_si128(b, d8Bits), d8));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(high, zero)) != 0xFFFF || _mm_movemask_epi8(bad) != 0) {
        return false;
    }
    const __m128i ua = swapped ? _mm_srai_epi32(_mm_slli_epi32(a, 16), 16) : _mm_srai_epi32(a, 16);
    const __m128i ub = swapped ? _mm_srai_epi32(_mm_slli_epi32(b, 16), 16) : _mm_srai_epi32(b, 16);
    *out = _mm_packs_epi32(ua, ub);
    return true;
}

/* UCS-4 to UCS-2 of the same order, 4 <= n <= 16 values, when UCS-2 takes
 * all of them; false, with nothing written, otherwise. */
inline bool UCS4toUCS2Short(unsigned char *d, const unsigned char *s, unsigned int n, int swapped)
{
    const auto load = [s](std::size_t value) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 4 * value));
    };
    __m128i x, y;
    if (n < 8) { /* values [0, 4) and [n - 4, n) */
        if (!NarrowValues(load(0), load(n - 4), swapped, &x)) {
            return false;
        }
        _mm_storel_epi64(reinterpret_cast<__m128i *>(d), x);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(d + 2 * (n - 4)), _mm_unpackhi_epi64(x, x));
        return true;
    }
    if (!NarrowValues(load(0), load(4), swapped, &x) ||
        !NarrowValues(load(n - 8), load(n - 4), swapped, &y)) {
        return false;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d), x);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 2 * (n - 8)), y);
    return true;
}

}  // namespace vsp78_SSE2

#endif /* VSP78_0_SSE2_H */
