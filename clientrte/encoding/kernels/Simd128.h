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

#endif /* CLIENTRTE_KERNELS_SIMD128_H */
