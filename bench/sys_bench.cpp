// Spinlock cost: an uncontended lock and unlock pair, and a counter
// incremented under the lock by 2, 4 and 8 threads, each beside std::mutex
// and pthread_spin_lock.
#include <benchmark/benchmark.h>

#include <pthread.h>

#include <cstdint>
#include <mutex>

#include "RTESys_AsmAtomic.h"
#include "RTESys_Spinlock.h"

namespace {

// Each lock and the counter sit on cache lines of their own, the same for
// every kind of lock.
alignas(64) uint32_t g_lock = 0;
alignas(64) std::mutex g_mutex;
alignas(64) pthread_spinlock_t g_spin;
alignas(64) long g_counter = 0;

struct SpinInit {
    SpinInit() { pthread_spin_init(&g_spin, PTHREAD_PROCESS_PRIVATE); }
} g_spinInit;

struct RTESysLockOps {
    static void Lock() { RTESys_Lock(&g_lock); }
    static void Unlock() { RTESys_AsmUnlock(&g_lock); }
};
struct StdMutexOps {
    static void Lock() { g_mutex.lock(); }
    static void Unlock() { g_mutex.unlock(); }
};
struct PthreadSpinOps {
    static void Lock() { pthread_spin_lock(&g_spin); }
    static void Unlock() { pthread_spin_unlock(&g_spin); }
};

template <typename Ops>
void BM_Uncontended(benchmark::State &state)
{
    for (auto _ : state) {
        Ops::Lock();
        Ops::Unlock();
    }
    state.SetItemsProcessed(state.iterations());
}

template <typename Ops>
void BM_ContendedCounter(benchmark::State &state)
{
    if (state.thread_index() == 0) {
        g_counter = 0;
    }
    for (auto _ : state) {
        Ops::Lock();
        benchmark::DoNotOptimize(++g_counter);
        Ops::Unlock();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_TEMPLATE(BM_Uncontended, RTESysLockOps);
BENCHMARK_TEMPLATE(BM_Uncontended, StdMutexOps);
BENCHMARK_TEMPLATE(BM_Uncontended, PthreadSpinOps);
BENCHMARK_TEMPLATE(BM_ContendedCounter, RTESysLockOps)
    ->Threads(2)
    ->Threads(4)
    ->Threads(8)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_ContendedCounter, StdMutexOps)
    ->Threads(2)
    ->Threads(4)
    ->Threads(8)
    ->UseRealTime();
BENCHMARK_TEMPLATE(BM_ContendedCounter, PthreadSpinOps)
    ->Threads(2)
    ->Threads(4)
    ->Threads(8)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
