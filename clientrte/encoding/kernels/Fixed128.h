/*
 * Fixed128.h -- the kernels of the fixed-width conversions, written once
 * over the baseline primitives of Simd128.h (SSE2 on x86-64, Advanced SIMD
 * on AArch64): the UCS-2 byte swap, UCS-2 <-> UCS-4 of one storage
 * (vsp78_0.cpp), and units narrowed to bytes and bytes widened to units
 * (the 8-bit converters, EncodingConverters.cpp). The whole-register loops
 * of the swap and UCS-2 <-> UCS-4 are FixedBlocks.h, whose UCS-2 <-> UCS-4
 * ones the 256-bit kernels (Fixed256.h) share; those leave what is shorter
 * than their block to these.
 *
 * A kernel does a prefix of the work and returns how many bytes, units or
 * values it did; the byte-wise loop of the caller goes on from there, so a
 * kernel may stop at any block that is not plain (a unit D800 to D8FF for
 * UCS-4, a value UCS-2 cannot take, a unit with a bit of `bits` set). It
 * writes exactly the target bytes of what it reports. Blocks: whole
 * registers of source a step (FixedBlocks.h), then a half and a quarter
 * block; the last block ends at the end, overlapping what was done before, when source and target lie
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

constexpr std::size_t kBytes = 16;
#define RTE_KB RTE_K128_BASE
#define RTE_KF inline
#include "FixedBlocks.h"
#undef RTE_KB
#undef RTE_KF

/* The low bytes of the units of a, then of b (each unit's other bits
 * clear), the units shifted down by `shift` (ShiftCount of 8 for units
 * high byte first, of 0 for low byte first). */
RTE_K128_BASE V LowBytes(V a, V b, V shift)
{
    return Narrow16(Shr16By(a, shift), Shr16By(b, shift));
}

/* Narrows units to their low byte while none has a bit of `mask` (as
 * lanes) set: two registers of bytes a step while there are, then one. One
 * loop for both storages, the shift in a register: as fast as one loop for
 * each; one branch for two registers keeps the loop's speed from hanging
 * on where its code falls. */
inline unsigned int NarrowBlocks(unsigned char *d, const unsigned char *s, unsigned int n, V mask,
                                 V shift)
{
    std::size_t i = 0; /* byte offsets 2 * i may pass 4 GiB */
    for (; n - i >= 2 * kBytes; i += 2 * kBytes) {
        const V a = Load(s + 2 * i);
        const V b = Load(s + 2 * i + kBytes);
        const V c = Load(s + 2 * i + 2 * kBytes);
        const V e = Load(s + 2 * i + 3 * kBytes);
        if (AnyBits(And(Or(Or(a, b), Or(c, e)), mask))) {
            break;
        }
        Store(d + i, LowBytes(a, b, shift));
        Store(d + i + kBytes, LowBytes(c, e, shift));
    }
    for (; n - i >= kBytes; i += kBytes) {
        const V a = Load(s + 2 * i);
        const V b = Load(s + 2 * i + kBytes);
        if (AnyBits(And(Or(a, b), mask))) {
            break;
        }
        Store(d + i, LowBytes(a, b, shift));
    }
    return static_cast<unsigned int>(i);
}

/* Widens bytes to units of their own value, two registers of bytes a step
 * while there are, then one. */
template <bool kLow>
inline unsigned int WidenBlocks(unsigned char *d, const unsigned char *s, unsigned int n)
{
    std::size_t i = 0; /* byte offsets 2 * i may pass 4 GiB */
    for (; n - i >= 2 * kBytes; i += 2 * kBytes) {
        const V v = Load(s + i);
        const V w = Load(s + i + kBytes);
        Store(d + 2 * i, WidenLo8<kLow>(v));
        Store(d + 2 * i + kBytes, WidenHi8<kLow>(v));
        Store(d + 2 * i + 2 * kBytes, WidenLo8<kLow>(w));
        Store(d + 2 * i + 3 * kBytes, WidenHi8<kLow>(w));
    }
    for (; n - i >= kBytes; i += kBytes) {
        const V v = Load(s + i);
        Store(d + 2 * i, WidenLo8<kLow>(v));
        Store(d + 2 * i + kBytes, WidenHi8<kLow>(v));
    }
    return static_cast<unsigned int>(i);
}

