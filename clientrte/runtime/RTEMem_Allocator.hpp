/* RTEMem_Allocator.hpp -- holder of the process-wide raw allocator. */
#ifndef RTEMEM_ALLOCATOR_HPP
#define RTEMEM_ALLOCATOR_HPP

#include "KORVAMem_IRawAllocator.hpp"

/* RTEMem_Allocator gives out the process-wide raw allocator. */
class RTEMem_Allocator {
public:
    /* Instance returns the process-wide allocator, the same object on every
     * call. It is backed by the heap, safe to use from any thread, and never
     * destroyed. */
    static KORVAMem_IRawAllocator &Instance();
};

#endif /* RTEMEM_ALLOCATOR_HPP */
