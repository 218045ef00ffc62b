/*
 * EncodingConverters_neon.h -- the Advanced SIMD (NEON) kernels of the 8-bit
 * converters (private to EncodingConverters.cpp, which includes it once on
 * AArch64). The contract is that of EncodingConverters_sse2.h: a prefix of
 * the work, exactly its target bytes, the rest to the byte-wise loop. The
 * interleaving loads split each unit into its high and its low byte, so the
 * byte order only picks which of the two is which.
 */
#ifndef ENCODINGCONVERTERS_NEON_H
#define ENCODINGCONVERTERS_NEON_H

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>

namespace EncodingNEON {

/* The target bytes [d, d + dBytes) and the source bytes [s, s + sBytes) do
 * not overlap. */
inline bool Apart(const void *d, std::size_t dBytes, const void *s, std::size_t sBytes)
{
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(d);
    const std::uintptr_t b = reinterpret_cast<std::uintptr_t>(s);
    return a + dBytes <= b || b + sBytes <= a;
}

/* 16 units at s narrowed to d when none has a unit bit of `bits` set. */
inline bool Narrow16(unsigned char *d, const unsigned char *s, int swapped, uint8x16_t lowBits)
{
    const uint8x16x2_t v = vld2q_u8(s);
    const uint8x16_t high = swapped ? v.val[1] : v.val[0];
    const uint8x16_t low = swapped ? v.val[0] : v.val[1];
    if (vmaxvq_u8(vorrq_u8(high, vandq_u8(low, lowBits))) != 0) {
        return false;
    }
    vst1q_u8(d, low);
    return true;
}

/* The same for 8 units. */
inline bool Narrow8(unsigned char *d, const unsigned char *s, int swapped, uint8x16_t lowBits)
{
    const uint8x8x2_t v = vld2_u8(s);
    const uint8x8_t high = swapped ? v.val[1] : v.val[0];
    const uint8x8_t low = swapped ? v.val[0] : v.val[1];
    if (vmaxv_u8(vorr_u8(high, vand_u8(low, vget_low_u8(lowBits)))) != 0) {
        return false;
    }
    vst1_u8(d, low);
    return true;
}

/* As EncodingSSE2::Narrow: `bits` 0xFF00 (Latin-1) or 0xFF80 (ASCII). */
inline unsigned int Narrow(unsigned char *d, const unsigned char *s, unsigned int n, int swapped,
                           unsigned int bits)
{
    const uint8x16_t lowBits = vdupq_n_u8(static_cast<uint8_t>(bits));
    std::size_t i = 0; /* byte offsets 2 * i, 4 * i may pass 4 GiB */
    for (; n - i >= 16; i += 16) {
        if (!Narrow16(d + i, s + 2 * i, swapped, lowBits)) {
            return i;
        }
    }
    if (n - i >= 8) {
        if (!Narrow8(d + i, s + 2 * i, swapped, lowBits)) {
            return i;
        }
        i += 8;
    }
    if (i < n && n >= 8 && Apart(d, n, s, 2 * std::size_t{n}) &&
        Narrow8(d + n - 8, s + 2 * (n - 8), swapped, lowBits)) {
        i = n;
    }
    return i;
}

/* 8 bytes at s widened to units at d. */
inline void Widen8(unsigned char *d, const unsigned char *s, int swapped)
{
    const uint8x8_t v = vld1_u8(s);
    const uint8x8_t zero = vdup_n_u8(0);
    vst2_u8(d, swapped ? uint8x8x2_t{{v, zero}} : uint8x8x2_t{{zero, v}});
}

/* As EncodingSSE2::Widen. */
inline unsigned int Widen(unsigned char *d, const unsigned char *s, unsigned int n, int swapped)
{
    const uint8x16_t zero = vdupq_n_u8(0);
    std::size_t i = 0; /* byte offsets 2 * i, 4 * i may pass 4 GiB */
    for (; n - i >= 16; i += 16) {
        const uint8x16_t v = vld1q_u8(s + i);
        vst2q_u8(d + 2 * i, swapped ? uint8x16x2_t{{v, zero}} : uint8x16x2_t{{zero, v}});
    }
    if (n - i >= 8) {
        Widen8(d + 2 * i, s + i, swapped);
        i += 8;
    }
    if (i < n && n >= 8 && Apart(d, 2 * std::size_t{n}, s, n)) {
        Widen8(d + 2 * (n - 8), s + n - 8, swapped);
        i = n;
    }
    return i;
}

}  // namespace EncodingNEON

#endif /* ENCODINGCONVERTERS_NEON_H */
