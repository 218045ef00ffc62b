/*
 * Simd128x2.h -- a register of 32 bytes made of two 128-bit registers (lo:
 * bytes 0-15, hi: bytes 16-31), over the primitives of Simd128.h: the
 * vocabulary of Simd256_avx2.h for the 128-bit levels, so that an algorithm
 * written for 32-byte blocks runs there too. Byte moves across the two
 * halves (Prev, Next) join them with Concat; Lookup-like operations
 * (Shuffle) stay within each half, as AVX2's do. Private to the encoding
 * kernels.
 */
#ifndef CLIENTRTE_KERNELS_SIMD128X2_H
#define CLIENTRTE_KERNELS_SIMD128X2_H

#include <cstdint>

#include "Simd128.h"

#if defined(RTE_HAVE_SIMD128)

namespace simd128x2 {

struct V {
    simd128::V lo, hi;
};

RTE_K128 V Load(const void *p)
{
    const unsigned char *q = static_cast<const unsigned char *>(p);
    return {simd128::Load(q), simd128::Load(q + 16)};
}
RTE_K128 void Store(void *p, V v)
{
    unsigned char *q = static_cast<unsigned char *>(p);
    simd128::Store(q, v.lo);
    simd128::Store(q + 16, v.hi);
}
RTE_K128 V Zero() { return {simd128::Zero(), simd128::Zero()}; }
RTE_K128 V Set8(unsigned int b) { return {simd128::Set8(b), simd128::Set8(b)}; }
RTE_K128 V Set16(unsigned int u) { return {simd128::Set16(u), simd128::Set16(u)}; }

RTE_K128 V And(V a, V b) { return {simd128::And(a.lo, b.lo), simd128::And(a.hi, b.hi)}; }
RTE_K128 V Or(V a, V b) { return {simd128::Or(a.lo, b.lo), simd128::Or(a.hi, b.hi)}; }
RTE_K128 V AndNot(V a, V b) { return {simd128::AndNot(a.lo, b.lo), simd128::AndNot(a.hi, b.hi)}; }
RTE_K128 V Select(V m, V a, V b)
{
    return {simd128::Select(m.lo, a.lo, b.lo), simd128::Select(m.hi, a.hi, b.hi)};
}
RTE_K128 V Eq8(V a, V b) { return {simd128::Eq8(a.lo, b.lo), simd128::Eq8(a.hi, b.hi)}; }
RTE_K128 V Ge8(V v, unsigned int c) { return {simd128::Ge8(v.lo, c), simd128::Ge8(v.hi, c)}; }
RTE_K128 V Le8(V v, unsigned int c) { return {simd128::Le8(v.lo, c), simd128::Le8(v.hi, c)}; }
RTE_K128 V Add8(V a, V b) { return {simd128::Add8(a.lo, b.lo), simd128::Add8(a.hi, b.hi)}; }
RTE_K128 V Sub8(V a, V b) { return {simd128::Sub8(a.lo, b.lo), simd128::Sub8(a.hi, b.hi)}; }
template <int n>
RTE_K128 V Shl8(V v)
{
    return {simd128::Shl8<n>(v.lo), simd128::Shl8<n>(v.hi)};
}
template <int n>
RTE_K128 V Shr8(V v)
{
    return {simd128::Shr8<n>(v.lo), simd128::Shr8<n>(v.hi)};
}
template <int n>
RTE_K128 V Shl16(V v)
{
    return {simd128::Shl16<n>(v.lo), simd128::Shl16<n>(v.hi)};
}
template <int n>
RTE_K128 V Shr16(V v)
{
    return {simd128::Shr16<n>(v.lo), simd128::Shr16<n>(v.hi)};
}
RTE_K128 V Swap16(V v) { return {simd128::Swap16(v.lo), simd128::Swap16(v.hi)}; }

/* Byte lane i gets lane i - n (Prev) or i + n (Next) across both halves
 * (n from 1 to 15), zero in. */
template <int n>
RTE_K128 V Prev(V v)
{
    return {simd128::Prev<n>(v.lo), simd128::Concat<16 - n>(v.lo, v.hi)};
}
template <int n>
RTE_K128 V Next(V v)
{
    return {simd128::Concat<n>(v.lo, v.hi), simd128::Next<n>(v.hi)};
}
/* Byte lane j of each half gets byte idx[j] of that half of v. */
RTE_K128 V Shuffle(V v, V idx)
{
    return {simd128::Lookup(v.lo, idx.lo), simd128::Lookup(v.hi, idx.hi)};
}

RTE_K128 bool AnyHigh(V v) { return simd128::AnyHigh(simd128::Or(v.lo, v.hi)); }
RTE_K128 bool All(V m) { return simd128::All(simd128::And(m.lo, m.hi)); }

/* 16-bit lanes, as in Simd128.h: compares, sums, lo OR hi shifted up by 8. */
RTE_K128 V Eq16(V a, V b) { return {simd128::Eq16(a.lo, b.lo), simd128::Eq16(a.hi, b.hi)}; }
RTE_K128 V Add16(V a, V b) { return {simd128::Add16(a.lo, b.lo), simd128::Add16(a.hi, b.hi)}; }
RTE_K128 V Pack16(V lo, V hi)
{
    return {simd128::Pack16(lo.lo, hi.lo), simd128::Pack16(lo.hi, hi.hi)};
}
/* The 16-bit lanes of a, then of b, as bytes (each below 0x100). */
RTE_K128 V Narrow16(V a, V b)
{
    return {simd128::Narrow16(a.lo, a.hi), simd128::Narrow16(b.lo, b.hi)};
}
/* Any bit of v set that is set in mask. */
RTE_K128 bool AnyBitsIn(V v, V mask)
{
    return simd128::AnyBits(simd128::Or(simd128::And(v.lo, mask.lo), simd128::And(v.hi, mask.hi)));
}

/* Bit i for each byte i (0 to 31) with the high bit set. */
RTE_K128 uint32_t HighBits(V v)
{
    return simd128::HighBits(v.lo) | (simd128::HighBits(v.hi) << 16);
}

/* Any bit of v set. */
RTE_K128 bool AnyBits(V v) { return simd128::AnyBits(simd128::Or(v.lo, v.hi)); }

}  // namespace simd128x2

#endif /* RTE_HAVE_SIMD128 */

#endif /* CLIENTRTE_KERNELS_SIMD128X2_H */
