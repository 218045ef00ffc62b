/* FuzzSupport.h -- helpers shared by the fuzz targets: the property check
 * that stops a run, the run of one input at every instruction-set level,
 * small predicates over bytes and the split of an input into strings. */
#ifndef CLIENTRTE_FUZZ_SUPPORT_H
#define CLIENTRTE_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "RTE_SimdLevel.h"

namespace {

/* The instruction-set level that AtEveryLevel runs, for the report of a
 * finding; null outside it. */
inline const char *&LevelInForce()
{
    static const char *name = nullptr;
    return name;
}

/* Stops the run (a finding for libFuzzer) when a property does not hold. */
inline void Check(bool ok, const char *what = nullptr)
{
    if (!ok) {
        if (what != nullptr) {
            std::fprintf(stderr, "property violated: %s\n", what);
        }
        if (LevelInForce() != nullptr) {
            std::fprintf(stderr, "at the level %s\n", LevelInForce());
        }
        std::abort();
    }
}

/* Runs `check` at every instruction-set level this processor has, from the
 * portable method up, each forced through the library's test seam; a level
 * that RTE_SimdLevel.h gains is run as well. The level chosen from the
 * processor and the environment is back in force afterwards. */
template <typename F>
void AtEveryLevel(F check)
{
    static const int hardware = RTE_Simd::HardwareLevel();
    for (int level = RTE_Simd::kScalar; level <= hardware; ++level) {
        RTE_Simd::Force(level);
        LevelInForce() = RTE_Simd::Name(level);
        check();
    }
    LevelInForce() = nullptr;
    RTE_Simd::Force(-1);
}

/* True when `n` bytes at `p` are all zero. */
inline bool AllZero(const void *p, std::size_t n)
{
    const unsigned char *b = static_cast<const unsigned char *>(p);
    for (std::size_t i = 0; i < n; ++i) {
        if (b[i] != 0) {
            return false;
        }
    }
    return true;
}

/* Shortest-form UTF-8 of scalar values (no surrogates, at most U+10FFFF),
 * each at most `limit`: exactly the text that a UTF-16 or 8-bit target
 * carries back unchanged. */
inline bool StrictUTF8(const unsigned char *p, std::size_t n, std::uint32_t limit)
{
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        std::size_t len;
        std::uint32_t v;
        std::uint32_t min;
        if (b < 0x80) {
            len = 1, v = b, min = 0;
        } else if (b >= 0xC2 && b <= 0xDF) {
            len = 2, v = b & 0x1F, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3, v = b & 0x0F, min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4, v = b & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (i + len > n) {
            return false;
        }
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                return false;
            }
            v = (v << 6) | (p[i + k] & 0x3F);
        }
        if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF) || v > limit) {
            return false;
        }
        i += len;
    }
    return true;
}

/* The bytes from `from` to `size` as the strings between zero bytes: n zero
 * bytes give n + 1 strings, empty ones included, none with a zero byte. */
inline std::vector<std::string> SplitAtZeros(const std::uint8_t *data, std::size_t size,
                                             std::size_t from)
{
    std::vector<std::string> strings(1);
    for (std::size_t i = from; i < size; ++i) {
        if (data[i] == 0) {
            strings.emplace_back();
        } else {
            strings.back() += static_cast<char>(data[i]);
        }
    }
    return strings;
}

/* Everything a function writes to one of the standard streams while `call`
 * runs: the stream variable points at a memory stream meanwhile. */
template <typename F>
std::string Captured(FILE *&stream, F call)
{
    char *text = nullptr;
    std::size_t length = 0;
    FILE *memory = open_memstream(&text, &length);
    Check(memory != nullptr, "memory stream");
    std::fflush(stream);
    FILE *const saved = stream;
    stream = memory;
    call();
    stream = saved;
    std::fclose(memory);
    const std::string result(text, length);
    std::free(text);
    return result;
}

}  // namespace

#endif
