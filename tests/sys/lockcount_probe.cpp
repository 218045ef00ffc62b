// Started afresh by RTESys_Spinlock_test, so that the process-wide loop count
// has not been touched yet. Prints the loop count before any other call,
// after RTESys_SetLockLoopCount(500) and after RTESys_SetLockLoopCount(-1),
// then the processor count it ran with.
#include <cstdio>

#include "RTESys_NumberOfCPU.h"
#include "RTESys_Spinlock.h"

int main()
{
    const int initial = RTESys_GetLockLoopCount();
    RTESys_SetLockLoopCount(500);
    const int set500 = RTESys_GetLockLoopCount();
    RTESys_SetLockLoopCount(-1);
    const int setMinus1 = RTESys_GetLockLoopCount();
    std::printf("%d %d %d %u\n", initial, set500, setMinus1, RTESys_NumberOfCPU());
    return 0;
}
