/*
 * RTESys_Spinlock -- the spin policy over the test-and-lock primitive: a
 * bounded run of attempts back to back, then yielding between attempts
 * without limit. On a machine with one processor spinning only delays the
 * holder, so the loop count is 0 there.
 */
#include "RTESys_Spinlock.h"

#include "RTESys_AsmAtomic.h"
#include "RTESys_AtomicModify.h"
#include "RTESys_NumberOfCPU.h"
#include "RTESys_PlatformCalls.h"
#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(RTESys_Spinlock, "RTESys_Spinlock", "RTESys_Spinlock.cpp")

namespace {

/* Process-wide settings, read and written by any thread without a lock:
 * concurrent first calls may both ask for the processor count and write the
 * same values. Each access is a single relaxed load or store of the aligned
 * word (a plain move on every processor), which keeps that benign race
 * within the language's rules. */
int32_t LockLoopCount = 30000;
int32_t cpuCountKnown = 0;

int32_t Load(const int32_t &v) { return __atomic_load_n(&v, __ATOMIC_RELAXED); }
void Store(int32_t &v, int32_t value) { __atomic_store_n(&v, value, __ATOMIC_RELAXED); }

/* Asks for the processor count once; with at most one processor there is no
 * spinning. */
void LearnCpuCount()
{
    if (Load(cpuCountKnown) == 0) {
        const unsigned int cpus = RTESys_NumberOfCPU();
        Store(cpuCountKnown, 1);
        if (cpus <= 1) {
            Store(LockLoopCount, 0);
        }
    }
}

}  // namespace

void RTESys_Lock(uint32_t *lock)
{
    if (RTESys_AsmTestAndLock(lock) == 0) {
        return;
    }
    LearnCpuCount();
    for (int32_t loop = Load(LockLoopCount); loop > 0; --loop) {
        if (RTESys_AsmTestAndLock(lock) == 0) {
            return;
        }
    }
    do {
        yield();
    } while (RTESys_AsmTestAndLock(lock) != 0);
}

int RTESys_TestAndLockWithStatistic(uint32_t *lock, int64_t *collisions, int64_t *acquisitions)
{
    if (RTESys_AsmTestAndLock(lock) != 0) {
        RTESys_AtomicModifyInt8(collisions, 1);
        return 1;
    }
    ++*acquisitions;
    return 0;
}

void RTESys_SetLockLoopCount(int32_t count)
{
    Store(LockLoopCount, RTESys_NumberOfCPU() > 1 ? count : 0);
}

int32_t RTESys_GetLockLoopCount(void)
{
    LearnCpuCount();
    return Load(LockLoopCount);
}
