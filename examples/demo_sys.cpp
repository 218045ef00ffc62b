// The sys area: a spinlock shared by two threads, compare-and-exchange,
// process state, memory protection, the microsecond clocks and the
// checkpoints.
#include <clientrte/clientrte.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <thread>

#include "demos.hpp"

namespace {

uint32_t g_lock = 0;
// A plain long, not an atomic: g_lock must be held for each increment, or the two threads could
// lose counts.
long g_total = 0;

void AddUnderLock(int times)
{
    for (int i = 0; i < times; ++i) {
        RTESys_Lock(&g_lock);
        ++g_total;
        RTESys_AsmUnlock(&g_lock);
    }
}

}  // namespace

bool DemoSys()
{
    bool ok = true;

    RTESys_InitMicroSecTimer();
    // The second thread and the calling one each add 100000, so they compete for the lock.
    std::thread other(AddUnderLock, 100000);
    AddUnderLock(100000);
    // The total is read without the lock, which is sound only once the other thread has ended.
    other.join();
    std::printf("two threads under one spinlock: %ld increments (want 200000), loop count %d\n",
                g_total, RTESys_GetLockLoopCount());
    ok = ok && g_total == 200000;

    // The low 32 bits equal the expected 5, but the whole value is 4294967301. A comparison of
    // only half the word would swap here, so the test demands that no swap happens.
    int64_t word = 5 + (int64_t{1} << 32), old = 0;
    const int swapped = RTESys_AtomicCmpxchgWithMembarInt8(&word, 5, 9, &old);
    std::printf("cmpxchg 64-bit, expected 5, found %" PRId64 ": swapped %d\n", old, swapped);
    ok = ok && swapped == 0;
    RTESys_MemoryBarrier();

    RTESys_ProcessState self(getpid());
    RTEProc_Handle init;
    RTEProc_Open(1, &init);
    std::printf("own process: state %d (2 alive); id 1: state %d (1 indeterminate)\n",
                static_cast<int>(self.State()), static_cast<int>(RTEProc_GetState(init)));
    // Only the state of the own process counts towards the result; that of id 1 is just printed.
    ok = ok && self.State() == RTESys_ProcessState::Alive;

    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void *p = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
        const int ro = RTESys_MemProtectReadOnly(p, page);
        const int rw = RTESys_MemProtectReadWrite(p, page);
        // One byte past a page start is not page-aligned, so this call must fail, while the two
        // before it must return 0.
        const int bad = RTESys_MemProtect(static_cast<char *>(p) + 1, page, 0);
        std::printf("page protection: read-only %d, read-write %d, misaligned %d (EINVAL)\n", ro,
                    rw, bad);
        ok = ok && ro == 0 && rw == 0 && bad != 0;
        munmap(p, page);
    }

    int32_t cpu = 0, stack = 0;
    // Both starting points are set before the matching checks read the cpu time and stack figures,
    // which are printed but not judged.
    vcinit();
    vsinit();
    vccheck(nullptr, &cpu);
    vscheck(&stack);
    std::printf("timer %" PRIu64 " us since start, wall clock %" PRIu64
                " us, cpu %d ms, stack %d bytes\n",
                RTESys_MicroSecTimer(), RTESys_MicroSecondTime(), cpu, stack);
    return ok;
}
