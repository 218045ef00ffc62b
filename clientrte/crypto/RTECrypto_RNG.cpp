/*
 * RTECrypto_RNG -- factory of the random generators. Generators are built in
 * memory of a caller-supplied raw allocator and end through destroy, which
 * runs the destructor chosen by the object's tag before the memory goes back.
 */
#include "RTECrypto_RNG.hpp"

#include "KORVAMem_IRawAllocator.hpp"
#include "RTECrypto_Factory.hpp"
#include "RTECrypto_SHA1PRNG.hpp"
#include "RTECrypto_SysRNG.hpp"
#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(RTECrypto_RNG, "RTECrypto_RNG", "RTECrypto_RNG.cpp")

RTECrypto_RNG *RTECrypto_RNG::createInstance(Type type, KORVAMem_IRawAllocator &allocator)
{
    RTECrypto_RNG *object = nullptr;
    switch (type) {
        case SysRNG: object = rtecrypto::MakeIn<RTECrypto_SysRNG>(allocator); break;
        case SHA1PRNG: object = rtecrypto::MakeIn<RTECrypto_SHA1PRNG>(allocator); break;
    }
    if (object != nullptr) {
        object->m_Allocator = &allocator;
    }
    return object;
}

void RTECrypto_RNG::destroy(RTECrypto_RNG *object)
{
    if (object == nullptr) {
        return;
    }
    KORVAMem_IRawAllocator *const allocator = object->m_Allocator;
    const Type type = object->m_Type;
    if (type == SysRNG) {
        static_cast<RTECrypto_SysRNG *>(object)->RTECrypto_SysRNG::~RTECrypto_SysRNG();
    } else if (type == SHA1PRNG) {
        static_cast<RTECrypto_SHA1PRNG *>(object)->RTECrypto_SHA1PRNG::~RTECrypto_SHA1PRNG();
    }
    if (allocator != nullptr) {
        allocator->Deallocate(object);
    }
}
