/*
 * RTESys_AsmBarrier -- memory barriers for the processors without a
 * hand-written sequence in RTESys_AsmBarrier.S, built from the compiler's
 * fences; each gives at least the orderings its name promises:
 *
 *   RTESys_MemoryBarrier       acquire-release fence: loads before loads and
 *                              stores, stores before stores
 *   RTESys_ReadMemoryBarrier   acquire fence: loads before loads and stores
 *   RTESys_WriteMemoryBarrier  release fence: loads and stores before stores
 *
 * Where the processor keeps these orderings by itself (s390x) a fence is no
 * instruction, and the routine returns at once; being a call, never inlined,
 * it still keeps the compiler from moving the caller's accesses across it.
 * The build compiles this file optimised and without frame pointer, so that
 * each routine is a leaf without a stack frame.
 */
#include "RTESys_AsmBarrier.h"

/* ThreadSanitizer does not model fences, and g++ says so; they still order
 * the processor's accesses. */
#if defined(__SANITIZE_THREAD__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif

__attribute__((noinline)) void RTESys_MemoryBarrier(void)
{
    __atomic_thread_fence(__ATOMIC_ACQ_REL);
}

__attribute__((noinline)) void RTESys_ReadMemoryBarrier(void)
{
    __atomic_thread_fence(__ATOMIC_ACQUIRE);
}

__attribute__((noinline)) void RTESys_WriteMemoryBarrier(void)
{
    __atomic_thread_fence(__ATOMIC_RELEASE);
}
