/*
 * Simd128.h -- the 128-bit primitive layer of the encoding kernels: one
 * register type simd128::V and the operations the kernels need (loads and
 * stores, full and partial; byte and 16-bit compares, shifts and masks;
 * byte lookups; interleaving; selects), over SSSE3 on x86-64 and Advanced
 * SIMD on little-endian AArch64. A lane mask is all ones or zero; lanes of
 * different widths are the same bytes in little-endian order. Table entries
 * of 0x80 give a zero byte in Lookup on both.
 */
#ifndef CLIENTRTE_KERNELS_SIMD128_H
#define CLIENTRTE_KERNELS_SIMD128_H

#include "RTE_SimdLevel.h"

#if defined(__x86_64__)
#include "Simd128_ssse3.h"
#define RTE_HAVE_SIMD128 1
#elif defined(RTE_SIMD_NEON)
#include "Simd128_neon.h"
#define RTE_HAVE_SIMD128 1
#endif

#if defined(RTE_HAVE_SIMD128)
namespace simd128 {

/* Widened, the lanes of the low (Lo) or high half of v: bytes to 16-bit
 * lanes (8), 16-bit to 32-bit lanes (16); the value in the low part of the
 * wider lane when kLow, in the high part otherwise. */
template <bool kLow>
RTE_K128_BASE V WidenLo8(V v)
{
    return kLow ? ZipLo8(v, Zero()) : ZipLo8(Zero(), v);
}
template <bool kLow>
RTE_K128_BASE V WidenHi8(V v)
{
    return kLow ? ZipHi8(v, Zero()) : ZipHi8(Zero(), v);
}
template <bool kLow>
RTE_K128_BASE V WidenLo16(V v)
{
    return kLow ? ZipLo16(v, Zero()) : ZipLo16(Zero(), v);
}
template <bool kLow>
RTE_K128_BASE V WidenHi16(V v)
{
    return kLow ? ZipHi16(v, Zero()) : ZipHi16(Zero(), v);
}

}  // namespace simd128
#endif

#endif /* CLIENTRTE_KERNELS_SIMD128_H */
