/*
 * KORVAErr_MessageOutput -- the last stage of message printing: one line on
 * standard output, or the message handed whole to a hook the program
 * installed.
 */
#include "KORVAErr_MessageOutput.h"

#include <cstdio>

#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(KORVAErr_MessageOutput, "KORVAErr_MessageOutput",
                       "KORVAErr_MessageOutput.cpp")

namespace {

/* The installed hook, or null. Any thread may install one while others
 * print: it is read and written with relaxed atomic accesses, plain pointer
 * loads and stores on the supported processors, so that a message goes to
 * either the old or the new hook. */
KORVAErr_MessageOutputCall messageOutputCall = nullptr;

KORVAErr_MessageOutputCall LoadHook()
{
    return __atomic_load_n(&messageOutputCall, __ATOMIC_RELAXED);
}

/* Type labels by message type; every other type prints as type 0. */
const char *const kTypeLabels[] = {"ERR", "ERR", "WNG", "   "};

}  // namespace

KORVAErr_MessageOutputCall KORVAErr_SetMessageOutputCall(KORVAErr_MessageOutputCall call)
{
    /* One exchange, so that of two threads installing hooks at once each
     * gets the hook it replaced. */
    return __atomic_exchange_n(&messageOutputCall, call, __ATOMIC_RELAXED);
}

KORVAErr_MessageOutputCall KORVAErr_GetMessageOutputCall(void) { return LoadHook(); }

void KORVAErr_MessageOutput(int context, int number, int type, const char *label,
                            const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const KORVAErr_MessageOutputCall call = LoadHook();
    if (call != nullptr) {
        call(context, number, type, label, format, args);
    } else {
        const char *typeLabel = type >= 0 && type <= 3 ? kTypeLabels[type] : kTypeLabels[0];
        std::printf("%3s %-6d %-8s ", typeLabel, number, label != nullptr ? label : "");
        if (format != nullptr) {
            std::vprintf(format, args);
        }
        std::printf("\n");
    }
    va_end(args);
}
