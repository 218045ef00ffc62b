/*
 * RTE_ClientTraceTopics -- the client runtime's eight trace topics. They are
 * initialised as constants, in this order, before any code of the program
 * runs, exactly once and never destroyed (the topic classes have trivial
 * destructors, so nothing runs at exit): every static initialiser of the
 * client program can already test and switch them.
 */
#include "RTE_ClientTraceTopics.hpp"

#include "RTE_ModuleIdent.h"
#include "trace/KORVATrace_ConstInit.h"

CLIENTRTE_MODULE_IDENT(RTE_ClientTraceTopics, "RTE_ClientTraceTopics", "RTE_ClientTraceTopics.cpp")

KORVATRACE_CONSTINIT KORVATrace_Topic Memory_Trace("MEMORY", "Trace for memory management");
KORVATRACE_CONSTINIT KORVATrace_Topic Messages_Trace("MESSAGES", "Trace for generated messages");
KORVATRACE_CONSTINIT KORVATrace_Topic Runtime_Trace("RUNTIME", "Trace for runtime environment");
KORVATRACE_CONSTINIT KORVATrace_Topic Sync_Trace("SYNCHRONISATION",
                                                 "Trace for synchronisation mechanismen");
KORVATRACE_CONSTINIT KORVATrace_Topic IPC_Trace("IPC", "Trace for interprocess communication");
KORVATRACE_CONSTINIT KORVATrace_Topic CKC_Trace("CLIENTKERNELCOM",
                                                "Trace for client kernel communication");
KORVATRACE_CONSTINIT KORVATrace_Topic System_Trace("SYSTEM", "Trace for system access");
KORVATRACE_CONSTINIT KORVATrace_Topic Communication_Trace("COMMUNICATION",
                                                          "Trace for communication");
