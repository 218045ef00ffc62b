/*
 * Simd256_avx2.h -- the 256-bit primitives over AVX2 (x86-64): the
 * vocabulary of Simd128.h for one register type simd256::V of 32 bytes, so
 * that an algorithm written over the primitives runs at either width. A
 * lane mask is all ones or zero. Where AVX2 works in two 16-byte halves
 * (packs, unpacks), the primitive puts the lanes back in order, so the
 * register reads as 32 bytes in memory order like the 128-bit one.
 * Private to the encoding kernels.
 */
#ifndef CLIENTRTE_KERNELS_SIMD256_AVX2_H
#define CLIENTRTE_KERNELS_SIMD256_AVX2_H

#include <immintrin.h>

#include <cstdint>

/* RTE_K256 marks the primitives and block bodies (inlined), RTE_K256_FN
 * the kernels' entry functions. */
#define RTE_K256 __attribute__((target("avx2"), always_inline)) inline
#define RTE_K256_FN __attribute__((target("avx2")))

namespace simd256 {

typedef __m256i V;

RTE_K256 V Load(const void *p) { return _mm256_loadu_si256(static_cast<const __m256i *>(p)); }
RTE_K256 void Store(void *p, V v) { _mm256_storeu_si256(static_cast<__m256i *>(p), v); }
RTE_K256 V Zero() { return _mm256_setzero_si256(); }
RTE_K256 V Set8(unsigned int b) { return _mm256_set1_epi8(static_cast<char>(b)); }
RTE_K256 V Set16(unsigned int u) { return _mm256_set1_epi16(static_cast<short>(u)); }
RTE_K256 V Set32(uint32_t x) { return _mm256_set1_epi32(static_cast<int>(x)); }

RTE_K256 V And(V a, V b) { return _mm256_and_si256(a, b); }
RTE_K256 V Or(V a, V b) { return _mm256_or_si256(a, b); }
RTE_K256 V Eq8(V a, V b) { return _mm256_cmpeq_epi8(a, b); }

/* The two bytes of each 16-bit lane exchanged. */
RTE_K256 V Swap16(V v) { return Or(_mm256_slli_epi16(v, 8), _mm256_srli_epi16(v, 8)); }
/* Byte lanes (unsigned) at or above c, each all ones. */
RTE_K256 V Ge8(V v, unsigned int c) { return Eq8(_mm256_max_epu8(v, Set8(c)), v); }
/* Byte lane i gets lane i - n (n below 16) across the whole register, zero
 * in. */
template <int n>
RTE_K256 V Prev(V v)
{
    return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(v, v, 0x08), 16 - n);
}
/* Bit i for each byte i with the high bit set. */
RTE_K256 uint32_t HighBits(V v) { return static_cast<uint32_t>(_mm256_movemask_epi8(v)); }
/* The 16-bit lanes of a, then of b, as bytes (each below 0x100). */
RTE_K256 V Narrow16(V a, V b) { return _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8); }
/* The low (Low16Of32) or high 16 bits of the 32-bit lanes of a, then of b. */
RTE_K256 V Low16Of32(V a, V b)
{
    return _mm256_permute4x64_epi64(
        _mm256_packs_epi32(_mm256_srai_epi32(_mm256_slli_epi32(a, 16), 16),
                           _mm256_srai_epi32(_mm256_slli_epi32(b, 16), 16)),
        0xD8);
}
RTE_K256 V High16Of32(V a, V b)
{
    return _mm256_permute4x64_epi64(
        _mm256_packs_epi32(_mm256_srai_epi32(a, 16), _mm256_srai_epi32(b, 16)), 0xD8);
}

/* Widened, the 16-bit lanes of the low (Lo) or high half of v to 32-bit
 * lanes; the value in the low part of the
 * wider lane when kLow, in the high part otherwise. */
template <bool kLow>
RTE_K256 V WidenLo16(V v)
{
    const V w = _mm256_cvtepu16_epi32(_mm256_castsi256_si128(v));
    return kLow ? w : _mm256_slli_epi32(w, 16);
}
template <bool kLow>
RTE_K256 V WidenHi16(V v)
{
    const V w = _mm256_cvtepu16_epi32(_mm256_extracti128_si256(v, 1));
    return kLow ? w : _mm256_slli_epi32(w, 16);
}

/* Any bit of v set. */
RTE_K256 bool AnyBits(V v) { return !_mm256_testz_si256(v, v); }

/* HighMarks: kMarkBits bits for each byte, byte i's the i-th group, all set
 * where the byte has its high bit set. */
constexpr unsigned int kMarkBits = 1;
typedef unsigned int Marks;
RTE_K256 Marks HighMarks(V v) { return static_cast<unsigned int>(_mm256_movemask_epi8(v)); }

/* For the UTF-8 <-> UTF-16 and the short kernels: the vocabulary of
 * Simd128.h that they use. */

/* a AND NOT b. */
RTE_K256 V AndNot(V a, V b) { return _mm256_andnot_si256(b, a); }
/* Lanes of a where mask is set, of b elsewhere (mask lanes all ones or
 * zero). */
