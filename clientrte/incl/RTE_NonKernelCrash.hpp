/* RTE_NonKernelCrash.hpp -- the crash entry of programs that are not the
 * database kernel. */
#ifndef RTE_NONKERNELCRASH_HPP
#define RTE_NONKERNELCRASH_HPP

#include "KORVAErr_MessageList.hpp"

/* RTE_Crash prints `messages` with RTE_Message and the crash selector 8,
 * then ends the process with sqlabort. It never returns. */
extern "C" [[noreturn]] void RTE_Crash(const KORVAErr_MessageList &messages);

#endif /* RTE_NONKERNELCRASH_HPP */
