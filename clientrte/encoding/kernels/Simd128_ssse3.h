/*
 * Simd128_ssse3.h -- the 128-bit primitives over SSSE3 (x86-64). Private to
 * the encoding kernels; included through Simd128.h. Every function carries
 * RTE_K128 (SSSE3, the target of the kernels written over these primitives)
 * or RTE_K128_BASE (SSE2).
 */
#ifndef CLIENTRTE_KERNELS_SIMD128_SSSE3_H
#define CLIENTRTE_KERNELS_SIMD128_SSSE3_H

#include <tmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

/* RTE_K128 marks the primitives and block bodies (inlined), RTE_K128_FN the
 * kernels' entry functions. RTE_K128_BASE marks the primitives of SSE2
 * alone, the x86-64 baseline: code of every level inlines them, the SSE2
 * level's and the entries' (kernels/Short128.h) too. */
#define RTE_K128 __attribute__((target("ssse3"), always_inline)) inline
#define RTE_K128_FN __attribute__((target("ssse3")))
#define RTE_K128_BASE __attribute__((always_inline)) inline

namespace simd128 {

typedef __m128i V;

/* pshufb controls: entry 16 + k gives "byte j from j + k", entry k gives
 * "byte j from j + k - 16", zero elsewhere. */
alignas(16) constexpr unsigned char kShift[48] = {
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};

RTE_K128_BASE V Load(const void *p) { return _mm_loadu_si128(static_cast<const __m128i *>(p)); }
RTE_K128_BASE V LoadTable(const unsigned char *p)
{
    return _mm_load_si128(reinterpret_cast<const __m128i *>(p));
}
/* The 8 bytes at p in the low lanes, zero in the others. */
RTE_K128_BASE V Load8(const void *p) { return _mm_loadl_epi64(static_cast<const __m128i *>(p)); }
RTE_K128_BASE void Store(void *p, V v) { _mm_storeu_si128(static_cast<__m128i *>(p), v); }
RTE_K128_BASE void Store8(void *p, V v) { _mm_storel_epi64(static_cast<__m128i *>(p), v); }
RTE_K128_BASE V Zero() { return _mm_setzero_si128(); }
RTE_K128_BASE V Set8(unsigned int b) { return _mm_set1_epi8(static_cast<char>(b)); }
RTE_K128_BASE V Set16(unsigned int u) { return _mm_set1_epi16(static_cast<short>(u)); }
/* The 32-bit value x in the low lane, zero in the others. */
RTE_K128_BASE V From32(uint32_t x) { return _mm_cvtsi32_si128(static_cast<int>(x)); }
RTE_K128_BASE uint32_t Low32(V v) { return static_cast<uint32_t>(_mm_cvtsi128_si32(v)); }

RTE_K128_BASE V And(V a, V b) { return _mm_and_si128(a, b); }
RTE_K128_BASE V Or(V a, V b) { return _mm_or_si128(a, b); }
/* a AND NOT b. */
RTE_K128_BASE V AndNot(V a, V b) { return _mm_andnot_si128(b, a); }
/* Lanes of a where mask is set, of b elsewhere. */
RTE_K128_BASE V Select(V mask, V a, V b) { return Or(And(mask, a), AndNot(b, mask)); }

/* Byte lanes (unsigned), each all ones where the test holds. */
RTE_K128_BASE V Eq8(V a, V b) { return _mm_cmpeq_epi8(a, b); }
RTE_K128_BASE V Ge8(V v, unsigned int c) { return Eq8(_mm_max_epu8(v, Set8(c)), v); }
RTE_K128_BASE V Le8(V v, unsigned int c) { return Eq8(_mm_min_epu8(v, Set8(c)), v); }
RTE_K128_BASE V Add8(V a, V b) { return _mm_add_epi8(a, b); }
RTE_K128_BASE V Sub8(V a, V b) { return _mm_sub_epi8(a, b); }
template <int n>
RTE_K128_BASE V Shr8(V v)
{
    return And(_mm_srli_epi16(v, n), Set8(0xFFu >> n));
}
template <int n>
RTE_K128_BASE V Shl8(V v)
{
    return And(_mm_slli_epi16(v, n), Set8((0xFFu << n) & 0xFF));
}

/* 16-bit lanes. */
RTE_K128_BASE V Eq16(V a, V b) { return _mm_cmpeq_epi16(a, b); }
/* Lanes below c, a power of two. */
RTE_K128_BASE V Below16(V u, unsigned int c) { return Eq16(And(u, Set16(~(c - 1))), Zero()); }
RTE_K128_BASE V Add16(V a, V b) { return _mm_add_epi16(a, b); }
template <int n>
RTE_K128_BASE V Shr16(V v)
{
    return _mm_srli_epi16(v, n);
}
/* Each 16-bit lane shifted down by the count that ShiftCount(k) makes. */
RTE_K128_BASE V ShiftCount(unsigned int k) { return _mm_cvtsi32_si128(static_cast<int>(k)); }
RTE_K128_BASE V Shr16By(V v, V count) { return _mm_srl_epi16(v, count); }
/* lo OR hi shifted up by 8, in each 16-bit lane (lo below 0x100). */
template <int n>
RTE_K128_BASE V Shl16(V v)
{
    return _mm_slli_epi16(v, n);
}
RTE_K128_BASE V Pack16(V lo, V hi) { return Or(lo, _mm_slli_epi16(hi, 8)); }
/* The two bytes of each 16-bit lane exchanged. */
RTE_K128_BASE V Swap16(V v) { return Or(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)); }
/* The 16-bit lanes of a, then of b, as bytes (each below 0x100). */
RTE_K128_BASE V Narrow16(V a, V b) { return _mm_packus_epi16(a, b); }
/* The low bytes of the 16-bit lanes in the low eight byte lanes. */
RTE_K128_BASE V NarrowLow(V u) { return _mm_packus_epi16(And(u, Set16(0xFF)), Zero()); }

