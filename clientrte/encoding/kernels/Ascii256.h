/*
 * Ascii256.h -- the ASCII run copy of the 8-bit routines (contract in
 * Ascii128.h) over the 256-bit primitives of Simd256_avx2.h: the loop of
 * AsciiBlocks.h, 32 bytes a register, and what is left to the 128-bit
 * kernel. x86-64 only; called only where the processor has AVX2.
 */
#ifndef CLIENTRTE_KERNELS_ASCII256_H
#define CLIENTRTE_KERNELS_ASCII256_H

#include <cstddef>
#include <cstdint>

#include "Ascii128.h"
#include "KernelSupport.h"

#if defined(__x86_64__)

#include "Simd256_avx2.h"

namespace ascii256 {

using namespace simd256;

constexpr std::size_t kBytes = 32;
#define RTE_KB RTE_K256
RTE_KB void CopyRest(unsigned char *d, const unsigned char *s, std::size_t k)
{
    kernel_support::CopyBelow32(d, s, k);
}
#include "AsciiBlocks.h"
#undef RTE_KB

RTE_K256_FN inline std::size_t AsciiRun(unsigned char *d, const unsigned char *s, std::size_t m)
{
    bool ended;
    const std::size_t i = RunBlocks(d, s, m, ended);
    if (ended) {
        return i;
    }
    if (m - i >= 16 || m < 16) {
        return i + ascii128::AsciiRun(d + i, s + i, m - i);
    }
    if (i == m || !kernel_support::Apart(d, m, s, m)) {
        return i;
    }
    return ascii128::LastBlock(d, s, i, m);
}

}  // namespace ascii256

#endif /* __x86_64__ */

#endif /* CLIENTRTE_KERNELS_ASCII256_H */
