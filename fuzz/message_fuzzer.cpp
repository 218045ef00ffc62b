// Message texts on fuzzed numbers, types, labels, components, patterns and
// arguments, each output captured and compared with the line it should be:
// - KORVAErr_MessageOutput without a hook: one line on standard output,
//   "%3s %-6d %-8s " with the type label ("ERR" for 0, 1 and every value
//   outside 0 to 3, "WNG" for 2, three blanks for 3), number and label, then
//   the text, then "\n"; with a hook: nothing printed, the hook gets every
//   argument unchanged and the argument list at the first argument;
// - KORVAErr_MessageList expands its pattern: "%%" is a percent sign, each
//   other conversion takes the next argument as text, a conversion without
//   an argument left stays as written; copies and joins keep the messages;
// - RTE_Message prints one line per message on standard error: the
//   selector's word, component, number, type label and text;
// - sql60c_msg_8 prints "%3s %-6d %-8s " with its type label, number and
//   label, then the text, adding a line end unless the text ends in one.
//
// Input: byte 0 the type (signed), byte 1 the text form (low three bits) and
// the selector (high bits), bytes 2-5 the number; then strings separated by
// zero bytes: label, component, pattern and up to eleven arguments.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "KORVAErr_MessageList.hpp"
#include "KORVAErr_MessageOutput.h"
#include "RTE_Message.hpp"
#include "RTE_ServicesPlatform.h"

namespace {

std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char *text = nullptr;
    const int n = vasprintf(&text, format, args);
    va_end(args);
    Check(n >= 0, "vasprintf");
    const std::string result(text, static_cast<std::size_t>(n));
    std::free(text);
    return result;
}

/* The text forms a message is output with: a fixed format and its arguments. */
struct Text {
    const char *format;
    std::string expected;
};

/* Each format takes up to two texts, the pattern string both times. */
Text TextFor(unsigned form, const std::string &s)
{
    switch (form) {
        case 0: return {"%s", s};
        case 1: return {"%s:%s", s + ":" + s};
        case 2: return {"", ""};
        case 3: return {"100%% %s\n", "100% " + s + "\n"};
        case 4: return {"%.3s|%5s", Format("%.3s|%5s", s.c_str(), s.c_str())};
        default: return {nullptr, ""};
    }
}

