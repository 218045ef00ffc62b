/* veo900.h -- whether a process, known by its id, still exists. The handle
 * only records the id; nothing is kept open. */
#ifndef VEO900_H
#define VEO900_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ProcState: the answers of RTEProc_GetState; the same values as
 * RTESys_ProcessState::ProcState. */
typedef enum RTEProc_State {
    RTEProc_Indeterminate = 1, /* no usable id, or the probe failed otherwise */
    RTEProc_Alive = 2,         /* the process exists */
    RTEProc_Died = 3           /* no process with this id exists */
} ProcState;

/* RTEProc_Handle records a process id. */
typedef struct RTEProc_Handle {
    int32_t pid;
} RTEProc_Handle;

/* RTEProc_Open stores `pid` in `*handle`; it returns 1 always. */
int RTEProc_Open(int pid, RTEProc_Handle *handle);

/* RTEProc_Close does nothing; it returns 1 always. */
int RTEProc_Close(RTEProc_Handle handle);

/* RTEProc_GetState probes the handle's process with signal 0: Alive when it
 * exists, Died when no process has the id (ESRCH), Indeterminate for an id of
 * 1 or less and for any other error (such as EPERM, a process of another
 * user). */
ProcState RTEProc_GetState(RTEProc_Handle handle);

#ifdef __cplusplus
}
#endif
#endif /* VEO900_H */
