/* RTESys_ProcessState.hpp -- whether a process, known by its id, still
 * exists. The object only records the id; nothing is kept open, and each
 * State() probes afresh. An object is not synchronised. */
#ifndef RTESYS_PROCESSSTATE_HPP
#define RTESYS_PROCESSSTATE_HPP

#include <stdint.h>

class RTESys_ProcessState {
public:
    enum ProcState : int32_t {
        Indeterminate = 1, /* no usable id, or the probe failed otherwise */
        Alive = 2,         /* the process exists */
        Died = 3           /* no process with this id exists */
    };

    /* Records `pid`; the answer for an id of 1 or less is Indeterminate. */
    explicit RTESys_ProcessState(int pid);
    /* Forgets the id (pid becomes 0). */
    virtual ~RTESys_ProcessState();

    /* Open records `pid`; Close sets it to 0. */
    void Open(int pid);
    void Close();

    /* State probes the process with signal 0: Alive when it exists, also when
     * the probe fails for a reason other than ESRCH (such as EPERM, a process
     * of another user); Died when no process has the id. For an id of 1 or
     * less it answers the default state (Indeterminate) without probing. */
    ProcState State();

private:
    int32_t pid;
    ProcState defaultState;
};

#endif /* RTESYS_PROCESSSTATE_HPP */
