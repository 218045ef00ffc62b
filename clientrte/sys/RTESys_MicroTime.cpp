/*
 * RTESys_MicroTime -- a microsecond timer on the monotonic high-resolution
 * clock, relative to a process-wide start point, and the wall clock in
 * microseconds.
 */
#include "RTESys_MicroTime.h"

#include <sys/time.h>

#include "RTESys_PlatformCalls.h"
#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(RTESys_MicroTime, "RTESys_MicroTime", "RTESys_MicroTime.cpp")

namespace {

/* Start point of the timer in microseconds of the monotonic clock, set by
 * any thread for all. It is read and written with relaxed atomic accesses,
 * which are plain aligned 64-bit loads and stores on the supported
 * processors, so that a reader sees either the old or the new start point. */
uint64_t databaseStartTimeInMicroseconds = 0;

uint64_t MonotonicMicroseconds() { return static_cast<uint64_t>(gethrtime()) / 1000u; }

}  // namespace

void RTESys_InitMicroSecTimer(void)
{
    __atomic_store_n(&databaseStartTimeInMicroseconds, MonotonicMicroseconds(), __ATOMIC_RELAXED);
}

uint64_t RTESys_MicroSecTimer(void)
{
    return MonotonicMicroseconds() -
           __atomic_load_n(&databaseStartTimeInMicroseconds, __ATOMIC_RELAXED);
}

uint64_t RTESys_MicroSecondTime(void)
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_usec);
}
