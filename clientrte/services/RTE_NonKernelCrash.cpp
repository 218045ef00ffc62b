/*
 * RTE_NonKernelCrash -- the crash entry of programs that are not the
 * database kernel: print the reasons, then end the process abnormally.
 */
#include "RTE_NonKernelCrash.hpp"

#include "RTE_Message.hpp"
#include "RTE_ModuleIdent.h"
#include "ven40.h"

CLIENTRTE_MODULE_IDENT(RTE_NonKernelCrash, "RTE_NonKernelCrash", "RTE_NonKernelCrash.cpp")

void RTE_Crash(const KORVAErr_MessageList &messages)
{
    RTE_Message(messages, RTE_MESSAGE_CRASH);
    sqlabort();
}
