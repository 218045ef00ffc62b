/* RTECrypto_Factory.hpp -- construction of digest and generator objects in
 * memory of a caller-supplied raw allocator. Private to the library. */
#ifndef RTECRYPTO_FACTORY_HPP
#define RTECRYPTO_FACTORY_HPP

#include <new>

#include "KORVAMem_IRawAllocator.hpp"

namespace rtecrypto {

/* Builds a T in a block of `allocator`, or returns null when the allocator
 * has none; the block goes back if T's constructor throws, and the exception
 * passes on. */
template <class T>
T *MakeIn(KORVAMem_IRawAllocator &allocator)
{
    void *block = allocator.Allocate(sizeof(T));
    if (block == nullptr) {
        return nullptr;
    }
    try {
        return new (block) T;
    } catch (...) {
        allocator.Deallocate(block);
        throw;
    }
}

}  // namespace rtecrypto

#endif /* RTECRYPTO_FACTORY_HPP */
