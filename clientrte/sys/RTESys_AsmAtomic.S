/*
 * RTESys_AsmAtomic -- test-and-lock, unlock and compare-and-exchange on
 * 32-bit and 64-bit words. Leaf routines without a stack frame, one sequence
 * per processor:
 *
 *   SPARC V9 (64-bit): cas/casx; membar #StoreLoad|#StoreStore after a
 *     successful test-and-lock, membar #LoadStore|#StoreStore before the
 *     unlocking store.
 *   x86-64: lock cmpxchg, which orders every access around it; the unlocking
 *     store is a plain store, which the processor keeps after every earlier
 *     load and store.
 *   AArch64 (ARMv8.0, no LSE needed): exclusive load/store pairs repeated
 *     only when the exclusive store is interrupted, so each call is one
 *     compare-and-swap; dmb ish after a successful test-and-lock, a release
 *     store for unlock. Compare-and-exchange acquires on its load and, when it
 *     stores, is followed by dmb ish: as on the other two it orders the
 *     accesses around it.
 *
 * With CLIENTRTE_TSAN_ANNOTATE (ThreadSanitizer builds on x86-64) the
 * routines also tell the sanitizer about the acquire and release they make,
 * which it cannot see in assembly; they then build a small frame for the
 * call.
 */

#include "RTESys_Asm.h"

#if defined(__sparc__) && defined(__arch64__)

    TEXT_SECTION

/* uint32_t RTESys_AsmTestAndLock(uint32_t *lock)  %o0 = lock */
FUNCTION(RTESys_AsmTestAndLock)
    mov     1, %o1
    cas     [%o0], %g0, %o1         /* %o1 = old word; 1 stored when it was 0 */
    brnz,pn %o1, 1f                 /* held: return its value, no barrier */
     nop
    membar  #StoreLoad | #StoreStore
1:  retl
     mov    %o1, %o0
END(RTESys_AsmTestAndLock)

/* void RTESys_AsmUnlock(uint32_t *lock) */
FUNCTION(RTESys_AsmUnlock)
    membar  #LoadStore | #StoreStore
    retl
     st     %g0, [%o0]
END(RTESys_AsmUnlock)

/* int RTESys_AtomicCmpxchgWithMembarInt4(int32_t *target, int32_t expected,
 *     int32_t newValue, int32_t *oldValue)  %o0..%o3 */
FUNCTION(RTESys_AtomicCmpxchgWithMembarInt4)
    cas     [%o0], %o1, %o2         /* %o2 = value found */
    st      %o2, [%o3]
    cmp     %o2, %o1                /* low 32 bits only: %icc */
    mov     0, %o0
    retl
     move   %icc, 1, %o0
END(RTESys_AtomicCmpxchgWithMembarInt4)

/* int RTESys_AtomicCmpxchgWithMembarInt8(int64_t *target, int64_t expected,
 *     int64_t newValue, int64_t *oldValue)  %o0..%o3 */
FUNCTION(RTESys_AtomicCmpxchgWithMembarInt8)
    casx    [%o0], %o1, %o2         /* %o2 = value found */
    stx     %o2, [%o3]
    cmp     %o2, %o1                /* all 64 bits: %xcc */
    mov     0, %o0
    retl
     move   %xcc, 1, %o0
END(RTESys_AtomicCmpxchgWithMembarInt8)

    .section .note.GNU-stack,"",@progbits

#elif defined(__x86_64__)

    TEXT_SECTION

/* uint32_t RTESys_AsmTestAndLock(uint32_t *lock)  %rdi = lock */
FUNCTION(RTESys_AsmTestAndLock)
    xorl    %eax, %eax
    movl    $1, %ecx
    lock cmpxchgl %ecx, (%rdi)      /* %eax = old word; 1 stored when it was 0 */
#if defined(CLIENTRTE_TSAN_ANNOTATE)
    jnz     1f
    pushq   %rdi
    call    __tsan_acquire@PLT
    popq    %rdi
    xorl    %eax, %eax
1:
#endif
    ret
END(RTESys_AsmTestAndLock)

