/*
 * Stand-ins for the runtime's field conversion (eo46CtoP, eo46PtoC),
 * bounded formatting (sp77sprintf), diagnostic message output
 * (sql60c_msg_8) and number text (sql47_itoa). They leave out the runtime's
 * encoding-aware variants and its message files: messages go to standard
 * error.
 */
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "RTE_ServicesPlatform.h"
#include "services/RTE_ServicesTesting.h"

namespace {

// Only sql60c_msg_8 writes these two, and the RTE_MsgTesting functions read them. Relaxed atomics
// keep each access whole across threads but do not tie the pair together, so a reader may see a
// new count beside an older number.
std::atomic<long> g_msgCalls{0};
std::atomic<int> g_msgLastNumber{0};

}  // namespace

// Writes exactly `length` bytes and no terminator: "AB" into a field of 4 becomes "AB" and two
// blanks, longer text is cut, and null text gives all blanks.
void eo46CtoP(char *field, const char *text, int length)
{
    if (length <= 0) {
        return;
    }
    const std::size_t size = static_cast<std::size_t>(length);
    const std::size_t used = text != nullptr ? strnlen(text, size) : 0;
    if (used > 0) {
        std::memcpy(field, text, used);
    }
    std::memset(field + used, ' ', size - used);
}

// Only trailing blanks go; inner ones stay. `text` needs room for `length` + 1 bytes, since a
// field without trailing blanks is copied whole before the terminator.
void eo46PtoC(char *text, const char *field, int length)
{
    std::size_t used = length > 0 ? static_cast<std::size_t>(length) : 0;
    while (used > 0 && field[used - 1] == ' ') {
        --used;
    }
    std::memcpy(text, field, used);
    text[used] = '\0';
}

int sp77sprintf(char *buffer, int size, const char *format, ...)
{
    if (size <= 0) {
        return 0;
    }
    va_list args;
    va_start(args, format);
    const int wanted = std::vsnprintf(buffer, static_cast<std::size_t>(size), format, args);
    va_end(args);
    if (wanted < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // vsnprintf returns the length the uncut text would have had, so a cut result is reported as
    // what was stored: 12 wanted with size 8 gives 7.
    return wanted < size ? wanted : size - 1;
}

void sql60c_msg_8(int number, int type, const char *label, const char *format, ...)
{
    g_msgCalls.fetch_add(1, std::memory_order_relaxed);
    g_msgLastNumber.store(number, std::memory_order_relaxed);
    const char *typeLabel = type == 2 ? "WNG" : type == 3 ? "INF" : "ERR";
    char text[512];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The size test must precede the index: for cut text `length` is 512 or more and text[length -
    // 1] would lie outside the array.
    const bool hasNewline = length > 0 && static_cast<std::size_t>(length) < sizeof text &&
                            text[length - 1] == '\n';
    std::fprintf(stderr, "%3s %-6d %-8s %s%s", typeLabel, number, label != nullptr ? label : "",
                 length >= 0 ? text : "", hasNewline ? "" : "\n");
    std::fflush(stderr);
}

// Digits that do not fit are cut: 1234 with size 3 leaves "12". A size of zero or less leaves
// `text` untouched.
void sql47_itoa(int value, char *text, int size)
{
    if (size > 0) {
        std::snprintf(text, static_cast<std::size_t>(size), "%d", value);
    }
}

long RTE_MsgTestingCalls(void) { return g_msgCalls.load(std::memory_order_relaxed); }

int RTE_MsgTestingLastNumber(void) { return g_msgLastNumber.load(std::memory_order_relaxed); }
