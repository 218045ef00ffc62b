/*
 * RTESys_AsmAtomic -- test-and-lock, unlock and compare-and-exchange for the
 * processors without a hand-written sequence in RTESys_AsmAtomic.S, built
 * from the compiler's atomic builtins. The build compiles this file
 * optimised and without frame pointer, whatever the configuration, so that
 * each routine stays a leaf without a stack frame; the routines are never
 * inlined, so that a call orders the caller's accesses as the assembler
 * routines' calls do.
 *
 *   Test-and-lock: one compare-and-swap of 0 to 1; after a successful one a
 *     full fence, which keeps every later load and store after the lock
 *     word's store. A held lock is returned at once, without fence.
 *   Unlock: a release store of 0: every earlier load and store first.
 *   Compare-and-exchange: a full fence on each side of the compare-and-swap,
 *     whatever its outcome, so that it orders the accesses around it as on
 *     SPARC V9, x86-64 and AArch64.
 *
 * On s390x and x86 the compare-and-swap instructions (cs and csg, lock
 * cmpxchg) order every access before and after them by themselves; there no
 * fence is added to them.
 */
#include "RTESys_AsmAtomic.h"

/* ThreadSanitizer does not model fences, and g++ says so; they still order
 * the processor's accesses, and for the sanitizer the compare-and-swap
 * carries its own order (kCasOrder). */
#if defined(__SANITIZE_THREAD__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif

static_assert(__atomic_always_lock_free(sizeof(int64_t), nullptr),
              "RTESys_AsmAtomic: the processor needs a lock-free 64-bit compare-and-swap");

namespace {

#if defined(__s390__) || defined(__x86_64__) || defined(__i386__)
constexpr bool kCasSerialises = true;
#else
constexpr bool kCasSerialises = false;
#endif

/* ThreadSanitizer does not see fences, only the order of an atomic access. */
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#else
constexpr bool kThreadSanitizer = false;
#endif

/* The compare-and-swap's own order: where fences stand around it, it needs
 * none of its own; where it serialises, it is at least as strong as the
 * fences it replaces. Under ThreadSanitizer it carries the order itself, so
 * that the sanitizer sees the acquire and release. */
constexpr int kCasOrder = kCasSerialises || kThreadSanitizer ? __ATOMIC_SEQ_CST : __ATOMIC_RELAXED;

inline void FenceUnlessCasSerialises()
{
    if (!kCasSerialises) {
        __atomic_thread_fence(__ATOMIC_SEQ_CST);
    }
}

template <typename T>
int Cmpxchg(T *target, T expected, T newValue, T *oldValue)
{
    FenceUnlessCasSerialises();
    const bool swapped = __atomic_compare_exchange_n(target, &expected, newValue, false, kCasOrder,
                                                     kCasOrder);
    FenceUnlessCasSerialises();
    *oldValue = expected;  // the value found, whatever the outcome
    return swapped ? 1 : 0;
}

}  // namespace

__attribute__((noinline)) uint32_t RTESys_AsmTestAndLock(uint32_t *lock)
{
    uint32_t old = 0;
    if (__atomic_compare_exchange_n(lock, &old, 1u, false, kCasOrder, __ATOMIC_RELAXED)) {
        FenceUnlessCasSerialises();
    }
    return old;
}

__attribute__((noinline)) void RTESys_AsmUnlock(uint32_t *lock)
{
    __atomic_store_n(lock, 0u, __ATOMIC_RELEASE);
}

__attribute__((noinline)) int RTESys_AtomicCmpxchgWithMembarInt4(int32_t *target, int32_t expected,
                                                                 int32_t newValue,
                                                                 int32_t *oldValue)
{
    return Cmpxchg(target, expected, newValue, oldValue);
}

__attribute__((noinline)) int RTESys_AtomicCmpxchgWithMembarInt8(int64_t *target, int64_t expected,
                                                                 int64_t newValue,
                                                                 int64_t *oldValue)
{
    return Cmpxchg(target, expected, newValue, oldValue);
}
