// Number texts and version strings on fuzzed values, sizes and texts:
// - sql47_itoa writes the decimal digits of the value (with "-" when
//   negative) cut to the area, null-terminated, and nothing past the area
//   or after the null (nothing at all for sizes of 0 and less);
// - sp100_GetVersionString writes "clientrte", the kit version, the
//   platform text and the build number blank-separated, cut to its
//   44-character area and null-terminated, calling the build number function
//   it is given (none: an empty build number);
// - sqlversion fills its 40-character field with that string for its own
//   platform text and build number, blank-padded.
//
// Input: bytes 0-3 the value (machine byte order), byte 4 the area size
// (signed); then the platform text, a zero byte and the build number text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "RTEBuildNumber_PID2160.h"
#include "RTE_ServicesPlatform.h"
#include "veo16.h"

namespace {

const unsigned char kPattern = 0xA5;

/* The kit version, read from a version string of empty platform and build texts. */
std::string g_kit;

const char *g_build = nullptr;
int g_buildCalls = 0;

const char *Build()
{
    ++g_buildCalls;
    return g_build;
}

std::string Expected(const std::string &platform, const std::string &build)
{
    const std::string whole = "clientrte " + g_kit + " " + platform + " " + build;
    return whole.substr(0, RTE_VERSION_STRING_SIZE - 1);
}

/* The version string into an area of exactly its size; returns the text. */
std::string VersionString(const char *platform, const char *(*build)())
{
    char *text = static_cast<char *>(std::malloc(RTE_VERSION_STRING_SIZE));
    std::memset(text, kPattern, RTE_VERSION_STRING_SIZE);
    sp100_GetVersionString(platform, build, text);
    const std::size_t length = strnlen(text, RTE_VERSION_STRING_SIZE);
    Check(length < RTE_VERSION_STRING_SIZE, "version string null-terminated in its area");
    const std::string result(text, length);
    std::free(text);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int * /* argc */, char *** /* argv */)
{
    g_build = "";
    const std::string bare = VersionString("", Build);
    Check(bare.compare(0, 10, "clientrte ") == 0 && bare.size() >= 13 &&
              bare.compare(bare.size() - 2, 2, "  ") == 0,
          "version string of empty texts");
    g_kit = bare.substr(10, bare.size() - 12);
    Check(!g_kit.empty() && g_kit.find(' ') == std::string::npos, "kit version");

    /* sqlversion: the fixed platform text and build number in 40 blank-padded characters. */
    char field[40 + 8];
    std::memset(field, kPattern, sizeof field);
    sqlversion(field);
    std::string expected = Expected("X64/SUN  ", RTEBuildNumber()).substr(0, 40);
    expected.resize(40, ' ');
    Check(std::memcmp(field, expected.data(), 40) == 0, "sqlversion field");
    for (std::size_t i = 40; i < sizeof field; ++i) {
        Check(static_cast<unsigned char>(field[i]) == kPattern, "sqlversion stays in its field");
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 5) {
        return 0;
    }
    std::int32_t value;
    std::memcpy(&value, data, 4);
    const int areaSize = static_cast<std::int8_t>(data[4]);

    /* sql47_itoa into a block of exactly the area's size. */
    {
        const std::size_t block = areaSize > 0 ? static_cast<std::size_t>(areaSize) : 1;
        char *text = static_cast<char *>(std::malloc(block));
        std::memset(text, kPattern, block);
        sql47_itoa(value, text, areaSize);
        if (areaSize <= 0) {
            Check(static_cast<unsigned char>(text[0]) == kPattern, "no area, nothing written");
        } else {
            const std::string digits = std::to_string(value).substr(
                0, static_cast<std::size_t>(areaSize - 1));
            Check(std::memcmp(text, digits.c_str(), digits.size() + 1) == 0, "sql47_itoa digits");
            for (std::size_t i = digits.size() + 1; i < block; ++i) {
                Check(static_cast<unsigned char>(text[i]) == kPattern, "nothing after the null");
            }
        }
        std::free(text);
    }

    /* The version string with fuzzed platform and build number texts, each in
     * a block of exactly its size. */
    const char *const begin = reinterpret_cast<const char *>(data + 5);
    const std::size_t rest = size - 5;
    const std::size_t platformLength = strnlen(begin, rest);
    const std::string platform(begin, platformLength);
    const std::string build =
        platformLength < rest
            ? std::string(begin + platformLength + 1,
                          strnlen(begin + platformLength + 1, rest - platformLength - 1))
            : std::string();
    char *platformCopy = static_cast<char *>(std::malloc(platform.size() + 1));
    std::memcpy(platformCopy, platform.c_str(), platform.size() + 1);
    char *buildCopy = static_cast<char *>(std::malloc(build.size() + 1));
    std::memcpy(buildCopy, build.c_str(), build.size() + 1);

    g_build = buildCopy;
    g_buildCalls = 0;
    Check(VersionString(platformCopy, Build) == Expected(platform, build), "version string");
    Check(g_buildCalls == 1, "the build number asked for once");
    Check(VersionString(platformCopy, nullptr) == Expected(platform, ""),
          "no build number function");
    g_build = nullptr;
    Check(VersionString(platformCopy, Build) == Expected(platform, ""), "null build number");
    std::free(platformCopy);
    std::free(buildCopy);
    return 0;
}