/* Lanes moved: lane i gets lane i + n (Next) or i - n (Prev), zero in. */
template <int n>
RTE_K128_BASE V Next(V v)
{
    return _mm_srli_si128(v, n);
}
template <int n>
RTE_K128_BASE V Prev(V v)
{
    return _mm_slli_si128(v, n);
}
/* Byte lane i gets byte i + k (k at most 16), zero in. */
RTE_K128 V NextBy(V v, unsigned int k) { return _mm_shuffle_epi8(v, Load(kShift + 16 + k)); }
/* Bytes k to k + 15 of a followed by b (k at most 16). */
RTE_K128 V Window(V a, V b, unsigned int k)
{
    return Or(_mm_shuffle_epi8(a, Load(kShift + 16 + k)), _mm_shuffle_epi8(b, Load(kShift + k)));
}
/* Byte lane j gets byte idx[j] of v; an index with the high bit set gives 0. */
RTE_K128 V Lookup(V v, V idx) { return _mm_shuffle_epi8(v, idx); }
/* Interleaved: bytes (Bytes) or 16-bit lanes (Units) of the low (Lo) or
 * high (Hi) halves of a and b. */
RTE_K128_BASE V ZipLo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
RTE_K128_BASE V ZipHi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
RTE_K128_BASE V ZipLo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
RTE_K128_BASE V ZipHi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }

/* Pieces of 4 and 8 bytes: the 4 bytes at p in the low lane (zero in the
 * others) and the low 4 stored; the low 32-bit lanes of a and b
 * interleaved; the low halves of a and b joined; the high half of v in the
 * low one (and the high one). */
RTE_K128_BASE V Load4(const void *p)
{
    int x;
    std::memcpy(&x, p, 4);
    return _mm_cvtsi32_si128(x);
}
RTE_K128_BASE void Store4(void *p, V v)
{
    const int x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, 4);
}
RTE_K128_BASE V ZipLo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
RTE_K128_BASE V Join8(V a, V b) { return _mm_unpacklo_epi64(a, b); }
RTE_K128_BASE V High8(V v) { return _mm_unpackhi_epi64(v, v); }

/* 32-bit lanes: x in each; the low (Low16Of32) or high 16 bits of the
 * lanes of a, then of b. */
RTE_K128_BASE V Set32(uint32_t x) { return _mm_set1_epi32(static_cast<int>(x)); }
RTE_K128_BASE V Low16Of32(V a, V b)
{
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16),
                           _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
}
RTE_K128_BASE V High16Of32(V a, V b)
{
    return _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(b, 16));
}

/* The 32-bit lanes of a, then of b, as 16-bit lanes (each below 0x8000). */
RTE_K128_BASE V Narrow32(V a, V b) { return _mm_packs_epi32(a, b); }

/* HighMarks: kMarkBits bits for each byte, byte i's the i-th group, all set
 * where the byte has its high bit set. */
constexpr unsigned int kMarkBits = 1;
typedef unsigned int Marks;
RTE_K128_BASE Marks HighMarks(V v) { return static_cast<unsigned int>(_mm_movemask_epi8(v)); }

/* Bit i for each byte i with the high bit set. */
RTE_K128_BASE unsigned int HighBits(V v) { return static_cast<unsigned int>(_mm_movemask_epi8(v)); }
RTE_K128_BASE bool AnyHigh(V v) { return HighBits(v) != 0; }
/* Every byte of the mask m set. */
RTE_K128_BASE bool All(V m) { return HighBits(m) == 0xFFFF; }
RTE_K128_BASE bool AnyBits(V v) { return HighBits(Eq8(v, Zero())) != 0xFFFF; }
/* Bit i per set byte i of each mask (bytes all ones or zero), 16 bits a
 * mask, a in the lowest. */
