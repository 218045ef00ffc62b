/*
 * RTE_SimdLevel.h -- the vector instruction set that the conversion kernels
 * may use, chosen once per process (private to the library and its stand-ins).
 *
 * The level is the best the processor offers, capped by the environment
 * variable CLIENTRTE_SIMD when it is set:
 *     scalar   no vector code at all (the portable byte-wise method)
 *     sse2     x86-64 baseline
 *     ssse3    x86-64 with SSSE3 ("sse4.1" is a second name for it: no
 *              kernel needs more than SSSE3 below AVX2)
 *     avx2     x86-64 with AVX2
 *     neon     AArch64 Advanced SIMD
 * A value that names no level counts as "scalar", so that a mistyped cap
 * still rules the kernels out. A cap above what the processor has changes
 * nothing.
 *
 * Which kernels a level runs is decided in one place only, the table of
 * encoding/kernels/Dispatch.h; this header only chooses the level.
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
    kAVX2 = 3,  /* x86-64 */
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
        {"sse4.1", kSSSE3},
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
    static const char *const kX86[] = {"scalar", "sse2", "ssse3", "avx2"};
    return level >= 0 && level <= kAVX2 ? kX86[level] : "?";
#elif defined(__aarch64__)
    return level == kNEON ? "neon" : level == kScalar ? "scalar" : "?";
#else
    return level == kScalar ? "scalar" : "?";
#endif
}

}  // namespace RTE_Simd

/* The SHA-1 instructions, a capability beside the vector level: the SHA
 * extensions of x86-64 (with the SSSE3 and SSE4.1 that their code uses) or
 * the SHA1 instructions of the AArch64 crypto extension. They count only
 * above the scalar level, so that CLIENTRTE_SIMD=scalar and Force(kScalar)
 * leave every processor-specific method out, SHA-1 included. */
#if defined(__x86_64__)
#include <cpuid.h>
#elif defined(RTE_SIMD_NEON)
#include <sys/auxv.h>
#endif

namespace RTE_Simd {

/* True when the processor has the SHA-1 instructions. */
inline bool HardwareHasSHA()
{
#if defined(__x86_64__)
    unsigned int a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0 || (b & bit_SHA) == 0) {
        return false;
    }
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
#elif defined(RTE_SIMD_NEON) && defined(HWCAP_SHA1)
    return (getauxval(AT_HWCAP) & HWCAP_SHA1) != 0;
#else
    return false;
#endif
}

/* -1 until the first call of HasSHA() above the scalar level. */
inline std::atomic<int> g_sha{-1};

/* True when SHA-1 may use the processor's instructions: the active level is
 * above scalar and the processor has them. */
inline bool HasSHA()
{
    if (Active() == kScalar) {
        return false;
    }
    int has = g_sha.load(std::memory_order_relaxed);
    if (__builtin_expect(has < 0, 0)) {
        has = HardwareHasSHA() ? 1 : 0;
        g_sha.store(has, std::memory_order_relaxed);
    }
    return has != 0;
}

}  // namespace RTE_Simd

#endif /* RTE_SIMDLEVEL_H */
