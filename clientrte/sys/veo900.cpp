/*
 * veo900 -- process liveness through a handle that only records the id. Any
 * probe failure other than "no such process" is Indeterminate here.
 */
#include "veo900.h"

#include <cerrno>

#include <signal.h>

#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(veo900, "veo900", "veo900.cpp")

int RTEProc_Open(int pid, RTEProc_Handle *handle)
{
    handle->pid = pid;
    return 1;
}

int RTEProc_Close(RTEProc_Handle) { return 1; }

ProcState RTEProc_GetState(RTEProc_Handle handle)
{
    /* kill with 0 or a negative id addresses process groups; 1 is init. */
    if (handle.pid <= 1) {
        return RTEProc_Indeterminate;
    }
    if (kill(handle.pid, 0) == 0) {
        return RTEProc_Alive;
    }
    return errno == ESRCH ? RTEProc_Died : RTEProc_Indeterminate;
}
