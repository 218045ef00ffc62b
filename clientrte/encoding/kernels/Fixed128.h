/*
 * Fixed128.h -- the kernels of the fixed-width conversions, written once
 * over the baseline primitives of Simd128.h (SSE2 on x86-64, Advanced SIMD
 * on AArch64): the UCS-2 byte swap, UCS-2 <-> UCS-4 of one storage
 * (vsp78_0.cpp), and units narrowed to bytes and bytes widened to units
 * (the 8-bit converters, EncodingConverters.cpp). The AVX2 kernels leave
 * what is shorter than their block to these.
 *
 * A kernel does a prefix of the work and returns how many bytes, units or
 * values it did; the byte-wise loop of the caller goes on from there, so a
 * kernel may stop at any block that is not plain (a unit D800 to D8FF for
 * UCS-4, a value UCS-2 cannot take, a unit with a bit of `bits` set). It
 * writes exactly the target bytes of what it reports. Blocks: 16 bytes of
 * source a step, then a half and a quarter block; the last block ends at
 * the end, overlapping what was done before, when source and target lie
 * apart. `swapped` is the storage: low byte first (1) or high byte first
 * (0); every kernel is made for both, the choice taken once at its entry.
 * Units and values are read as little-endian lanes: the high-byte-first
 * unit hi lo is the 16-bit lane lo << 8 | hi.
 */
#ifndef CLIENTRTE_KERNELS_FIXED128_H
#define CLIENTRTE_KERNELS_FIXED128_H

#include <cstddef>
#include <cstdint>

#include "KernelSupport.h"
#include "Simd128.h"

#if defined(RTE_HAVE_SIMD128)

