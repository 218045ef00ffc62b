/* Stand-in for the platform's high-resolution clock: CLOCK_MONOTONIC in
 * nanoseconds. */
#include <time.h>

#include "RTESys_PlatformCalls.h"

hrtime_t gethrtime(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<hrtime_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}
