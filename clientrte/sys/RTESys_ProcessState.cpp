/*
 * RTESys_ProcessState -- whether a process still exists, probed with kill and
 * signal 0, which sends nothing. A process that exists but may not be
 * signalled by the caller (EPERM) counts as alive.
 */
#include "RTESys_ProcessState.hpp"

#include <cerrno>

#include <signal.h>

#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(RTESys_ProcessState, "RTESys_ProcessState", "RTESys_ProcessState.cpp")

RTESys_ProcessState::RTESys_ProcessState(int pid) : pid(pid), defaultState(Indeterminate) {}

RTESys_ProcessState::~RTESys_ProcessState() { pid = 0; }

void RTESys_ProcessState::Open(int pid) { this->pid = pid; }

void RTESys_ProcessState::Close() { pid = 0; }

RTESys_ProcessState::ProcState RTESys_ProcessState::State()
{
    /* 0, negative ids and the system's first process are never probed:
     * kill would address a process group or every process. */
    if (pid <= 1) {
        return defaultState;
    }
    if (kill(pid, 0) == 0) {
        return Alive;
    }
    return errno == ESRCH ? Died : Alive;
}