/* The message text the list makes of `pattern` and `args`. */
std::string Expand(const std::string &pattern, const std::vector<std::string> &args)
{
    static const char inner[] = "-+ #0123456789.*hlLqjzt";
    std::string out;
    std::size_t next = 0;
    std::size_t i = 0;
    while (i < pattern.size()) {
        if (pattern[i] != '%') {
            out += pattern[i++];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        std::size_t end = i + 1;
        while (end < pattern.size() && std::strchr(inner, pattern[end]) != nullptr) {
            ++end;
        }
        if (end < pattern.size()) {
            ++end; /* the conversion letter */
        }
        out += next < args.size() ? args[next++] : pattern.substr(i, end - i);
        i = end;
    }
    return out;
}

struct HookCall {
    int calls = 0;
    int context = 0, number = 0, type = 0;
    const char *label = nullptr;
    const char *format = nullptr;
    std::string text;
} g_hook;

void Hook(int context, int number, int type, const char *label, const char *format, va_list args)
{
    ++g_hook.calls;
    g_hook.context = context;
    g_hook.number = number;
    g_hook.type = type;
    g_hook.label = label;
    g_hook.format = format;
    g_hook.text.clear();
    if (format != nullptr) {
        char *text = nullptr;
        const int n = vasprintf(&text, format, args);
        Check(n >= 0, "hook text");
        g_hook.text.assign(text, static_cast<std::size_t>(n));
        std::free(text);
    }
}

const char *TypeLabel(int type) { return type == 2 ? "WNG" : type == 3 ? "   " : "ERR"; }

const char *ListTypeLabel(KORVAErr_MessageList::MessageType type)
{
    return type == KORVAErr_MessageList::Warning ? "WNG"
           : type == KORVAErr_MessageList::Info  ? "INF"
                                                 : "ERR";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 6 || size > 2048) {
        return 0;
    }
    const int type = static_cast<std::int8_t>(data[0]);
    const unsigned form = data[1] & 7;
    const unsigned char selector = static_cast<unsigned char>(data[1] >> 3);
    std::int32_t number;
    std::memcpy(&number, data + 2, 4);
    std::vector<std::string> strings = SplitAtZeros(data, size, 6);
    strings.resize(strings.size() < 3 ? 3 : strings.size());
    const std::string &label = strings[0];
    const std::string &component = strings[1];
    const std::string &pattern = strings[2];
    const std::vector<std::string> args(strings.begin() + 3, strings.end());
    const Text text = TextFor(form, pattern);
    /* A null label when the label string is a single "\x01". */
    const char *const labelArg = label == "\x01" ? nullptr : label.c_str();
    const std::string labelShown = labelArg != nullptr ? label : "";

    /* The built-in output. */
    Check(KORVAErr_GetMessageOutputCall() == nullptr, "no hook installed");
    const std::string line = Captured(stdout, [&] {
        KORVAErr_MessageOutput(7, number, type, labelArg, text.format, pattern.c_str(),
                               pattern.c_str());
    });
    Check(line == Format("%3s %-6d %-8s ", TypeLabel(type), number, labelShown.c_str()) +
                      text.expected + "\n",
          "built-in message line");

    /* The hook gets the message instead. */
    Check(KORVAErr_SetMessageOutputCall(Hook) == nullptr, "first hook replaces none");
    g_hook = HookCall();
    const std::string none = Captured(stdout, [&] {
        KORVAErr_MessageOutput(number ^ 1, number, type, labelArg, text.format, pattern.c_str(),
                               pattern.c_str());
    });
    Check(none.empty() && g_hook.calls == 1, "a hook replaces the built-in output");
    Check(g_hook.context == (number ^ 1) && g_hook.number == number && g_hook.type == type &&
              g_hook.label == labelArg && g_hook.format == text.format &&
              g_hook.text == text.expected,
          "the hook gets the message unchanged");
    Check(KORVAErr_SetMessageOutputCall(nullptr) == Hook &&
              KORVAErr_GetMessageOutputCall() == nullptr,
          "hook removed");

    /* Message lists and their printer. */
    const unsigned argCount = static_cast<unsigned>(args.size() > 11 ? 11 : args.size());
    std::vector<const char *> given(10, nullptr);
    for (unsigned i = 0; i < argCount && i < 10; ++i) {
        given[i] = args[i].c_str();
    }
    const auto listType = static_cast<KORVAErr_MessageList::MessageType>(1 + (data[0] & 3) % 3);
    KORVAErr_MessageList list(component.c_str(), "message_fuzzer.cpp", 42, listType,
                              static_cast<unsigned>(number), pattern.c_str(), argCount, given[0],
                              given[1], given[2], given[3], given[4], given[5], given[6], given[7],
                              given[8], given[9]);
    const std::vector<std::string> used(args.begin(),
                                        args.begin() + (argCount > 10 ? 10 : argCount));
    const std::string expanded = Expand(pattern, used);
    Check(list.MessageCount() == 1 && expanded == list.Text(0), "message text expanded");
    Check(list.ArgumentCount(0) == used.size() && component == list.Component(0) &&
              list.Number(0) == static_cast<unsigned>(number) && list.Type(0) == listType,
          "message fields kept");
    KORVAErr_MessageList second(labelShown.c_str(), "f", 1, KORVAErr_MessageList::Info, 7,
                                component.c_str(), 0);
    KORVAErr_MessageList joined = list;
    joined.Join(second);
    joined.Join(joined);
    Check(joined.MessageCount() == 4 && list.MessageCount() == 1, "joined list");

    const std::string word = selector == RTE_MESSAGE_DIAGNOSTIC ? "DIAG"
                             : selector == RTE_MESSAGE_CRASH    ? "CRASH"
                                                                : std::to_string(selector);
    std::string lines;
    for (unsigned i = 0; i < 4; ++i) {
        const bool first = i % 2 == 0;
        lines += word + " " + (first ? component : labelShown) + " " +
                 std::to_string(first ? static_cast<unsigned>(number) : 7u) + " " +
                 (first ? ListTypeLabel(listType) : "INF") + " " +
                 (first ? expanded : Expand(component, {})) + "\n";
    }
    Check(Captured(stderr, [&] { RTE_Message(joined, selector); }) == lines, "RTE_Message lines");
    joined.Clear();
    Check(joined.IsEmpty() && Captured(stderr, [&] { RTE_Message(joined, selector); }).empty(),
          "an empty list prints nothing");

    /* sql60c_msg_8. */
    if (text.format != nullptr) {
        std::string shown = text.expected.substr(0, 511);
        const bool newline = text.expected.size() < 512 && !shown.empty() && shown.back() == '\n';
        const std::string expected = Format("%3s %-6d %-8s ",
                                            type == 2   ? "WNG"
                                            : type == 3 ? "INF"
                                                        : "ERR",
                                            number, labelShown.c_str()) +
                                     shown + (newline ? "" : "\n");
        Check(Captured(stderr,
                       [&] {
                           sql60c_msg_8(number, type, labelArg, text.format, pattern.c_str(),
                                        pattern.c_str());
                       }) == expected,
              "sql60c_msg_8 line");
    }
    return 0;
}
