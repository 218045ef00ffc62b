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
 * returns F's table for the level in force, ForLevel<F>(level) the one of
 * a level the caller has found chosen (RTE_Simd::ActiveIfChosen), for an
 * entry that leaves the first choice to a path of its own and so needs no
 * frame for it. Short<F>(...) calls a family's
 * short kernel (an overload of F::Short per tag) inlined instead. Adding an
 * instruction set is a tag here, a line in kByLevel and a level in
 * RTE_SimdLevel.h.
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

/* The table of family F for `level`, a level of RTE_Simd (chosen). */
template <class F>
inline const typename F::Table &ForLevel(int level)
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
    return kByLevel[level];
}

/* The table of family F for the level the process runs at. */
template <class F>
inline const typename F::Table &Active()
{
    return ForLevel<F>(RTE_Simd::Active());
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
 * inlined at the call. The short kernels are written over the baseline
 * primitives (Short128.h), so every vector level runs the Base128 one and
 * one compare picks it; a level with short kernels of its own would get a
 * test of its own above it. Until the level has been chosen it is
 * F::Short(Scalar{}, ...), which does nothing and returns false, so that
 * the entry calls nothing; the entry's long path then chooses it. */
template <class F, class... A>
inline bool Short(A... a)
{
#if defined(__x86_64__) || defined(RTE_SIMD_NEON)
    if (RTE_Simd::ActiveIfChosen() > RTE_Simd::kScalar) {
        return F::Short(Base128{}, a...);
    }
#endif
    return F::Short(Scalar{}, a...);
}

}  // namespace rte_kernels

#endif /* CLIENTRTE_KERNELS_DISPATCH_H */
