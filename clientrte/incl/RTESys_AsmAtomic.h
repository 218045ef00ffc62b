/* RTESys_AsmAtomic.h -- test-and-lock, unlock and compare-and-exchange, the
 * processor-specific primitives under the spinlock (hand-written assembly on
 * SPARC V9, x86-64 and AArch64, the compiler's atomic builtins elsewhere). */
#ifndef RTESYS_ASMATOMIC_H
#define RTESYS_ASMATOMIC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A lock word is a 4-byte aligned 32-bit unsigned integer owned by the
 * caller: 0 means free, any other value held. Every lock taken with
 * RTESys_AsmTestAndLock, RTESys_Lock or RTESys_TestAndLockWithStatistic is
 * given back with RTESys_AsmUnlock. A word in shared memory serves several
 * processes. */

/* RTESys_AsmTestAndLock makes one atomic compare-and-swap of `*lock` from 0
 * to 1. It returns 0 when the lock was free and the caller now holds it; no
 * later load or store of the caller is performed before the lock word's
 * store. Otherwise it returns the word's nonzero value and changes nothing. */
uint32_t RTESys_AsmTestAndLock(uint32_t *lock);

/* RTESys_AsmUnlock completes every earlier load and store, then stores 0 in
 * `*lock`. The word is not tested first. */
void RTESys_AsmUnlock(uint32_t *lock);

/* RTESys_AtomicCmpxchgWithMembarInt4 replaces `*target` by `newValue` in one
 * atomic step when it equals `expected`, and returns 1; otherwise it returns
 * 0 and leaves `*target` as it is. In both cases `*oldValue` receives the
 * value that `*target` held. `target` is 4-byte aligned. */
int RTESys_AtomicCmpxchgWithMembarInt4(int32_t *target, int32_t expected, int32_t newValue,
                                       int32_t *oldValue);

/* RTESys_AtomicCmpxchgWithMembarInt8 does the same on a 64-bit integer; the
 * comparison is over all 64 bits. `target` is 8-byte aligned. */
int RTESys_AtomicCmpxchgWithMembarInt8(int64_t *target, int64_t expected, int64_t newValue,
                                       int64_t *oldValue);

#ifdef __cplusplus
}
#endif
#endif /* RTESYS_ASMATOMIC_H */
