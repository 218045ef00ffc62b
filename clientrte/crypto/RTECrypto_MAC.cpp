/*
 * RTECrypto_MAC -- factory of the digest objects. Objects are built in
 * memory of a caller-supplied raw allocator and end through destroy, which
 * wipes the hashing state chosen by the object's tag before the memory goes
 * back; no destructor runs for them.
 */
#include "RTECrypto_MAC.hpp"

#include "KORVAMem_IRawAllocator.hpp"
#include "RTECrypto_Factory.hpp"
#include "RTECrypto_MD5.hpp"
#include "RTECrypto_SHA1.hpp"
#include "RTESec_Wipe.hpp"
#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(RTECrypto_MAC, "RTECrypto_MAC", "RTECrypto_MAC.cpp")

RTECrypto_MAC *RTECrypto_MAC::createInstance(Type type, KORVAMem_IRawAllocator &allocator)
{
    RTECrypto_MAC *object = nullptr;
    switch (type) {
        case MD5: object = rtecrypto::MakeIn<RTECrypto_MD5>(allocator); break;
        case SHA1: object = rtecrypto::MakeIn<RTECrypto_SHA1>(allocator); break;
    }
    if (object != nullptr) {
        object->m_Allocator = &allocator;
    }
    return object;
}

void RTECrypto_MAC::destroy(RTECrypto_MAC *object)
{
    if (object == nullptr) {
        return;
    }
    KORVAMem_IRawAllocator *const allocator = object->m_Allocator;
    const Type type = object->m_Type;
    if (type == MD5) {
        RTECrypto_MD5 *md5 = static_cast<RTECrypto_MD5 *>(object);
        rtesec::Wipe(&md5->m_Context, sizeof md5->m_Context);
    } else if (type == SHA1) {
        RTECrypto_SHA1 *sha1 = static_cast<RTECrypto_SHA1 *>(object);
        rtesec::Wipe(sha1->m_H, sizeof sha1->m_H);
        rtesec::Wipe(sha1->m_ByteCount, sizeof sha1->m_ByteCount);
        rtesec::Wipe(&sha1->m_Pending, sizeof sha1->m_Pending);
        rtesec::Wipe(sha1->m_Block, sizeof sha1->m_Block);
        rtesec::Wipe(&sha1->m_Finished, sizeof sha1->m_Finished);
    }
    if (allocator != nullptr) {
        allocator->Deallocate(object);
    }
}
