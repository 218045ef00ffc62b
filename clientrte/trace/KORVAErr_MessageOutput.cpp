/*
 * KORVAErr_MessageOutput -- the last stage of message printing: one line on
 * standard output, or the message handed whole to a hook the program
 * installed.
 */
#include "KORVAErr_MessageOutput.h"

#include <cstdio>

#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(KORVAErr_MessageOutput, "KORVAErr_MessageOutput", "KORVAErr_MessageOutput.cpp")

namespace {

KORVAErr_MessageOutputCall messageOutputCall = nullptr;

/* Type labels by message type; every other type prints as type 0. */
const char *const kTypeLabels[] = {"ERR", "ERR", "WNG", "   "};

}  // namespace

KORVAErr_MessageOutputCall KORVAErr_SetMessageOutputCall(KORVAErr_MessageOutputCall call)
{
    const KORVAErr_MessageOutputCall previous = messageOutputCall;
    messageOutputCall = call;
    return previous;
}

KORVAErr_MessageOutputCall KORVAErr_GetMessageOutputCall(void) { return messageOutputCall; }

void KORVAErr_MessageOutput(int context, int number, int type, const char *label,
                            const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const KORVAErr_MessageOutputCall call = messageOutputCall;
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