/* Swaps the two bytes of each of the `bytes` / 2 units (all of them when
 * bytes is 16 or more and source and target lie apart). */
inline std::size_t Swap(unsigned char *d, const unsigned char *s, std::size_t bytes)
{
    std::size_t i = SwapBlocks(d, s, bytes);
    if (i < bytes && bytes >= 16 && Apart(d, bytes, s, bytes)) {
        Store(d + bytes - 16, Swap16(Load(s + bytes - 16)));
        i = bytes;
    }
    return i;
}

template <bool kLow>
inline unsigned int Ucs2ToUcs4(unsigned char *d, const unsigned char *s, unsigned int n)
{
    unsigned int i = Ucs2ToUcs4Blocks<kLow>(d, s, n);
    if (n - i >= 8) {
        return i; /* a block with D800 to D8FF */
    }
    if (i < n && n >= 8 && Apart(d, 4 * std::size_t{n}, s, 2 * std::size_t{n}) &&
        ToUcs4Block<kLow>(d + 4 * std::size_t{n - 8}, s + 2 * std::size_t{n - 8})) {
        i = n;
    }
    return i;
}

/* UCS-2 units to UCS-4 values of the same storage, n units, stopping
 * before a block with a unit D800 to D8FF. */
inline unsigned int Ucs2ToUcs4(unsigned char *d, const unsigned char *s, unsigned int n,
                               int swapped)
{
    return swapped ? Ucs2ToUcs4<true>(d, s, n) : Ucs2ToUcs4<false>(d, s, n);
}

template <bool kLow>
inline unsigned int Ucs4ToUcs2(unsigned char *d, const unsigned char *s, unsigned int n)
{
    unsigned int i = Ucs4ToUcs2Blocks<kLow>(d, s, n);
    if (n - i >= 8) {
        return i; /* a block with a value UCS-2 does not take */
    }
    if (i < n && n >= 8 && Apart(d, 2 * std::size_t{n}, s, 4 * std::size_t{n}) &&
        ToUcs2Block<kLow>(d + 2 * std::size_t{n - 8}, s + 4 * std::size_t{n - 8})) {
        i = n;
    }
    return i;
}

/* UCS-4 values to UCS-2 units of the same storage, n values, stopping
 * before a block with a value that UCS-2 does not take. */
inline unsigned int Ucs4ToUcs2(unsigned char *d, const unsigned char *s, unsigned int n,
                               int swapped)
{
    return swapped ? Ucs4ToUcs2<true>(d, s, n) : Ucs4ToUcs2<false>(d, s, n);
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

/* The storage's mask of `bits` and the shift of LowBytes. */
RTE_K128_BASE unsigned int NarrowMask(int swapped, unsigned int bits)
{
    return swapped ? bits : ((bits >> 8) | (bits << 8)) & 0xFFFF;
}

/* Narrows units to their low byte while none has a bit of `bits` (0xFF00
 * for Latin-1, 0xFF80 for ASCII) set; n units at s to n bytes at d. */
inline unsigned int Narrow(unsigned char *d, const unsigned char *s, unsigned int n, int swapped,
                           unsigned int bits)
{
    const V mask = Set16(NarrowMask(swapped, bits));
    const V shift = ShiftCount(swapped ? 0 : 8);
    std::size_t i = NarrowBlocks(d, s, n, mask, shift);
    if (n - i >= 16) {
        return static_cast<unsigned int>(i);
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
        if (NarrowBlock(d + n - block, s + 2 * std::size_t{n - block}, block, mask, shift)) {
            i = n;
        }
    }
    return static_cast<unsigned int>(i);
}

/* Widens the `block` (8 or 4) bytes at s to units at d. */
template <bool kLow>
RTE_K128_BASE void WidenBlock(unsigned char *d, const unsigned char *s, unsigned int block)
{
    const V w = WidenLo8<kLow>(block == 8 ? Load8(s) : Load4(s));
    if (block == 8) {
        Store(d, w);
    } else {
        Store8(d, w);
    }
}

template <bool kLow>
inline unsigned int Widen(unsigned char *d, const unsigned char *s, unsigned int n)
{
    std::size_t i = WidenBlocks<kLow>(d, s, n);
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
        WidenBlock<kLow>(d + 2 * std::size_t{n - block}, s + n - block, block);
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
