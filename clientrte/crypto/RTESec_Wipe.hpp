/*
 * RTESec_Wipe.hpp -- overwriting secrets with zeros in a way the compiler
 * keeps (private to the crypto modules, not installed).
 */
#ifndef RTESEC_WIPE_HPP
#define RTESEC_WIPE_HPP

#include <cstddef>
#include <cstring>

namespace rtesec {

/* Sets `n` bytes at `p` to zero. The empty asm statement claims to read the
 * memory, so the stores cannot be dropped as dead even when the object is
 * never read again; a fixed `n` still lets the compiler inline the stores. */
inline void Wipe(void *p, std::size_t n)
{
    std::memset(p, 0, n);
    __asm__ __volatile__("" : : "r"(p) : "memory");
}

}  // namespace rtesec

#endif /* RTESEC_WIPE_HPP */
