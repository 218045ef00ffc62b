/*
 * RTESys_Asm.h -- assembler macros shared by the hand-written modules:
 * symbol framing of a routine per processor, the non-executable stack note,
 * and on x86-64 the ThreadSanitizer annotations (CLIENTRTE_TSAN_ANNOTATE)
 * around compare-and-swap routines. Private to the library.
 */
/* Assembler, not C: kept as written. */
/* clang-format off */
#ifndef RTESYS_ASM_H
#define RTESYS_ASM_H

#if defined(__sparc__) && defined(__arch64__)
#define FUNCTION(name) \
    .global name;      \
    .type name, @function; \
    .align 32;         \
name:
#define TEXT_SECTION .section ".text"
#elif defined(__x86_64__)
#define FUNCTION(name) \
    .globl name;       \
    .type name, @function; \
    .p2align 4;        \
name:
#define TEXT_SECTION .text
#elif defined(__aarch64__)
#define FUNCTION(name) \
    .global name;      \
    .type name, %function; \
    .p2align 4;        \
name:
#define TEXT_SECTION .text
#endif

#define END(name) .size name, .-name

#if defined(__x86_64__) && defined(CLIENTRTE_TSAN_ANNOTATE)
/* Reports a release on the word at %rdi, keeping the four argument registers;
 * %rdi stays saved on the stack for TSAN_ACQUIRE_AFTER_CAS. */
#define TSAN_RELEASE_BEFORE_CAS \
    pushq   %rdi;              \
    pushq   %rsi;              \
    pushq   %rdx;              \
    pushq   %rcx;              \
    subq    $8, %rsp;          \
    call    __tsan_release@PLT; \
    addq    $8, %rsp;          \
    popq    %rcx;              \
    popq    %rdx;              \
    popq    %rsi;              \
    movq    (%rsp), %rdi
/* Reports an acquire on the saved word, keeping the result in %rax. */
#define TSAN_ACQUIRE_AFTER_CAS \
    popq    %rdi;              \
    pushq   %rax;              \
    call    __tsan_acquire@PLT; \
    popq    %rax
#else
#define TSAN_RELEASE_BEFORE_CAS
#define TSAN_ACQUIRE_AFTER_CAS
#endif

#endif /* RTESYS_ASM_H */
/* clang-format on */
