/*
 * Short256.h -- the short-text kernels of ShortBlocks.h (contract in
 * Short128.h) over the 256-bit primitives of Simd256_avx2.h: one to eight
 * registers of 32 bytes without a loop. What is shorter than a register
 * goes to the 128-bit ones. x86-64 only; called only where the processor
 * has AVX2.
 */
#ifndef CLIENTRTE_KERNELS_SHORT256_H
#define CLIENTRTE_KERNELS_SHORT256_H

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)

#include "Simd256_avx2.h"

namespace short256 {

using namespace simd256;

constexpr std::size_t kBytes = 32;
#define RTE_KB RTE_K256
RTE_KB void StoreLowHalf(void *p, V v) { StoreLow16(p, v); }
RTE_KB V SwapUnits(V v) { return Swap16Shuffle(v); }
RTE_KB void StoreHighHalf(void *p, V v) { StoreHigh16(p, v); }
template <bool kLow>
RTE_KB V LoadWidened(const void *p)
{
    return LoadWidened8<kLow>(p);
}
/* Two loads of 16 bytes: vpmovzxbw widens straight from memory, where
 * widening the halves of one register costs a shuffle more. */
template <bool kLow>
RTE_KB void LoadWidenedPair(const void *p, V &lo, V &hi)
{
    lo = LoadWidened8<kLow>(p);
    hi = LoadWidened8<kLow>(static_cast<const unsigned char *>(p) + 16);
}
#include "ShortBlocks.h"
#undef RTE_KB

}  // namespace short256

#endif /* __x86_64__ */

#endif /* CLIENTRTE_KERNELS_SHORT256_H */
