/* KORVAMem_IRawAllocator.hpp -- the runtime's raw memory allocator interface. */
#ifndef KORVAMEM_IRAWALLOCATOR_HPP
#define KORVAMEM_IRAWALLOCATOR_HPP

#include <cstddef>

/* KORVAMem_IRawAllocator hands out raw blocks of memory. The library's
 * factories and singletons take their memory only through it and give each
 * block back to the allocator that supplied it. An allocator shared between
 * threads protects itself; callers take no lock around it. */
class KORVAMem_IRawAllocator {
public:
    /* Allocate returns a block of at least `byteCount` bytes, aligned for any
     * object, or null when no memory is left. It never throws. */
    virtual void *Allocate(std::size_t byteCount) = 0;

    /* Deallocate gives back a block that Allocate of this allocator returned;
     * a null pointer is ignored. */
    virtual void Deallocate(void *block) = 0;

    virtual ~KORVAMem_IRawAllocator() = default;
};

#endif /* KORVAMEM_IRAWALLOCATOR_HPP */
