// Switch texts for a group of topics: the levels afterwards must be those a
// plain reading of the text gives (items NAME=LEVEL split at commas, blanks
// and tabs, names without regard to case, "*" for all, bad items skipped).
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "KORVADiag_CheckTopic.hpp"

namespace {

const char *const kNames[] = {"MEMORY", "IPC", "SYSTEM", "A"};
constexpr int kTopics = 4;
// The level each topic holds before the fuzzed text is applied; it must equal the number in the
// start text below.
constexpr int kStart = 12345;

bool SameName(const std::string &a, const char *b)
{
    const std::string bs(b);
    if (a.size() != bs.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // toupper is undefined for negative values, so bytes from 0x80 up go through unsigned char
        // first.
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(bs[i]))) {
            return false;
        }
    }
    return true;
}

// Accepts an optional sign and at least one decimal digit with nothing after them; on false,
// *level is left as it was.
bool Level(const std::string &text, int *level)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    if (i == text.size()) {
        return false;
    }
    for (std::size_t k = i; k < text.size(); ++k) {
        if (!std::isdigit(static_cast<unsigned char>(text[k]))) {
            return false;
        }
    }
    // Leading zeros do not count against the range.
    const std::size_t first = text.find_first_not_of('0', i);
    // At most 11 significant digits reach strtoll, so its result cannot overflow before the int
    // range test: 99999999999 passes here and fails there.
    if (first != std::string::npos && text.size() - first > 11) {
        return false;
    }
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v < INT_MIN || v > INT_MAX) {
        return false;
    }
    *level = static_cast<int>(v);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > 4096) {
        return 0;
    }
    const char *text = reinterpret_cast<const char *>(data);
    KORVADiag_CheckTopic a(kNames[0], ""), b(kNames[1], ""), c(kNames[2], ""), d(kNames[3], "");
    KORVADiag_CheckTopic *const group[] = {&a, &b, &c, &d, nullptr};
    const char *start = "*=12345";
    // Length 7 leaves out the terminating zero. All four topics now hold a known level, so a
    // skipped item shows as 12345.
    KORVADiag_CheckTopic::MultiSwitch(group, start, 7);
    KORVADiag_CheckTopic::MultiSwitch(group, text, static_cast<int>(size));

    int expected[kTopics] = {kStart, kStart, kStart, kStart};
    std::string t(text, size);
    // The model reads only up to the first zero byte; without one, find gives npos and substr
    // keeps everything.
    t = t.substr(0, t.find('\0'));
    std::size_t pos = 0;
    while (pos < t.size()) {
        const std::size_t begin = t.find_first_not_of(", \t", pos);
        if (begin == std::string::npos) {
            break;
        }
        // Blanks separate items even around the equals sign: "IPC = 5" becomes "IPC", "=" and "5",
        // all skipped.
        std::size_t end = t.find_first_of(", \t", begin);
        if (end == std::string::npos) {
            end = t.size();
        }
        // Advanced before the item is judged, so that the continue below cannot loop on a bad
        // item.
        pos = end;
        const std::string item = t.substr(begin, end - begin);
        const std::size_t eq = item.find('=');
        int level = 0;
        if (eq == std::string::npos || eq == 0 || !Level(item.substr(eq + 1), &level)) {
            continue;
        }
        const std::string name = item.substr(0, eq);
        for (int k = 0; k < kTopics; ++k) {
            if (name == "*" || SameName(name, kNames[k])) {
                // Later items win: "*=3,ipc=5" expects 3, 5, 3, 3.
                expected[k] = level;
            }
        }
    }
    const KORVADiag_CheckTopic *const topics[] = {&a, &b, &c, &d};
    for (int k = 0; k < kTopics; ++k) {
        if (topics[k]->GetLevel() != expected[k]) {
            std::abort();
        }
    }
    return 0;
}
