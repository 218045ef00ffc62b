/* RTE_ClientTraceTopics.hpp -- the client runtime's eight trace topics. */
#ifndef RTE_CLIENTTRACETOPICS_HPP
#define RTE_CLIENTTRACETOPICS_HPP

#include "KORVATrace_Topic.hpp"

/* One trace topic per area of the client runtime, ready before any code of
 * the program runs: level 0, the null printer. A switch text selects them by
 * their topic names (in parentheses), which differ from the object names for
 * Sync_Trace and CKC_Trace. No group of them is predefined; a program that
 * switches several at once builds its own null-terminated array. */
extern KORVATrace_Topic Memory_Trace;        /* "MEMORY" */
extern KORVATrace_Topic Messages_Trace;      /* "MESSAGES" */
extern KORVATrace_Topic Runtime_Trace;       /* "RUNTIME" */
extern KORVATrace_Topic Sync_Trace;          /* "SYNCHRONISATION" */
extern KORVATrace_Topic IPC_Trace;           /* "IPC" */
extern KORVATrace_Topic CKC_Trace;           /* "CLIENTKERNELCOM" */
extern KORVATrace_Topic System_Trace;        /* "SYSTEM" */
extern KORVATrace_Topic Communication_Trace; /* "COMMUNICATION" */

#endif /* RTE_CLIENTTRACETOPICS_HPP */