RTE_K128_BASE uint64_t ByteMasks(V a, V b, V c, V d)
{
    return uint64_t{HighBits(a)} | (uint64_t{HighBits(b)} << 16) | (uint64_t{HighBits(c)} << 32) |
           (uint64_t{HighBits(d)} << 48);
}
RTE_K128_BASE uint64_t ByteMasks(V a, V b) { return HighBits(a) | (HighBits(b) << 16); }
/* Bit i per set 16-bit lane i of the masks a (low eight bits) and b. */
RTE_K128_BASE unsigned int LaneMasks(V a, V b) { return HighBits(_mm_packs_epi16(a, b)); }
RTE_K128_BASE unsigned int LaneMask(V a) { return LaneMasks(a, Zero()); }

/* Short reads: for n bytes (0 to 16) read as two overlapping pieces of 8
 * (n of 8 or more), two of 4 (4 to 7) or bytes 0, n / 2 and n - 1 (below
 * 4), the shuffle that puts byte j of the source in lane j; lanes from n on
 * get 0x80 (zero). */
struct ShortTable {
    unsigned char shuffle[17][16];
};

constexpr ShortTable MakeShortTable()
{
    ShortTable t{};
    for (int n = 0; n <= 16; ++n) {
        for (int j = 0; j < 16; ++j) {
            int from = 0x80;
            if (j < n) {
                from = n >= 8 ? (j < 8 ? j : j + 16 - n) : n >= 4 ? (j < 4 ? j : j + 8 - n) : j;
            }
            t.shuffle[n][j] = static_cast<unsigned char>(from);
        }
    }
    return t;
}

alignas(16) inline constexpr ShortTable kShort = MakeShortTable();

/* The n bytes at p (n at most 16) in the low lanes, `fill` in the others;
 * nothing outside p .. p + n is read. */
RTE_K128 V LoadPart(const unsigned char *p, size_t n, unsigned int fill)
{
    V v;
    if (n >= 8) {
        uint64_t a, b;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + n - 8, 8);
        v = _mm_set_epi64x(static_cast<long long>(b), static_cast<long long>(a));
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        v = _mm_cvtsi64_si128(static_cast<long long>(a | (uint64_t{b} << 32)));
    } else if (n > 0) {
        v = _mm_cvtsi32_si128(static_cast<int>(p[0] | (unsigned{p[n / 2]} << (8 * (n / 2))) |
                                               (unsigned{p[n - 1]} << (8 * (n - 1)))));
    } else {
        v = Zero();
    }
    const V control = LoadTable(kShort.shuffle[n]);
    return Or(_mm_shuffle_epi8(v, control), And(_mm_cmplt_epi8(control, Zero()), Set8(fill)));
}

/* The 48 bytes at p split into the bytes at offsets 0, 1 and 2 modulo 3. */
struct DeinterleaveTable {
    unsigned char shuffle[3][3][16]; /* plane, source register */
};

constexpr DeinterleaveTable MakeDeinterleaveTable()
{
    DeinterleaveTable t{};
    for (int plane = 0; plane < 3; ++plane) {
        for (int r = 0; r < 3; ++r) {
            for (int j = 0; j < 16; ++j) {
                const int at = 3 * j + plane - 16 * r;
                t.shuffle[plane][r][j] = static_cast<unsigned char>(at >= 0 && at < 16 ? at : 0x80);
            }
        }
    }
    return t;
}

alignas(16) inline constexpr DeinterleaveTable kDeinterleave = MakeDeinterleaveTable();

RTE_K128 void Load3x16(const unsigned char *p, V &a, V &b, V &c)
{
    const V r0 = Load(p);
    const V r1 = Load(p + 16);
    const V r2 = Load(p + 32);
    V planes[3];
    for (int k = 0; k < 3; ++k) {
        planes[k] = Or(Or(_mm_shuffle_epi8(r0, LoadTable(kDeinterleave.shuffle[k][0])),
                          _mm_shuffle_epi8(r1, LoadTable(kDeinterleave.shuffle[k][1]))),
                       _mm_shuffle_epi8(r2, LoadTable(kDeinterleave.shuffle[k][2])));
    }
    a = planes[0];
    b = planes[1];
    c = planes[2];
}

/* Stores 24 bytes at d: for each 16-bit lane i of a, b and c (values below
 * 0x100) the bytes a[i], b[i], c[i]. */
RTE_K128 void Store3x8(unsigned char *d, V a, V b, V c)
{
    const V squeeze = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const V ab = Pack16(a, b);
    const V g0 = _mm_shuffle_epi8(ZipLo16(ab, c), squeeze);
    const V g1 = _mm_shuffle_epi8(ZipHi16(ab, c), squeeze);
    Store(d, Or(g0, _mm_slli_si128(g1, 12)));
    Store8(d + 16, _mm_srli_si128(g1, 4));
}

/* Bytes k to k + 15 of a followed by b (k a constant, 1 to 15). */
template <int k>
RTE_K128 V Concat(V a, V b)
{
    return _mm_alignr_epi8(b, a, k);
}

}  // namespace simd128

#endif /* CLIENTRTE_KERNELS_SIMD128_SSSE3_H */
