/*
 * KernelSupport.h -- small helpers that kernels of several instruction sets
 * and modules share: whether source and target lie apart (a kernel's last
 * block may end at the end, overlapping what it did before, only then), and
 * a copy of a few bytes. Private to the encoding kernels.
 */
#ifndef CLIENTRTE_KERNELS_KERNELSUPPORT_H
#define CLIENTRTE_KERNELS_KERNELSUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kernel_support {

/* The target bytes [d, d + dBytes) and the source bytes [s, s + sBytes) do
 * not overlap. */
inline bool Apart(const void *d, std::size_t dBytes, const void *s, std::size_t sBytes)
{
    const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(d);
    const std::uintptr_t b = reinterpret_cast<std::uintptr_t>(s);
    return a + dBytes <= b || b + sBytes <= a;
}

/* Copies k (below 16) bytes in two overlapping pieces, both read before
 * either is written. */
inline void CopyFew(unsigned char *d, const unsigned char *s, std::size_t k)
{
    if (k >= 8) {
        std::uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + k - 8, 8);
        std::memcpy(d, &a, 8);
        std::memcpy(d + k - 8, &b, 8);
    } else if (k >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, s, 4);
        std::memcpy(&b, s + k - 4, 4);
        std::memcpy(d, &a, 4);
        std::memcpy(d + k - 4, &b, 4);
    } else if (k >= 2) {
        std::uint16_t a, b;
        std::memcpy(&a, s, 2);
        std::memcpy(&b, s + k - 2, 2);
        std::memcpy(d, &a, 2);
        std::memcpy(d + k - 2, &b, 2);
    } else if (k == 1) {
        *d = *s;
    }
}

/* Copies k (below 32) bytes: 16 and the rest, or CopyFew. */
inline void CopyBelow32(unsigned char *d, const unsigned char *s, std::size_t k)
{
    if (k >= 16) {
        std::memcpy(d, s, 16);
        CopyFew(d + 16, s + 16, k - 16);
    } else {
        CopyFew(d, s, k);
    }
}

}  // namespace kernel_support

#endif /* CLIENTRTE_KERNELS_KERNELSUPPORT_H */
