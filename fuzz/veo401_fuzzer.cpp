// Router strings from arbitrary text: all three functions agree on what a
// router string is, the node area is never written past its 68 characters,
// outputs stay untouched on a "no", and host name and service match an
// index-based reading of the same rules.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "veo401.h"

#include "FuzzSupport.h"

namespace {

bool MarkerAt(const std::string &s, std::size_t i, char kind)
{
    return i + 3 <= s.size() && s[i] == '/' && s[i + 1] == kind && s[i + 2] == '/';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The functions see a C string: the text up to the first null byte.
    const std::string s(reinterpret_cast<const char *>(data),
                        strnlen(reinterpret_cast<const char *>(data), size));
    const int isRouter = eo40NiIsHopbridgeSring(s.c_str());
    Check(isRouter == (MarkerAt(s, 0, 'H') ? 1 : 0));

    char node[68 + 32];
    std::memset(node, 0x5a, sizeof node);
    Check(eo40NiExtractDBNodeFromHopbridgeSring(s.c_str(), node) == isRouter);
    for (std::size_t i = 68; i < sizeof node; ++i) {
        Check(node[i] == 0x5a);
    }
    short service = 0x2bad;
    Check(eo40NiExtractServiceFromHopbridgeSring(s.c_str(), &service) == isRouter);
    if (!isRouter) {
        for (std::size_t i = 0; i < 68; ++i) {
            Check(node[i] == 0x5a);
        }
        Check(service == 0x2bad);
        return 0;
    }

    // Host name: skip from marker to marker, the name ends at '/' or after 67 characters.
    std::size_t start = 3;
    for (std::size_t i = start; i < s.size(); ++i) {
        if (MarkerAt(s, i, 'H')) {
            start = i + 3;
            i += 2;
        }
    }
    std::size_t end = start;
    while (end < s.size() && s[end] != '/' && end - start < 67) {
        ++end;
    }
    Check(std::memchr(node, '\0', 68) != nullptr);
    Check(std::string(node) == s.substr(start, end - start));

    // Service: the last marker found one character at a time, then "/S/" and up to 5 digits.
    std::size_t lastHop = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (MarkerAt(s, i, 'H')) {
            lastHop = i;
        }
    }
    unsigned int number = 0;
    for (std::size_t i = lastHop; i < s.size(); ++i) {
        if (MarkerAt(s, i, 'S')) {
            for (std::size_t d = i + 3; d < s.size() && d < i + 8 && s[d] >= '0' && s[d] <= '9';
                 ++d) {
                number = number * 10 + static_cast<unsigned int>(s[d] - '0');
            }
            break;
        }
    }
    Check(static_cast<unsigned short>(service) == (number & 0xFFFFu));
    return 0;
}
