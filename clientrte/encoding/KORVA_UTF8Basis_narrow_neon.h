/*
 * KORVA_UTF8Basis_narrow_neon.h -- Advanced SIMD (NEON) kernel of the 8-bit
 * routines of KORVA_UTF8Basis: the run copy of KORVA_UTF8Basis_narrow_sse2.h
 * (same contract), 16 bytes a block, and its runs between bytes and 32-bit
 * values. Private to KORVA_UTF8Basis.cpp, which
 * includes it once on AArch64.
 */
#ifndef KORVA_UTF8BASIS_NARROW_NEON_H
#define KORVA_UTF8BASIS_NARROW_NEON_H

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "kernels/KernelSupport.h"

namespace KORVA_UTF8Narrow_NEON {

using kernel_support::Apart;
using kernel_support::CopyFew;

/* Four bits per byte of v, set for the bytes at or above 0x80 (byte 0 in
 * the lowest four). */
inline std::uint64_t HighNibbles(uint8x16_t v)
{
    const uint8x16_t high = vcgeq_u8(v, vdupq_n_u8(0x80));
    return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(high), 4)), 0);
}

inline std::size_t AsciiRun(unsigned char *d, const unsigned char *s, std::size_t m)
{
    std::size_t i = 0;
    for (; m - i >= 16; i += 16) {
        const uint8x16_t v = vld1q_u8(s + i);
        const std::uint64_t high = HighNibbles(v);
        if (high != 0) {
            const std::size_t k = static_cast<std::size_t>(__builtin_ctzll(high)) / 4;
            CopyFew(d + i, s + i, k);
            return i + k;
        }
        vst1q_u8(d + i, v);
    }
    if (i == m || !Apart(d, m, s, m)) {
        return i;
    }
    if (m < 16) {
        /* 8 to 15 bytes: two blocks of 8, the second ending at the end. */
        if (m < 8) {
            return 0;
        }
        std::uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + m - 8, 8);
        if (((a | b) & 0x8080808080808080ULL) != 0) {
            return 0;
        }
        std::memcpy(d, &a, 8);
        std::memcpy(d + m - 8, &b, 8);
        return m;
    }
    /* The block of the last 16 bytes; its first 16 - (m - i) were copied. */
    const uint8x16_t v = vld1q_u8(s + m - 16);
    const std::uint64_t high = HighNibbles(v) >> (4 * (16 - (m - i)));
    if (high == 0) {
        vst1q_u8(d + m - 16, v);
        return m;
    }
    const std::size_t k = static_cast<std::size_t>(__builtin_ctzll(high)) / 4;
    CopyFew(d + i, s + i, k);
    return i + k;
}

/* As KORVA_UTF8Narrow_SSE2::AsciiToUCS4. */
inline std::size_t AsciiToUCS4(std::uint32_t *d, const unsigned char *s, std::size_t m)
{
    std::size_t i = 0;
    for (; m - i >= 16; i += 16) {
        const uint8x16_t v = vld1q_u8(s + i);
        if (vmaxvq_u8(v) >= 0x80) {
            break;
        }
        const uint16x8_t lo = vmovl_u8(vget_low_u8(v));
        const uint16x8_t hi = vmovl_u8(vget_high_u8(v));
        vst1q_u32(d + i, vmovl_u16(vget_low_u16(lo)));
        vst1q_u32(d + i + 4, vmovl_u16(vget_high_u16(lo)));
        vst1q_u32(d + i + 8, vmovl_u16(vget_low_u16(hi)));
        vst1q_u32(d + i + 12, vmovl_u16(vget_high_u16(hi)));
    }
    return i;
}

/* As KORVA_UTF8Narrow_SSE2::UCS4ToAscii. */
inline std::size_t UCS4ToAscii(unsigned char *d, const std::uint32_t *s, std::size_t m)
{
    std::size_t i = 0;
    for (; m - i >= 16; i += 16) {
        const uint32x4_t a = vld1q_u32(s + i);
        const uint32x4_t b = vld1q_u32(s + i + 4);
        const uint32x4_t c = vld1q_u32(s + i + 8);
        const uint32x4_t e = vld1q_u32(s + i + 12);
        if (vmaxvq_u32(vorrq_u32(vorrq_u32(a, b), vorrq_u32(c, e))) >= 0x80) {
            break;
        }
        const uint16x8_t ab = vcombine_u16(vmovn_u32(a), vmovn_u32(b));
        const uint16x8_t ce = vcombine_u16(vmovn_u32(c), vmovn_u32(e));
        vst1q_u8(d + i, vcombine_u8(vmovn_u16(ab), vmovn_u16(ce)));
    }
    return i;
}

}  // namespace KORVA_UTF8Narrow_NEON

#endif /* KORVA_UTF8BASIS_NARROW_NEON_H */
