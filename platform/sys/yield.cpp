/* Stand-in for the platform's processor yield: sched_yield. Tests may count
 * the calls and run a hook before each (RTESys_Testing.h). */
#include <atomic>

#include <sched.h>

#include "RTESys_PlatformCalls.h"
#include "RTESys_Testing.h"

namespace {

std::atomic<long> yieldCount{0};
std::atomic<RTESys_TestingYieldHook> yieldHook{nullptr};
std::atomic<void *> yieldHookArg{nullptr};

}  // namespace

void yield(void)
{
    yieldCount.fetch_add(1, std::memory_order_relaxed);
    const RTESys_TestingYieldHook hook = yieldHook.load();
    if (hook != nullptr) {
        hook(yieldHookArg.load());
    }
    sched_yield();
}

long RTESys_TestingYieldCount(void) { return yieldCount.load(); }

void RTESys_TestingSetYieldHook(RTESys_TestingYieldHook hook, void *arg)
{
    yieldHookArg.store(arg);
    yieldHook.store(hook);
}
