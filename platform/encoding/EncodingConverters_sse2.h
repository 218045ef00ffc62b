/*
 * EncodingConverters_sse2.h -- the SSE2 kernels of the 8-bit converters
 * (private to EncodingConverters.cpp, which includes it once on x86-64).
 *
 * Each kernel does a prefix of the work and returns how many characters it
 * did; the byte-wise loop of the converter goes on from there, so a kernel
 * may stop early wherever a block is not plain. A kernel writes exactly the
 * target bytes of the characters it reports and nothing past them. The end
 * of the text is taken as one more block ending at its last character,
 * overlapping what was done before, when source and target do not overlap
 * (so the block reads no byte that the kernel itself wrote).
 *
 * Units are read as little-endian 16-bit lanes: a high-byte-first unit hi lo
 * is the lane value lo << 8 | hi.
 */
#ifndef ENCODINGCONVERTERS_SSE2_H
#define ENCODINGCONVERTERS_SSE2_H

#include <cstddef>
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace EncodingSSE2 {

/* The target bytes [d, d + dBytes) and the source bytes [s, s + sBytes) do
 * not overlap. */
inline bool Apart(const void *d, std::size_t dBytes, const void *s, std::size_t sBytes)
{
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(d);
    const std::uintptr_t b = reinterpret_cast<std::uintptr_t>(s);
    return a + dBytes <= b || b + sBytes <= a;
}

/* The lane bits that a unit of the given order must have clear to narrow:
 * `bits` are the unit bits (0xFF00 for Latin-1, 0xFF80 for ASCII). */
inline __m128i LaneMask(unsigned int bits, int swapped)
{
    const unsigned int lane = swapped ? bits : ((bits >> 8) | (bits << 8)) & 0xFFFF;
    return _mm_set1_epi16(static_cast<short>(lane));
}

/* Narrows the `block` (8 or 4) units at s to bytes at d when none has a bit
 * of `mask` set; false (nothing written) otherwise. */
inline bool NarrowBlock(unsigned char *d, const unsigned char *s, unsigned int block, __m128i mask,
                        __m128i shift)
{
    const __m128i v = block == 8 ? _mm_loadu_si128(reinterpret_cast<const __m128i *>(s))
                                 : _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, mask), _mm_setzero_si128())) != 0xFFFF) {
        return false;
    }
    const __m128i low = _mm_srl_epi16(v, shift);
    const __m128i out = _mm_packus_epi16(low, low);
    if (block == 8) {
        _mm_storel_epi64(reinterpret_cast<__m128i *>(d), out);
    } else {
        const int word = _mm_cvtsi128_si32(out);
        std::memcpy(d, &word, 4);
    }
    return true;
}

/* Narrows units to their low byte while none has a bit of `bits` set; n
 * units at s (two bytes each, order by `swapped`) to n bytes at d. */
inline unsigned int Narrow(unsigned char *d, const unsigned char *s, unsigned int n, int swapped,
                           unsigned int bits)
{
    const __m128i mask = LaneMask(bits, swapped);
    const __m128i shift = _mm_cvtsi32_si128(swapped ? 0 : 8);
    std::size_t i = 0; /* byte offsets 2 * i, 4 * i may pass 4 GiB */
    for (; n - i >= 16; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 2 * i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 2 * i + 16));
        const __m128i bad = _mm_and_si128(_mm_or_si128(a, b), mask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(bad, _mm_setzero_si128())) != 0xFFFF) {
            return i;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i),
                         _mm_packus_epi16(_mm_srl_epi16(a, shift), _mm_srl_epi16(b, shift)));
    }
    if (n - i >= 8) {
        if (!NarrowBlock(d + i, s + 2 * i, 8, mask, shift)) {
            return i;
        }
        i += 8;
    }
    if (n - i >= 4) {
        if (!NarrowBlock(d + i, s + 2 * i, 4, mask, shift)) {
            return i;
        }
        i += 4;
    }
    /* Fewer than 4 left: the last block of 8 or 4 ends at the end. */
    if (i < n && n >= 4 && Apart(d, n, s, 2 * std::size_t{n})) {
        const unsigned int block = n >= 8 ? 8 : 4;
        if (NarrowBlock(d + n - block, s + 2 * (n - block), block, mask, shift)) {
            i = n;
        }
    }
    return i;
}

/* Widens the `block` (8 or 4) bytes at s to units at d. */
inline void WidenBlock(unsigned char *d, const unsigned char *s, unsigned int block, int swapped)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i v;
    if (block == 8) {
        v = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s));
    } else {
        int word;
        std::memcpy(&word, s, 4);
        v = _mm_cvtsi32_si128(word);
    }
    const __m128i w = swapped ? _mm_unpacklo_epi8(v, zero) : _mm_unpacklo_epi8(zero, v);
    if (block == 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d), w);
    } else {
        _mm_storel_epi64(reinterpret_cast<__m128i *>(d), w);
    }
}

/* Widens n bytes at s to units of their own value at d (order by
 * `swapped`); returns how many it did. */
inline unsigned int Widen(unsigned char *d, const unsigned char *s, unsigned int n, int swapped)
{
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0; /* byte offsets 2 * i, 4 * i may pass 4 GiB */
    for (; n - i >= 16; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        const __m128i lo = swapped ? _mm_unpacklo_epi8(v, zero) : _mm_unpacklo_epi8(zero, v);
        const __m128i hi = swapped ? _mm_unpackhi_epi8(v, zero) : _mm_unpackhi_epi8(zero, v);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 2 * i), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 2 * i + 16), hi);
    }
    if (n - i >= 8) {
        WidenBlock(d + 2 * i, s + i, 8, swapped);
        i += 8;
    }
    if (n - i >= 4) {
        WidenBlock(d + 2 * i, s + i, 4, swapped);
        i += 4;
    }
    if (i < n && n >= 4 && Apart(d, 2 * std::size_t{n}, s, n)) {
        const unsigned int block = n >= 8 ? 8 : 4;
        WidenBlock(d + 2 * (n - block), s + n - block, block, swapped);
        i = n;
    }
    return i;
}

}  // namespace EncodingSSE2

#endif /* ENCODINGCONVERTERS_SSE2_H */
