/*
 * Dispatch.h -- the one place where the vector level that the process runs
 * at (RTE_SimdLevel.h) picks kernels. Private to the encoding modules of the
 * library and of its stand-ins.
 *
 * Each instruction set with kernels has a tag type; a tag derives from the
 * tag of the set below it, so a kernel family that has nothing of its own
 * for a set gets the one below by overload resolution. A family is a class
 * with a table type `Table` of entry points and one static constexpr
 * `For(tag)` overload per instruction set it has kernels for; Active<F>()
 * returns F's table for the level in force. Short<F>(...) calls a family's
 * short kernel (an overload of F::Short per tag) through a switch instead.
 * Adding an instruction set is a tag here, a line in kByLevel and in the
 * switch of Short, and a level in RTE_SimdLevel.h.
 */
#ifndef CLIENTRTE_KERNELS_DISPATCH_H
#define CLIENTRTE_KERNELS_DISPATCH_H

#include "RTE_SimdLevel.h"

namespace rte_kernels {

/* The portable method, no vector instruction. */
struct Scalar {};
#if defined(__x86_64__)
struct Sse2 : Scalar {};
struct Ssse3 : Sse2 {};
struct Avx2 : Ssse3 {};
#elif defined(RTE_SIMD_NEON)
struct Neon : Scalar {};
#endif

/* The table of family F for the level the process runs at. */
template <class F>
inline const typename F::Table &Active()
{
    /* In the order of the levels of RTE_Simd. */
    static constexpr typename F::Table kByLevel[] = {
        F::For(Scalar{}),
#if defined(__x86_64__)
        F::For(Sse2{}),
        F::For(Ssse3{}),
        F::For(Avx2{}),
#elif defined(RTE_SIMD_NEON)
        F::For(Neon{}),
#endif
    };
    return kByLevel[RTE_Simd::Active()];
}

/* The lowest level whose code may inline the baseline primitives of
 * Simd128.h, and so the one that every vector level's short kernels
 * (Short128.h) take as theirs. */
#if defined(__x86_64__)
using Base128 = Sse2;
#elif defined(RTE_SIMD_NEON)
using Base128 = Neon;
#endif

/* For the entries of short texts, where an indirect call would cost about
 * as much as the work: F::Short(tag, args...) of the level in force,
 * inlined at the call by one switch. Until the level has been chosen it is
 * F::Short(Scalar{}, ...), which does nothing and returns false, so that
 * the entry calls nothing; the entry's long path then chooses it. */
template <class F, class... A>
inline bool Short(A... a)
{
    switch (RTE_Simd::ActiveIfChosen()) {
#if defined(__x86_64__)
        case RTE_Simd::kSSE2: return F::Short(Sse2{}, a...);
        case RTE_Simd::kSSSE3: return F::Short(Ssse3{}, a...);
        case RTE_Simd::kAVX2: return F::Short(Avx2{}, a...);
#elif defined(RTE_SIMD_NEON)
        case RTE_Simd::kNEON: return F::Short(Neon{}, a...);
#endif
        default: return F::Short(Scalar{}, a...);
    }
}

}  // namespace rte_kernels

#endif /* CLIENTRTE_KERNELS_DISPATCH_H */
