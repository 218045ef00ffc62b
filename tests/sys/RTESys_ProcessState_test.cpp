// Process state through the class and through the veo900 handle functions:
// ids that are never probed, the own process, a reaped child, and a process
// of another user, where the two interfaces answer differently.
#include "RTESys_ProcessState.hpp"
#include "veo900.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

ProcState HandleState(int pid)
{
    RTEProc_Handle handle = {-99};
    EXPECT_EQ(RTEProc_Open(pid, &handle), 1);
    EXPECT_EQ(handle.pid, pid);
    const ProcState state = RTEProc_GetState(handle);
    EXPECT_EQ(RTEProc_Close(handle), 1);
    return state;
}

TEST(RTESysProcessState, ValuesAndLayout)
{
    EXPECT_EQ(RTESys_ProcessState::Indeterminate, 1);
    EXPECT_EQ(RTESys_ProcessState::Alive, 2);
    EXPECT_EQ(RTESys_ProcessState::Died, 3);
    EXPECT_EQ(RTEProc_Indeterminate, 1);
    EXPECT_EQ(RTEProc_Alive, 2);
    EXPECT_EQ(RTEProc_Died, 3);
    EXPECT_EQ(sizeof(RTEProc_Handle), 4u);
}

// 0 and negative ids address process groups, 1 is the first process: neither
// interface probes them (kill(-1, 0) would succeed for a root caller).
TEST(RTESysProcessState, IdsOfOneOrLessAreIndeterminate)
{
    for (int pid : {0, 1, -1, -5}) {
        SCOPED_TRACE(pid);
        RTESys_ProcessState state(pid);
        EXPECT_EQ(state.State(), RTESys_ProcessState::Indeterminate);
        EXPECT_EQ(HandleState(pid), RTEProc_Indeterminate);
    }
}

TEST(RTESysProcessState, OwnProcessIsAliveUntilClosed)
{
    RTESys_ProcessState state(getpid());
    EXPECT_EQ(state.State(), RTESys_ProcessState::Alive);
    EXPECT_EQ(HandleState(getpid()), RTEProc_Alive);
    state.Close();
    EXPECT_EQ(state.State(), RTESys_ProcessState::Indeterminate);
    state.Open(getpid());
    EXPECT_EQ(state.State(), RTESys_ProcessState::Alive);
}

TEST(RTESysProcessState, ReapedChildHasDied)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    RTESys_ProcessState state(0);
    state.Open(child);
    EXPECT_EQ(state.State(), RTESys_ProcessState::Died);
    EXPECT_EQ(HandleState(child), RTEProc_Died);
}

// A child that drops to an unprivileged user probes its root-owned parent:
// kill fails with EPERM. The child reports both answers in its exit status.
TEST(RTESysProcessState, OtherUsersProcess)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to become another user";
    }
    const pid_t parent = getpid();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(100);
        }
        RTESys_ProcessState state(parent);
        RTEProc_Handle handle;
        RTEProc_Open(parent, &handle);
        _exit(state.State() * 10 + RTEProc_GetState(handle));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 100) << "could not become another user";
    EXPECT_EQ(WEXITSTATUS(status) / 10, RTESys_ProcessState::Alive);
    EXPECT_EQ(WEXITSTATUS(status) % 10, RTEProc_Indeterminate);
}

}  // namespace
