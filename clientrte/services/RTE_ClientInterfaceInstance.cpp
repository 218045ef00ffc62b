/*
 * RTE_ClientInterfaceInstance -- the interface object of a client program.
 * Library code reaches the runtime's services through RTE_IInterface::it;
 * in a client that is one static RTE_ClientInterfaceInstance, built in place
 * on first use and never destroyed, so it serves static destructors too.
 */
#include "RTE_ClientInterfaceInstance.hpp"

#include <new>

#include "RTE_Message.hpp"
#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(RTE_ClientInterfaceInstance, "RTE_ClientInterfaceInstance",
                       "RTE_ClientInterfaceInstance.cpp")

namespace {

/* Storage of the one object; no constructor runs at load, no destructor at exit. */
alignas(RTE_ClientInterfaceInstance) unsigned char g_instanceStorage[sizeof(
    RTE_ClientInterfaceInstance)];

}  // namespace

RTE_IInterface *RTE_IInterface::it = nullptr;

RTE_IInterface *RTE_IInterface::Initialize()
{
    if (it == nullptr) {
        it = ::new (static_cast<void *>(g_instanceStorage)) RTE_ClientInterfaceInstance;
    }
    return it;
}

RTE_IInterface::ProcAddress RTE_ClientInterfaceInstance::GetProcAddress(void *, const char *,
                                                                        char *, unsigned int)
{
    return nullptr;
}

void RTE_ClientInterfaceInstance::DiagMessage(const KORVAErr_MessageList &messages)
{
    RTE_Message(messages, RTE_MESSAGE_DIAGNOSTIC);
}

RTE_ClientInterfaceInstance::~RTE_ClientInterfaceInstance() {}
