/*
 * ven40 -- the text of the current system error, and the abnormal end of
 * the process.
 */
#include "ven40.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(ven40, "ven40", "ven40.cpp")

namespace {

/* 42 blanks, the text and a newline: 65 characters. */
const char kAbortMessage[] = "                                          ABEND: sqlabort called\n";
static_assert(sizeof kAbortMessage - 1 == 65, "the abort message has 65 characters");

/* Unblocks `sig` in the calling thread. A program may have blocked it there,
 * or in every thread to take signals with sigwait; a blocked signal would stay
 * pending and the process would live on. */
void Unblock(int sig)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    (void)pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

/* Raises `sig` in the calling thread with the signal unblocked there. */
void RaiseUnblocked(int sig)
{
    Unblock(sig);
    (void)raise(sig);
}

/* Sends `sig` to the process with the signal unblocked in the calling thread,
 * so that this thread is one that can take it. */
void SendUnblocked(pid_t self, int sig)
{
    Unblock(sig);
    (void)kill(self, sig);
}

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
    /* Each signal is unblocked just before it is raised or sent, and only
     * then: a handler of the program that returns sees the steps in order,
     * and the first signal with its default action ends the process. raise
     * delivers to the calling thread before it returns. */
    RaiseUnblocked(SIGFPE);
    RaiseUnblocked(SIGSEGV);
    SendUnblocked(self, SIGFPE);
    (void)sleep(1);
    SendUnblocked(self, SIGBUS);
    SendUnblocked(self, SIGTRAP);
    for (;;) {
        pause();
    }
}