/* void RTESys_AsmUnlock(uint32_t *lock) */
FUNCTION(RTESys_AsmUnlock)
#if defined(CLIENTRTE_TSAN_ANNOTATE)
    pushq   %rdi
    call    __tsan_release@PLT
    popq    %rdi
#endif
    movl    $0, (%rdi)
    ret
END(RTESys_AsmUnlock)

/* int RTESys_AtomicCmpxchgWithMembarInt4(int32_t *target, int32_t expected,
 *     int32_t newValue, int32_t *oldValue)  %rdi, %esi, %edx, %rcx */
FUNCTION(RTESys_AtomicCmpxchgWithMembarInt4)
    TSAN_RELEASE_BEFORE_CAS
    movl    %esi, %eax
    lock cmpxchgl %edx, (%rdi)      /* %eax = value found */
    movl    %eax, (%rcx)
    sete    %al
    movzbl  %al, %eax
    TSAN_ACQUIRE_AFTER_CAS
    ret
END(RTESys_AtomicCmpxchgWithMembarInt4)

/* int RTESys_AtomicCmpxchgWithMembarInt8(int64_t *target, int64_t expected,
 *     int64_t newValue, int64_t *oldValue)  %rdi, %rsi, %rdx, %rcx */
FUNCTION(RTESys_AtomicCmpxchgWithMembarInt8)
    TSAN_RELEASE_BEFORE_CAS
    movq    %rsi, %rax
    lock cmpxchgq %rdx, (%rdi)      /* %rax = value found */
    movq    %rax, (%rcx)
    sete    %al
    movzbl  %al, %eax
    TSAN_ACQUIRE_AFTER_CAS
    ret
END(RTESys_AtomicCmpxchgWithMembarInt8)

    .section .note.GNU-stack,"",@progbits

#elif defined(__aarch64__)

    TEXT_SECTION

/* uint32_t RTESys_AsmTestAndLock(uint32_t *lock)  x0 = lock */
FUNCTION(RTESys_AsmTestAndLock)
    mov     w2, #1
1:  ldxr    w1, [x0]
    cbnz    w1, 2f                  /* held: return its value, no barrier */
    stxr    w3, w2, [x0]
    cbnz    w3, 1b                  /* exclusive store interrupted: again */
    dmb     ish                     /* the lock's store before later accesses */
    mov     w0, #0
    ret
2:  clrex
    mov     w0, w1
    ret
END(RTESys_AsmTestAndLock)

/* void RTESys_AsmUnlock(uint32_t *lock) */
FUNCTION(RTESys_AsmUnlock)
    stlr    wzr, [x0]               /* after every earlier load and store */
    ret
END(RTESys_AsmUnlock)

/* int RTESys_AtomicCmpxchgWithMembarInt4(int32_t *target, int32_t expected,
 *     int32_t newValue, int32_t *oldValue)  x0, w1, w2, x3 */
FUNCTION(RTESys_AtomicCmpxchgWithMembarInt4)
1:  ldaxr   w4, [x0]
    cmp     w4, w1
    b.ne    2f
    stlxr   w5, w2, [x0]
    cbnz    w5, 1b
    dmb     ish
    str     w4, [x3]
    mov     w0, #1
    ret
2:  clrex
    str     w4, [x3]
    mov     w0, #0
    ret
END(RTESys_AtomicCmpxchgWithMembarInt4)

/* int RTESys_AtomicCmpxchgWithMembarInt8(int64_t *target, int64_t expected,
 *     int64_t newValue, int64_t *oldValue)  x0, x1, x2, x3 */
FUNCTION(RTESys_AtomicCmpxchgWithMembarInt8)
1:  ldaxr   x4, [x0]
    cmp     x4, x1
    b.ne    2f
    stlxr   w5, x2, [x0]
    cbnz    w5, 1b
    dmb     ish
    str     x4, [x3]
    mov     w0, #1
    ret
2:  clrex
    str     x4, [x3]
    mov     w0, #0
    ret
END(RTESys_AtomicCmpxchgWithMembarInt8)

    .section .note.GNU-stack,"",%progbits

#else
#error "RTESys_AsmAtomic.S: no compare-and-swap sequence for this processor; the build takes RTESys_AsmAtomic.cpp instead"
#endif
