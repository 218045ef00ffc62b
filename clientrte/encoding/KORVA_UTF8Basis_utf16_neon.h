/*
 * KORVA_UTF8Basis_utf16_neon.h -- AArch64 Advanced SIMD block kernels of the
 * UTF-8 <-> UTF-16 routines of KORVA_UTF8Basis. Private to
 * KORVA_UTF8Basis.cpp, which includes it inside its anonymous namespace on
 * AArch64 only.
 *
 * Runs of ASCII go 16 characters at a time; every output byte stored is one
 * of the output, so nothing after it changes. Other characters are left to
 * the character-wise loop.
 */

namespace utf16_neon {

/* Runs of ASCII to units, 32 then 16 at a time. */
template <bool kLowFirst>
void ToUtf16Blocks(const UTF8 *&sRef, const UTF8 *srcEnd, unsigned char *&dRef,
                   unsigned char *destEnd)
{
    const UTF8 *s = sRef;
    unsigned char *d = dRef;
    while (srcEnd - s >= 16 && destEnd - d >= 32) {
        const uint8x16_t v = vld1q_u8(s);
        if (vmaxvq_u8(v) >= 0x80) {
            break;
        }
        const uint8x16_t zero = vdupq_n_u8(0);
        uint8x16x2_t units;
        if (kLowFirst) {
            units = vzipq_u8(v, zero);
        } else {
            units = vzipq_u8(zero, v);
        }
        vst1q_u8(d, units.val[0]);
        vst1q_u8(d + 16, units.val[1]);
        s += 16;
        d += 32;
    }
    sRef = s;
    dRef = d;
}

/* Runs of units below 0x80 to bytes, 16 at a time. */
template <bool kLowFirst>
void FromUtf16Blocks(const unsigned char *&sRef, const unsigned char *srcEnd, UTF8 *&dRef,
                     UTF8 *destEnd)
{
    const unsigned char *s = sRef;
    UTF8 *d = dRef;
    while (srcEnd - s >= 32 && destEnd - d >= 16) {
        /* Byte pairs split into the bytes at even and at odd offsets. */
        const uint8x16x2_t pairs = vld2q_u8(s);
        const uint8x16_t low = kLowFirst ? pairs.val[0] : pairs.val[1];
        const uint8x16_t high = kLowFirst ? pairs.val[1] : pairs.val[0];
        if (vmaxvq_u8(vorrq_u8(high, vandq_u8(low, vdupq_n_u8(0x80)))) != 0) {
            break;
        }
        vst1q_u8(d, low);
        s += 32;
        d += 16;
    }
    sRef = s;
    dRef = d;
}

}  // namespace utf16_neon
