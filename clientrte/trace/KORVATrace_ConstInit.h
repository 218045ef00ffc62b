/*
 * KORVATrace_ConstInit.h -- makes the compiler prove that a static object is
 * initialised as a constant. Topics and the null printer rely on it: static
 * initialisers of other translation units may use them before any dynamic
 * initialisation of this library has run.
 */
#ifndef KORVATRACE_CONSTINIT_H
#define KORVATRACE_CONSTINIT_H

#if defined(__clang__)
#define KORVATRACE_CONSTINIT [[clang::require_constant_initialization]]
#elif defined(__GNUC__) && __GNUC__ >= 10
#define KORVATRACE_CONSTINIT __constinit
#else
#define KORVATRACE_CONSTINIT
#endif

#endif /* KORVATRACE_CONSTINIT_H */
