/*
 * RTESys_SecurityAttributes -- the default permission words of the process,
 * one object made on first use from the runtime's raw allocator. A failure
 * here cannot be survived: it goes to RTE_Crash.
 */
#include "RTESys_SecurityAttributes.hpp"

#include <new>

#include "RTEMem_Allocator.hpp"
#include "RTE_ModuleIdent.h"
#include "RTE_NonKernelCrash.hpp"

// Serves the process's file-mode words through Instance, whose first call allocates the object,
// constructs it in place and has Initialize fill in the words. Later calls find m_Instance set and
// skip straight to the return, so the words are written once and then only handed out by
// reference.
CLIENTRTE_MODULE_IDENT(RTESys_SecurityAttributes, "RTESys_SecurityAttributes",
                       "RTESys_SecurityAttributes.cpp")

namespace {

const char kComponent[] = "RTE";
const char kSourceFile[] = "RTESys_SecurityAttributes.cpp";
const unsigned int kNoMoreMemory = 20007;
const unsigned int kInitializationFailed = 20148;

}  // namespace

// Null means not yet built; nothing here sets it back, not even Release.
RTESys_SecurityAttributes *RTESys_SecurityAttributes::m_Instance = nullptr;

RTESys_SecurityAttributes &RTESys_SecurityAttributes::Instance()
{
    KORVAErr_MessageList errList;
    if (m_Instance == nullptr) {
        void *block = RTEMem_Allocator::Instance().Allocate(sizeof(RTESys_SecurityAttributes));
        if (block == nullptr) {
            // RTE_Crash ends in sqlabort, which never returns, so the placement new below is not
            // reached with a null block.
            RTE_Crash(KORVAErr_MessageList(
                kComponent, kSourceFile, __LINE__, KORVAErr_MessageList::Error, kNoMoreMemory,
                "No more memory for %s instance available", 1, "RTESys_SecurityAttributes"));
        }
        m_Instance = ::new (block) RTESys_SecurityAttributes();
        if (!m_Instance->Initialize(errList)) {
            KORVAErr_MessageList crash(kComponent, kSourceFile, __LINE__,
                                       KORVAErr_MessageList::Error, kInitializationFailed,
                                       "Initialization of security attributes failed", 0);
            crash.Join(errList);
            errList = crash;
            RTE_Crash(errList);
        }
    }
    return *m_Instance;
}

bool RTESys_SecurityAttributes::Initialize(KORVAErr_MessageList &)
{
    m_WorldReadWrite = 0666;
    m_NoAccessFirst = 0;
    m_NoAccessSecond = 0;
    m_GroupReadWrite = 0660;
    // Octal 0622 is 6 for the owner (read and write) and 2 for group and others (write only).
    m_OwnerReadWorldWrite = 0622;
    m_OwnerReadWrite = 0600;
    return true;
}

// Frees nothing, so references obtained from Instance stay valid after this call.
void RTESys_SecurityAttributes::Release() {}
