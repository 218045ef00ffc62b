// The spinlock under real contention (more threads than processors), the
// statistic test-and-lock, and the loop count on a multiprocessor and on a
// process bound to one processor.
#include "RTESys_AsmAtomic.h"
#include "RTESys_NumberOfCPU.h"
#include "RTESys_Spinlock.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sys/RTESys_Testing.h"

namespace {

// More threads than processors, at least 4, so that holders get preempted.
int ContendingThreads()
{
    const int cpus = static_cast<int>(std::thread::hardware_concurrency());
    return cpus + 1 > 4 ? cpus + 1 : 4;
}

// Whether the emulator runs the tests (a few rounds suffice there).
bool Emulated() { return CLIENTRTE_EMULATOR[0] != '\0'; }

// The counters a critical section changes with plain, non-atomic accesses; a
// second holder inside shows in `inside`, a lost update in the totals.
struct Shared {
    uint32_t lock = 0;
    int inside = 0;
    int overlaps = 0;
    long count = 0;
    long shadow = 0;
};

void CriticalSection(Shared &s)
{
    if (s.inside++ != 0) {
        ++s.overlaps;
    }
    const long c = s.count;
    s.shadow += 2;
    s.count = c + 1;
    --s.inside;
}

template <typename Acquire>
void RunContended(Acquire acquire, long rounds)
{
    Shared s;
    const int n = ContendingThreads();
    std::vector<std::thread> threads;
    for (int t = 0; t < n; ++t) {
        threads.emplace_back([&] {
            for (long i = 0; i < rounds; ++i) {
                acquire(&s.lock);
                CriticalSection(s);
                RTESys_AsmUnlock(&s.lock);
            }
        });
    }
    for (auto &t : threads) {
        t.join();
    }
    EXPECT_EQ(s.overlaps, 0);
    EXPECT_EQ(s.count, n * rounds);
    EXPECT_EQ(s.shadow, 2 * n * rounds);
    EXPECT_EQ(s.lock, 0u);
}

long Rounds() { return Emulated() ? 2000 : 20000; }

TEST(RTESysLock, ExcludesUnderContention) { RunContended(RTESys_Lock, Rounds()); }

TEST(RTESysLock, ExcludesWithoutSpinning)
{
    RTESys_SetLockLoopCount(0);
    RunContended(RTESys_Lock, Rounds());
    RTESys_SetLockLoopCount(30000);
}

TEST(RTESysAsmTestAndLock, LoopExcludesUnderContention)
{
    RunContended(
        [](uint32_t *lock) {
            while (RTESys_AsmTestAndLock(lock) != 0) {
                std::this_thread::yield();
            }
        },
        Rounds());
}

TEST(RTESysTestAndLockWithStatistic, CountsCollisionsAndAcquisitions)
{
    uint32_t lock = 0;
    int64_t collisions = 0, acquisitions = 0;
    EXPECT_EQ(RTESys_TestAndLockWithStatistic(&lock, &collisions, &acquisitions), 0);
    EXPECT_EQ(lock, 1u);
    EXPECT_EQ(collisions, 0);
    EXPECT_EQ(acquisitions, 1);
    EXPECT_EQ(RTESys_TestAndLockWithStatistic(&lock, &collisions, &acquisitions), 1);
    EXPECT_EQ(lock, 1u);
    EXPECT_EQ(collisions, 1);
    EXPECT_EQ(acquisitions, 1);
    RTESys_AsmUnlock(&lock);

    // Under contention every failed attempt is one collision, every success
    // one acquisition, and the acquisitions count under the lock is exact.
    Shared s;
    const int n = ContendingThreads();
    const long rounds = Rounds() / 4;
    std::vector<long> failures(static_cast<size_t>(n), 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < n; ++t) {
        threads.emplace_back([&, t] {
            for (long i = 0; i < rounds; ++i) {
                while (RTESys_TestAndLockWithStatistic(&s.lock, &collisions, &acquisitions)) {
                    ++failures[static_cast<size_t>(t)];
                    std::this_thread::yield();
                }
                CriticalSection(s);
                RTESys_AsmUnlock(&s.lock);
            }
        });
    }
    long failed = 0;
    for (int t = 0; t < n; ++t) {
        threads[static_cast<size_t>(t)].join();
        failed += failures[static_cast<size_t>(t)];
    }
    EXPECT_EQ(s.overlaps, 0);
    EXPECT_EQ(s.count, n * rounds);
    EXPECT_EQ(acquisitions, 1 + n * rounds);
    EXPECT_EQ(collisions, 1 + failed);
}

// Gives the lock back from inside the first yield of the waiting thread.
void UnlockOnYield(void *lock)
{
    RTESys_AsmUnlock(static_cast<uint32_t *>(lock));
    RTESys_TestingSetYieldHook(nullptr, nullptr);
}

TEST(RTESysLock, NegativeLoopCountYieldsAfterOneAttempt)
{
    uint32_t lock = 0;
    ASSERT_EQ(RTESys_AsmTestAndLock(&lock), 0u);
    RTESys_SetLockLoopCount(-1);
    EXPECT_EQ(RTESys_GetLockLoopCount(), RTESys_NumberOfCPU() > 1 ? -1 : 0);
    const long yields = RTESys_TestingYieldCount();
    RTESys_TestingSetYieldHook(UnlockOnYield, &lock);
    RTESys_Lock(&lock);
    EXPECT_EQ(RTESys_TestingYieldCount() - yields, 1);
    EXPECT_EQ(lock, 1u);
    RTESys_AsmUnlock(&lock);
    RTESys_SetLockLoopCount(30000);
}

TEST(RTESysLock, FreeLockTakesNoYield)
{
    uint32_t lock = 0;
    const long yields = RTESys_TestingYieldCount();
    RTESys_Lock(&lock);
    EXPECT_EQ(lock, 1u);
    EXPECT_EQ(RTESys_TestingYieldCount(), yields);
    RTESys_AsmUnlock(&lock);
}

// The loop count follows the processor count at every set: bound to one
// processor the thread's setting is 0, unbound again it is kept.
TEST(RTESysSetLockLoopCount, AsksForTheProcessorsEachTime)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    if (CPU_COUNT(&all) < 2) {
        GTEST_SKIP() << "one processor only";
    }
    int first = 0;
    while (!CPU_ISSET(first, &all)) {
        ++first;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(RTESys_NumberOfCPU(), 1u);
    RTESys_SetLockLoopCount(500);
    EXPECT_EQ(RTESys_GetLockLoopCount(), 0);
    ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
    RTESys_SetLockLoopCount(500);
    EXPECT_EQ(RTESys_GetLockLoopCount(), 500);
    RTESys_SetLockLoopCount(30000);
}

// Runs the probe in a new process, bound to one processor when asked, and
// returns what it printed.
std::string RunProbe(bool oneProcessor)
{
    int out[2];
    if (pipe(out) != 0) {
        return "pipe failed";
    }
    std::vector<std::string> words;
    std::istringstream emulator(CLIENTRTE_EMULATOR);
    for (std::string w; emulator >> w;) {
        words.push_back(w);
    }
    words.push_back(CLIENTRTE_LOCKCOUNT_PROBE);
    std::vector<char *> argv;
    for (auto &w : words) {
        argv.push_back(&w[0]);
    }
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        if (oneProcessor) {
            cpu_set_t all, one;
            sched_getaffinity(0, sizeof all, &all);
            int first = 0;
            while (!CPU_ISSET(first, &all)) {
                ++first;
            }
            CPU_ZERO(&one);
            CPU_SET(first, &one);
            if (sched_setaffinity(0, sizeof one, &one) != 0) {
                _exit(126);
            }
        }
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
        text.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "probe failed with status " + std::to_string(status);
    }
    return text;
}

TEST(RTESysGetLockLoopCount, FreshProcessOnMultiprocessor)
{
    if (RTESys_NumberOfCPU() < 2) {
        GTEST_SKIP() << "one processor only";
    }
    EXPECT_EQ(RunProbe(false), "30000 500 -1 " + std::to_string(RTESys_NumberOfCPU()) + "\n");
}

TEST(RTESysGetLockLoopCount, FreshProcessOnOneProcessor) { EXPECT_EQ(RunProbe(true), "0 0 0 1\n"); }

}  // namespace
