/* RTESys_Spinlock.h -- a spinlock on a 32-bit lock word (see
 * RTESys_AsmAtomic.h): a bounded number of attempts, then yielding. */
#ifndef RTESYS_SPINLOCK_H
#define RTESYS_SPINLOCK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* RTESys_Lock returns when the caller holds `*lock`. After a first failed
 * attempt it makes up to RTESys_GetLockLoopCount() further attempts back to
 * back, then yields the processor between attempts, without limit. On a
 * machine with one processor it yields at once. Give the lock back with
 * RTESys_AsmUnlock. */
void RTESys_Lock(uint32_t *lock);

/* RTESys_TestAndLockWithStatistic makes one attempt on `*lock`. It returns 1
 * when someone else holds the lock (not acquired) and adds 1 to
 * `*collisions` atomically; it returns 0 when the caller now holds the lock
 * and adds 1 to `*acquisitions` with a plain add, which is safe only when
 * every such add happens under the same lock. Both counters belong to the
 * caller. */
int RTESys_TestAndLockWithStatistic(uint32_t *lock, int64_t *collisions, int64_t *acquisitions);

/* RTESys_SetLockLoopCount sets the process-wide number of further attempts
 * RTESys_Lock makes before it yields: `count` on a multiprocessor, 0 on a
 * machine with one processor. A count of 0 or less means no spinning. The
 * setting is a plain variable: set it before other threads lock. */
void RTESys_SetLockLoopCount(int32_t count);

/* RTESys_GetLockLoopCount returns the loop count in force: 30000 until set,
 * 0 on a machine with one processor. */
int32_t RTESys_GetLockLoopCount(void);

#ifdef __cplusplus
}
#endif
#endif /* RTESYS_SPINLOCK_H */