RTE_K256 V Select(V mask, V a, V b) { return _mm256_blendv_epi8(b, a, mask); }
RTE_K256 V Le8(V v, unsigned int c) { return Eq8(_mm256_min_epu8(v, Set8(c)), v); }
RTE_K256 V Add8(V a, V b) { return _mm256_add_epi8(a, b); }
RTE_K256 V Sub8(V a, V b) { return _mm256_sub_epi8(a, b); }
template <int n>
RTE_K256 V Shr8(V v)
{
    return And(_mm256_srli_epi16(v, n), Set8(0xFFu >> n));
}
template <int n>
RTE_K256 V Shl8(V v)
{
    return And(_mm256_slli_epi16(v, n), Set8((0xFFu << n) & 0xFF));
}
/* Byte lane i gets lane i + n (n below 16) across the whole register, zero
 * in. */
template <int n>
RTE_K256 V Next(V v)
{
    return _mm256_alignr_epi8(_mm256_permute2x128_si256(v, v, 0x81), v, n);
}

/* 16-bit lanes. */
RTE_K256 V Eq16(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
/* Lanes below c, a power of two. */
RTE_K256 V Below16(V u, unsigned int c) { return Eq16(And(u, Set16(~(c - 1))), Zero()); }
RTE_K256 V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
/* Each 16-bit lane shifted by n bits, zeros in. */
template <int n>
RTE_K256 V Shr16(V v)
{
    return _mm256_srli_epi16(v, n);
}
template <int n>
RTE_K256 V Shl16(V v)
{
    return _mm256_slli_epi16(v, n);
}
/* lo OR hi shifted up by 8, in each 16-bit lane (lo below 0x100). */
RTE_K256 V Pack16(V lo, V hi) { return Or(lo, _mm256_slli_epi16(hi, 8)); }

RTE_K256 bool AnyHigh(V v) { return HighBits(v) != 0; }
/* Every byte of the mask m set. */
RTE_K256 bool All(V m) { return HighBits(m) == 0xFFFFFFFFu; }
/* Any bit of v set that is set in mask. */
RTE_K256 bool AnyBitsIn(V v, V mask) { return !_mm256_testz_si256(v, mask); }
/* The 16-bit lane masks a and b as byte masks, piece by piece: piece i
 * holds the lanes of piece i of a, then of b. */
RTE_K256 V PackMasksByPiece(V a, V b) { return _mm256_packs_epi16(a, b); }
/* Bit i per set 16-bit lane i of the masks a (low 16 bits) and b. */
RTE_K256 uint32_t LaneMasks(V a, V b)
{
    const uint32_t c = HighBits(PackMasksByPiece(a, b));
    return (c & 0xFF) | ((c >> 8) & 0xFF00) | ((c << 8) & 0xFF0000) | (c & 0xFF000000u);
}

/* The register as two 16-byte pieces: piece i (0 or 1, a constant) is
 * bytes 16 i to 16 i + 15. PieceZip... interleave within each piece, as
 * AVX2's unpacks do: the bytes (8) or 16-bit lanes (16) of the low (Lo) or
 * high half of each piece of a and b. */
constexpr int kPieces = 2;
RTE_K256 __m128i Piece(V v, int i)
{
    return i == 0 ? _mm256_castsi256_si128(v) : _mm256_extracti128_si256(v, 1);
}
RTE_K256 V PieceZipLo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
RTE_K256 V PieceZipHi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
RTE_K256 V PieceZipLo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
RTE_K256 V PieceZipHi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
/* Byte lane j of each piece gets byte idx[j] of the same piece; an index
 * with the high bit set gives 0. */
RTE_K256 V Lookup(V v, V idx) { return _mm256_shuffle_epi8(v, idx); }
/* The 16-bit lanes of u (each below 0x100) as bytes, in the first 16
 * bytes of a piece. */
RTE_K256 __m128i NarrowPiece(V u)
{
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi16(u, u), 0x08));
}

/* The low or high 16 bytes of v stored at p. */
RTE_K256 void StoreLow16(void *p, V v)
{
    _mm_storeu_si128(static_cast<__m128i *>(p), _mm256_castsi256_si128(v));
}
RTE_K256 void StoreHigh16(void *p, V v)
{
    _mm_storeu_si128(static_cast<__m128i *>(p), _mm256_extracti128_si256(v, 1));
}

/* The 16 bytes at p as 16-bit lanes of their value, in the low byte of
 * the lane when kLow, in the high byte otherwise. */
template <bool kLow>
RTE_K256 V LoadWidened8(const void *p)
{
    const V w = _mm256_cvtepu8_epi16(_mm_loadu_si128(static_cast<const __m128i *>(p)));
    return kLow ? w : _mm256_slli_epi16(w, 8);
}

/* Swap16 in one shuffle: the two bytes of each 16-bit lane exchanged. */
RTE_K256 V Swap16Shuffle(V v)
{
    return _mm256_shuffle_epi8(v, _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15,
                                                   14, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12,
                                                   15, 14));
}

}  // namespace simd256

#endif /* CLIENTRTE_KERNELS_SIMD256_AVX2_H */
