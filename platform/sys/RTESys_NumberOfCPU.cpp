/* Stand-in for the runtime's processor count: the processors the calling
 * thread may run on (its affinity mask), else those online. Asked afresh at
 * every call. */
#include "RTESys_NumberOfCPU.h"

#include <sched.h>
#include <unistd.h>

unsigned int RTESys_NumberOfCPU(void)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) {
            return static_cast<unsigned int>(n);
        }
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned int>(online) : 1u;
}