namespace fixed128 {

using namespace simd128;
using kernel_support::Apart;

/* Swaps the two bytes of each of the `bytes` / 2 units (all of them when
 * bytes is 16 or more and source and target lie apart). */
inline std::size_t Swap(unsigned char *d, const unsigned char *s, std::size_t bytes)
{
    std::size_t i = 0;
    for (; bytes - i >= 16; i += 16) {
        Store(d + i, Swap16(Load(s + i)));
    }
    if (i < bytes && bytes >= 16 && Apart(d, bytes, s, bytes)) {
        Store(d + bytes - 16, Swap16(Load(s + bytes - 16)));
        i = bytes;
    }
    return i;
}

/* UCS-2 to UCS-4, eight units (16 bytes at s, 32 at d), unless one is D800
 * to D8FF. */
template <bool kLow>
RTE_K128_BASE bool ToUcs4Block(unsigned char *d, const unsigned char *s)
{
    const V v = Load(s);
    if (AnyBits(And(Eq8(v, Set8(0xD8)), Set16(kLow ? 0xFF00 : 0x00FF)))) {
        return false;
    }
    Store(d, kLow ? ZipLo16(v, Zero()) : ZipLo16(Zero(), v));
    Store(d + 16, kLow ? ZipHi16(v, Zero()) : ZipHi16(Zero(), v));
    return true;
}

template <bool kLow>
inline unsigned int Ucs2ToUcs4(unsigned char *d, const unsigned char *s, unsigned int n)
{
    std::size_t i = 0; /* byte offsets 2 * i, 4 * i may pass 4 GiB */
    for (; n - i >= 8; i += 8) {
        if (!ToUcs4Block<kLow>(d + 4 * i, s + 2 * i)) {
            return static_cast<unsigned int>(i);
        }
    }
    if (i < n && n >= 8 && Apart(d, 4 * std::size_t{n}, s, 2 * std::size_t{n}) &&
        ToUcs4Block<kLow>(d + 4 * (n - 8), s + 2 * (n - 8))) {
        i = n;
    }
    return static_cast<unsigned int>(i);
}

/* UCS-2 units to UCS-4 values of the same storage, n units, stopping
 * before a block with a unit D800 to D8FF. */
inline unsigned int Ucs2ToUcs4(unsigned char *d, const unsigned char *s, unsigned int n,
                               int swapped)
{
    return swapped ? Ucs2ToUcs4<true>(d, s, n) : Ucs2ToUcs4<false>(d, s, n);
}

/* UCS-4 to UCS-2, eight values (32 bytes at s, 16 at d), when each is
 * below 0x10000 and not D800 to D8FF. */
template <bool kLow>
RTE_K128_BASE bool ToUcs2Block(unsigned char *d, const unsigned char *s)
{
    const V a = Load(s);
    const V b = Load(s + 16);
    /* As lanes: high first b0 b1 b2 b3 is b3 << 24 | b2 << 16 | b1 << 8 | b0. */
    const V upper = Set32(kLow ? 0xFFFF0000u : 0x0000FFFFu);
    const V d8 = And(Or(Eq8(a, Set8(0xD8)), Eq8(b, Set8(0xD8))),
                     Set32(kLow ? 0x0000FF00u : 0x00FF0000u));
    if (AnyBits(Or(And(Or(a, b), upper), d8))) {
        return false;
    }
    Store(d, kLow ? Low16Of32(a, b) : High16Of32(a, b));
    return true;
}

template <bool kLow>
inline unsigned int Ucs4ToUcs2(unsigned char *d, const unsigned char *s, unsigned int n)
{
    std::size_t i = 0; /* byte offsets 2 * i, 4 * i may pass 4 GiB */
    for (; n - i >= 8; i += 8) {
        if (!ToUcs2Block<kLow>(d + 2 * i, s + 4 * i)) {
            return static_cast<unsigned int>(i);
        }
    }
    if (i < n && n >= 8 && Apart(d, 2 * std::size_t{n}, s, 4 * std::size_t{n}) &&
        ToUcs2Block<kLow>(d + 2 * (n - 8), s + 4 * (n - 8))) {
        i = n;
    }
    return static_cast<unsigned int>(i);
}

/* UCS-4 values to UCS-2 units of the same storage, n values, stopping
 * before a block with a value that UCS-2 does not take. */
inline unsigned int Ucs4ToUcs2(unsigned char *d, const unsigned char *s, unsigned int n,
                               int swapped)
{
    return swapped ? Ucs4ToUcs2<true>(d, s, n) : Ucs4ToUcs2<false>(d, s, n);
}

/* The low bytes of the units of a, then of b (each unit's other bits
 * clear), the units shifted down by `shift` (ShiftCount of 8 for units
 * high byte first, of 0 for low byte first). */
RTE_K128_BASE V LowBytes(V a, V b, V shift)
{
    return Narrow16(Shr16By(a, shift), Shr16By(b, shift));
}

/* Narrows the `block` (8 or 4) units at s to bytes at d when none has a
 * bit of `mask` (as lanes) set; false, with nothing written, otherwise. */
RTE_K128_BASE bool NarrowBlock(unsigned char *d, const unsigned char *s, unsigned int block, V mask,
                               V shift)
{
    const V v = block == 8 ? Load(s) : Load8(s);
    if (AnyBits(And(v, mask))) {
        return false;
    }
    const V out = LowBytes(v, v, shift);
    if (block == 8) {
        Store8(d, out);
    } else {
        Store4(d, out);
    }
    return true;
}

/* Narrows units to their low byte while none has a bit of `bits` (0xFF00
 * for Latin-1, 0xFF80 for ASCII) set; n units at s to n bytes at d. One
 * loop for both storages, the shift in a register: as fast as one loop
 * for each. */
inline unsigned int Narrow(unsigned char *d, const unsigned char *s, unsigned int n, int swapped,
                           unsigned int bits)
{
    const V mask = Set16(swapped ? bits : ((bits >> 8) | (bits << 8)) & 0xFFFF);
    const V shift = ShiftCount(swapped ? 0 : 8);
    std::size_t i = 0; /* byte offsets 2 * i may pass 4 GiB */
    /* Two blocks a step while there are: one branch for 32 units keeps the
     * loop's speed from hanging on where its code falls. */
    for (; n - i >= 32; i += 32) {
        const V a = Load(s + 2 * i);
        const V b = Load(s + 2 * i + 16);
        const V c = Load(s + 2 * i + 32);
        const V e = Load(s + 2 * i + 48);
        if (AnyBits(And(Or(Or(a, b), Or(c, e)), mask))) {
            break;
        }
        Store(d + i, LowBytes(a, b, shift));
        Store(d + i + 16, LowBytes(c, e, shift));
    }
    for (; n - i >= 16; i += 16) {
        const V a = Load(s + 2 * i);
        const V b = Load(s + 2 * i + 16);
        if (AnyBits(And(Or(a, b), mask))) {
            return static_cast<unsigned int>(i);
        }
        Store(d + i, LowBytes(a, b, shift));
    }
    if (n - i >= 8) {
        if (!NarrowBlock(d + i, s + 2 * i, 8, mask, shift)) {
            return static_cast<unsigned int>(i);
        }
        i += 8;
    }
    if (n - i >= 4) {
        if (!NarrowBlock(d + i, s + 2 * i, 4, mask, shift)) {
            return static_cast<unsigned int>(i);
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
    return static_cast<unsigned int>(i);
}

/* Widens the `block` (8 or 4) bytes at s to units at d. */
template <bool kLow>
RTE_K128_BASE void WidenBlock(unsigned char *d, const unsigned char *s, unsigned int block)
{
    const V v = block == 8 ? Load8(s) : Load4(s);
    const V w = kLow ? ZipLo8(v, Zero()) : ZipLo8(Zero(), v);
    if (block == 8) {
        Store(d, w);
    } else {
        Store8(d, w);
    }
}

template <bool kLow>
inline unsigned int Widen(unsigned char *d, const unsigned char *s, unsigned int n)
{
    std::size_t i = 0;             /* byte offsets 2 * i may pass 4 GiB */
    for (; n - i >= 32; i += 32) { /* two blocks a step, as in Narrow */
        const V v = Load(s + i);
        const V w = Load(s + i + 16);
        Store(d + 2 * i, kLow ? ZipLo8(v, Zero()) : ZipLo8(Zero(), v));
        Store(d + 2 * i + 16, kLow ? ZipHi8(v, Zero()) : ZipHi8(Zero(), v));
        Store(d + 2 * i + 32, kLow ? ZipLo8(w, Zero()) : ZipLo8(Zero(), w));
        Store(d + 2 * i + 48, kLow ? ZipHi8(w, Zero()) : ZipHi8(Zero(), w));
    }
    for (; n - i >= 16; i += 16) {
        const V v = Load(s + i);
        Store(d + 2 * i, kLow ? ZipLo8(v, Zero()) : ZipLo8(Zero(), v));
        Store(d + 2 * i + 16, kLow ? ZipHi8(v, Zero()) : ZipHi8(Zero(), v));
    }
    if (n - i >= 8) {
        WidenBlock<kLow>(d + 2 * i, s + i, 8);
        i += 8;
    }
    if (n - i >= 4) {
        WidenBlock<kLow>(d + 2 * i, s + i, 4);
        i += 4;
    }
    if (i < n && n >= 4 && Apart(d, 2 * std::size_t{n}, s, n)) {
        const unsigned int block = n >= 8 ? 8 : 4;
        WidenBlock<kLow>(d + 2 * (n - block), s + n - block, block);
        i = n;
    }
    return static_cast<unsigned int>(i);
}

/* Widens n bytes at s to units of their own value at d; returns how many
 * it did. */
inline unsigned int Widen(unsigned char *d, const unsigned char *s, unsigned int n, int swapped)
{
    return swapped ? Widen<true>(d, s, n) : Widen<false>(d, s, n);
}

}  // namespace fixed128

#endif /* RTE_HAVE_SIMD128 */

#endif /* CLIENTRTE_KERNELS_FIXED128_H */
