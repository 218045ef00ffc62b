// The SHA-1 compressions this processor runs, each reached through the level
// seam of RTE_SimdLevel.h (and the stand-in's switch that leaves the SHA-1
// instructions aside, for the vector code below them).
#ifndef CLIENTRTE_TESTS_CRYPTO_SHA1PATHS_HPP
#define CLIENTRTE_TESTS_CRYPTO_SHA1PATHS_HPP

#include <string>
#include <vector>

#include "RTE_SimdLevel.h"
#include "crypto/RTECrypto_Testing.h"

namespace cryptotest {

struct Sha1Path {
    std::string name;   // as RTECrypto_TestingSHA1Path reports it
    int level;          // forced level
    bool instructions;  // SHA-1 instructions allowed
};

// While it lives, RTECrypto_SHA1 runs `path`; afterwards the choice by
// processor and environment is back.
class UseSha1Path {
public:
    explicit UseSha1Path(const Sha1Path &path)
    {
        RTE_Simd::Force(path.level);
        RTECrypto_TestingSHA1SkipInstructions(path.instructions ? 0 : 1);
    }
    ~UseSha1Path()
    {
        RTE_Simd::Force(-1);
        RTECrypto_TestingSHA1SkipInstructions(0);
    }
    UseSha1Path(const UseSha1Path &) = delete;
    UseSha1Path &operator=(const UseSha1Path &) = delete;
};

// Every compression the processor runs, once each: the portable one first,
// the SHA-1 instructions last.
inline std::vector<Sha1Path> Sha1Paths()
{
    std::vector<Sha1Path> paths;
    for (bool instructions : {false, true}) {
        for (int level = RTE_Simd::kScalar; level <= RTE_Simd::HardwareLevel(); ++level) {
            const Sha1Path path{"", level, instructions};
            const UseSha1Path use(path);
            const std::string name = RTECrypto_TestingSHA1Path();
            bool seen = false;
            for (const Sha1Path &p : paths) {
                seen = seen || p.name == name;
            }
            if (!seen) {
                paths.push_back({name, level, instructions});
            }
        }
    }
    return paths;
}

}  // namespace cryptotest

#endif
