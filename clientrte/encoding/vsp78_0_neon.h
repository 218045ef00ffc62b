/*
 * vsp78_0_neon.h -- Advanced SIMD (NEON) kernels of the routines that
 * vsp78_0 does itself (contract in vsp78_0_sse2.h). Private to vsp78_0.cpp,
 * which includes it once on AArch64. The interleaving loads and stores take
 * a unit or value apart into its bytes, so the byte order only picks which
 * byte is which.
 */
#ifndef VSP78_0_NEON_H
#define VSP78_0_NEON_H

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

namespace vsp78_NEON {

/* The dBytes at d and the sBytes at s do not overlap. */
inline bool Apart(const void *d, std::size_t dBytes, const void *s, std::size_t sBytes)
{
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(d);
    const std::uintptr_t b = reinterpret_cast<std::uintptr_t>(s);
    return a + dBytes <= b || b + sBytes <= a;
}

/* Swaps the two bytes of each of the `bytes` / 2 units. */
inline std::size_t Swap(unsigned char *d, const unsigned char *s, std::size_t bytes)
{
    std::size_t i = 0;
    for (; bytes - i >= 16; i += 16) {
        vst1q_u8(d + i, vrev16q_u8(vld1q_u8(s + i)));
    }
    if (i < bytes && bytes >= 16 && Apart(d, bytes, s, bytes)) {
        vst1q_u8(d + bytes - 16, vrev16q_u8(vld1q_u8(s + bytes - 16)));
        i = bytes;
    }
    return i;
}

/* 16 UCS-2 units to UCS-4 values of the same order, unless one has the high
 * byte 0xD8. */
inline bool Widen16(unsigned char *d, const unsigned char *s, int swapped)
{
    const uint8x16x2_t v = vld2q_u8(s);
    const uint8x16_t high = swapped ? v.val[1] : v.val[0];
    if (vmaxvq_u8(vceqq_u8(high, vdupq_n_u8(0xD8))) != 0) {
        return false;
    }
    const uint8x16_t zero = vdupq_n_u8(0);
    vst4q_u8(d, swapped ? uint8x16x4_t{{v.val[0], v.val[1], zero, zero}}
                        : uint8x16x4_t{{zero, zero, v.val[0], v.val[1]}});
    return true;
}

inline unsigned int UCS2toUCS4(unsigned char *d, const unsigned char *s, unsigned int n,
                               int swapped)
{
    std::size_t i = 0; /* byte offsets 2 * i, 4 * i may pass 4 GiB */
    for (; n - i >= 16; i += 16) {
        if (!Widen16(d + 4 * i, s + 2 * i, swapped)) {
            return i;
        }
    }
    if (i < n && n >= 16 && Apart(d, 4 * std::size_t{n}, s, 2 * std::size_t{n}) &&
        Widen16(d + 4 * (n - 16), s + 2 * (n - 16), swapped)) {
        i = n;
    }
    return i;
}

/* 16 UCS-4 values to UCS-2 units of the same order, when each has its two
 * high bytes 0 and its third byte not 0xD8. */
inline bool Narrow16(unsigned char *d, const unsigned char *s, int swapped)
{
    const uint8x16x4_t v = vld4q_u8(s);
    /* Bytes in storage order: high first b0 b1 b2 b3, low first b3 b2 b1 b0. */
    const uint8x16_t top = swapped ? vorrq_u8(v.val[3], v.val[2]) : vorrq_u8(v.val[0], v.val[1]);
    const uint8x16_t high = swapped ? v.val[1] : v.val[2];
    if (vmaxvq_u8(vorrq_u8(top, vceqq_u8(high, vdupq_n_u8(0xD8)))) != 0) {
        return false;
    }
    vst2q_u8(d, swapped ? uint8x16x2_t{{v.val[0], v.val[1]}} : uint8x16x2_t{{v.val[2], v.val[3]}});
    return true;
}

inline unsigned int UCS4toUCS2(unsigned char *d, const unsigned char *s, unsigned int n,
                               int swapped)
{
    std::size_t i = 0; /* byte offsets 2 * i, 4 * i may pass 4 GiB */
    for (; n - i >= 16; i += 16) {
        if (!Narrow16(d + 2 * i, s + 4 * i, swapped)) {
            return i;
        }
    }
    if (i < n && n >= 16 && Apart(d, 2 * std::size_t{n}, s, 4 * std::size_t{n}) &&
        Narrow16(d + 2 * (n - 16), s + 4 * (n - 16), swapped)) {
        i = n;
    }
    return i;
}

}  // namespace vsp78_NEON

#endif /* VSP78_0_NEON_H */
