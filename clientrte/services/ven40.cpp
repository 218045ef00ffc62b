/*
 * ven40 -- the text of the current system error, and the abnormal end of
 * the process.
 */
#include "ven40.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(ven40, "ven40", "ven40.cpp")

namespace {

/* 42 blanks, the text and a newline: 65 characters. */
const char kAbortMessage[] =
    "                                          ABEND: sqlabort called\n";
static_assert(sizeof kAbortMessage - 1 == 65, "the abort message has 65 characters");

}  // namespace

const char *sqlerrs()
{
    if (errno == 0) {
        return "NO ERROR(0)";
    }
    const char *text = std::strerror(errno);
    return text != nullptr ? text : "ERRNO NOT IN sys_errlist[]";
}

void sqlabort()
{
    const pid_t self = getpid();
    /* One unbuffered write, so that the text is there whatever stdout is
     * redirected to; a failure cannot be reported any more. */
    const ssize_t written = write(1, kAbortMessage, sizeof kAbortMessage - 1);
    (void)written;
    /* raise delivers to the calling thread before it returns. */
    (void)raise(SIGFPE);
    (void)raise(SIGSEGV);
    (void)kill(self, SIGFPE);
    (void)sleep(1);
    (void)kill(self, SIGBUS);
    (void)kill(self, SIGTRAP);
    for (;;) {
        pause();
    }
}
