/*
 * RTE_SimdLevel.h -- the vector instruction set that the conversion kernels
 * may use, chosen once per process (private to the library and its stand-ins).
 *
 * The level is the best the processor offers, capped by the environment
 * variable CLIENTRTE_SIMD when it is set:
 *     scalar   no vector code at all (the portable byte-wise method)
 *     sse2     x86-64 baseline
 *     ssse3    x86-64 with SSSE3
 *     sse4.1   x86-64 with SSE4.1 (and SSSE3)
 *     avx2     x86-64 with AVX2
 *     neon     AArch64 Advanced SIMD
 * A value that names no level counts as "scalar", so that a mistyped cap
 * still rules the kernels out. A cap above what the processor has changes
 * nothing.
 *
 * One variable serves every module of the program (a C++17 inline variable);
 * it is constant-initialised to "not chosen yet" and written with relaxed
 * atomic stores, so concurrent first calls agree on the same value.
 */
#ifndef RTE_SIMDLEVEL_H
#define RTE_SIMDLEVEL_H

#include <atomic>
#include <cstdlib>
#include <cstring>

/* The AArch64 kernels take lanes of one width for another, as little-endian
 * lanes allow; a big-endian AArch64 build runs the portable method. */
#if defined(__aarch64__) && defined(__ARM_NEON) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define RTE_SIMD_NEON 1
#endif

namespace RTE_Simd {

/* Levels in increasing order; each includes the ones below it on its
 * processor family. */
enum Level : int {
    kScalar = 0,
    kSSE2 = 1,  /* x86-64 */
    kSSSE3 = 2, /* x86-64 */
    kSSE41 = 3, /* x86-64 */
    kAVX2 = 4,  /* x86-64 */
    kNEON = 1   /* AArch64 */
};

/* The best level this processor runs. */
inline int HardwareLevel()
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        return kAVX2;
    }
    if (__builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("ssse3")) {
        return kSSE41;
    }
    if (__builtin_cpu_supports("ssse3")) {
        return kSSSE3;
    }
    return kSSE2;
#elif defined(RTE_SIMD_NEON)
    return kNEON;
#else
    return kScalar;
#endif
}

/* The level that CLIENTRTE_SIMD names; `none` when it is unset or empty. */
inline int CapFromEnvironment(int none)
{
    const char *cap = std::getenv("CLIENTRTE_SIMD");
    if (cap == nullptr || *cap == '\0') {
        return none;
    }
    static const struct {
        const char *name;
        int level;
    } kNames[] = {
#if defined(__x86_64__)
        {"sse2", kSSE2},
        {"ssse3", kSSSE3},
        {"sse4.1", kSSE41},
        {"avx2", kAVX2},
#elif defined(__aarch64__)
        {"neon", kNEON},
#endif
        {"scalar", kScalar},
    };
    for (const auto &n : kNames) {
        if (std::strcmp(cap, n.name) == 0) {
            return n.level;
        }
    }
    return kScalar;
}

/* -1 until the first call of Active(). */
inline std::atomic<int> g_level{-1};

/* Chooses the level on the first call of Active(); out of line, so that
 * the kernels' callers carry only the load of Active(). */
__attribute__((noinline, cold)) inline int Choose()
{
    const int hw = HardwareLevel();
    const int cap = CapFromEnvironment(hw);
    const int level = cap < hw ? cap : hw;
    g_level.store(level, std::memory_order_relaxed);
    return level;
}

/* The level the kernels use. */
inline int Active()
{
    const int level = g_level.load(std::memory_order_relaxed);
    return __builtin_expect(level >= 0, 1) ? level : Choose();
}

/* The level once it has been chosen, -1 (below every level) before: for a
 * short path at a routine's entry that leaves the first choice to the
 * routine's main path, so that the entry calls nothing. */
inline int ActiveIfChosen() { return g_level.load(std::memory_order_relaxed); }

/* Test seam: makes the kernels use `level` (capped at the hardware level);
 * a negative level chooses again from the processor and the environment. */
inline void Force(int level)
{
    const int hw = HardwareLevel();
    g_level.store(level < 0 ? -1 : (level < hw ? level : hw), std::memory_order_relaxed);
}

/* Name of a level for reports ("avx2", "scalar", ...). */
inline const char *Name(int level)
{
#if defined(__x86_64__)
    static const char *const kX86[] = {"scalar", "sse2", "ssse3", "sse4.1", "avx2"};
    return level >= 0 && level <= kAVX2 ? kX86[level] : "?";
#elif defined(__aarch64__)
    return level == kNEON ? "neon" : level == kScalar ? "scalar" : "?";
#else
    return level == kScalar ? "scalar" : "?";
#endif
}

}  // namespace RTE_Simd

#endif /* RTE_SIMDLEVEL_H */
