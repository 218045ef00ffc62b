/*
 * Utf16Ascii128.h -- the UTF-8 <-> UTF-16 kernels of a level without byte
 * shuffles (SSE2), over the baseline primitives of Simd128.h: runs of
 * ASCII only, 16 characters a step, exactly their bytes written. Private to
 * KORVA_UTF8Basis.cpp; the contract is that of Utf16_128.h, whose kernels
 * the levels with shuffles run instead.
 */
#ifndef CLIENTRTE_KERNELS_UTF16ASCII128_H
#define CLIENTRTE_KERNELS_UTF16ASCII128_H

#include "Simd128.h"

#if defined(RTE_HAVE_SIMD128)

namespace utf16_ascii128 {

using namespace simd128;

/* Runs of ASCII to units, exactly 16 at a time. */
template <bool kLowFirst>
inline void ToUtf16Ascii(const unsigned char *&s, const unsigned char *srcEnd, unsigned char *&d,
                         unsigned char *destEnd)
{
    const V zero = Zero();
    while (srcEnd - s >= 16 && destEnd - d >= 32) {
        const V v = Load(s);
        if (AnyHigh(v)) {
            return;
        }
        Store(d, kLowFirst ? ZipLo8(v, zero) : ZipLo8(zero, v));
        Store(d + 16, kLowFirst ? ZipHi8(v, zero) : ZipHi8(zero, v));
        s += 16;
        d += 32;
    }
}

/* Runs of units below 0x80 to bytes, exactly 16 at a time. */
template <bool kLowFirst>
inline void FromUtf16Ascii(const unsigned char *&s, const unsigned char *srcEnd, unsigned char *&d,
                           unsigned char *destEnd)
{
    const V notAscii = Set16(kLowFirst ? 0xFF80 : 0x80FF);
    while (srcEnd - s >= 32 && destEnd - d >= 16) {
        const V a = Load(s);
        const V b = Load(s + 16);
        if (AnyBits(And(Or(a, b), notAscii))) {
            return;
        }
        Store(d, kLowFirst ? Narrow16(a, b) : Narrow16(Shr16<8>(a), Shr16<8>(b)));
        s += 32;
        d += 16;
    }
}

}  // namespace utf16_ascii128

#endif /* RTE_HAVE_SIMD128 */

#endif /* CLIENTRTE_KERNELS_UTF16ASCII128_H */
