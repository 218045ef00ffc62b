// KORVAErr_MessageOutput: the built-in line on standard output, and the hook.
#include "KORVAErr_MessageOutput.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// Runs `print` with standard output going to a temporary file; returns what it wrote.
template <typename F>
std::string CaptureStdout(F print)
{
    std::fflush(stdout);
    std::FILE *capture = std::tmpfile();
    if (capture == nullptr) {
        ADD_FAILURE() << "no temporary file";
        return "";
    }
    const int saved = dup(STDOUT_FILENO);
    dup2(fileno(capture), STDOUT_FILENO);
    print();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::string text;
    std::rewind(capture);
    char chunk[256];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, capture)) > 0) {
        text.append(chunk, n);
    }
    std::fclose(capture);
    return text;
}

struct HookRecord {
    int calls = 0;
    int context = 0, number = 0, type = 0;
    const char *label = nullptr;
    const char *format = nullptr;
    std::string text;  // the format expanded with the list the hook received
};
HookRecord g_hook;

void RecordingHook(int context, int number, int type, const char *label, const char *format,
                   va_list args)
{
    ++g_hook.calls;
    g_hook.context = context;
    g_hook.number = number;
    g_hook.type = type;
    g_hook.label = label;
    g_hook.format = format;
    char text[128];
    std::vsnprintf(text, sizeof text, format, args);
    g_hook.text = text;
}

void OtherHook(int, int, int, const char *, const char *, va_list) {}

class KORVAErrMessageOutput : public testing::Test {
protected:
    void SetUp() override { g_hook = HookRecord(); }
    void TearDown() override { KORVAErr_SetMessageOutputCall(nullptr); }
};

TEST_F(KORVAErrMessageOutput, BuiltInLine)
{
    const struct {
        int type, number;
        const char *label;
        const char *expected;
    } cases[] = {
        {2, 42, "RTE", "WNG 42     RTE      x\n"},
        {0, 1, "LABEL", "ERR 1      LABEL    x\n"},
        {1, -5, "A", "ERR -5     A        x\n"},
        {3, 0, "", "    0               x\n"},
        {7, 123456789, "LONGLABEL", "ERR 123456789 LONGLABEL x\n"},
        {-1, 7, "RTE", "ERR 7      RTE      x\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        EXPECT_EQ(CaptureStdout([&] { KORVAErr_MessageOutput(0, c.number, c.type, c.label, "x"); }),
                  c.expected);
    }
}

TEST_F(KORVAErrMessageOutput, FormatsTextAndToleratesNulls)
{
    const char *noLabel = nullptr;
    const char *noFormat = nullptr;
    EXPECT_EQ(CaptureStdout([] {
                  KORVAErr_MessageOutput(9, 17, 2, "SYS", "%s=%d (%c)%%", "errno", 13, 'E');
              }),
              "WNG 17     SYS      errno=13 (E)%\n");
    // Called through a plain pointer: the format check of the declaration would reject a null format.
    void (*output)(int, int, int, const char *, const char *, ...) = KORVAErr_MessageOutput;
    EXPECT_EQ(CaptureStdout([&] { output(0, 3, 0, noLabel, noFormat); }), "ERR 3               \n");
}

TEST_F(KORVAErrMessageOutput, HookGetsMessageAndArgumentsInstead)
{
    EXPECT_EQ(KORVAErr_GetMessageOutputCall(), nullptr);
    EXPECT_EQ(KORVAErr_SetMessageOutputCall(RecordingHook), nullptr);
    EXPECT_EQ(KORVAErr_GetMessageOutputCall(), RecordingHook);

    const char *format = "%s %d %x";
    EXPECT_EQ(
        CaptureStdout([&] { KORVAErr_MessageOutput(-77, 42, 5, "RTE", format, "abc", -3, 255u); }),
        "");
    EXPECT_EQ(g_hook.calls, 1);
    EXPECT_EQ(g_hook.context, -77);
    EXPECT_EQ(g_hook.number, 42);
    EXPECT_EQ(g_hook.type, 5);
    EXPECT_STREQ(g_hook.label, "RTE");
    EXPECT_EQ(g_hook.format, format);
    EXPECT_EQ(g_hook.text, "abc -3 ff");

    EXPECT_EQ(KORVAErr_SetMessageOutputCall(OtherHook), RecordingHook);
    EXPECT_EQ(KORVAErr_SetMessageOutputCall(nullptr), OtherHook);
    EXPECT_EQ(KORVAErr_GetMessageOutputCall(), nullptr);
    EXPECT_EQ(CaptureStdout([] { KORVAErr_MessageOutput(0, 1, 3, "RTE", "back"); }),
              "    1      RTE      back\n");
    EXPECT_EQ(g_hook.calls, 1);
}

std::atomic<int> g_counted{0};

void CountingHook(int, int, int, const char *, const char *, va_list)
{
    g_counted.fetch_add(1, std::memory_order_relaxed);
}

void OtherCountingHook(int, int, int, const char *, const char *, va_list)
{
    g_counted.fetch_add(1, std::memory_order_relaxed);
}

// One thread swaps the hook again and again while another outputs messages;
// every message reaches one of the two hooks. The thread sanitizer reports
// the swap and the output unless both are atomic.
TEST_F(KORVAErrMessageOutput, HookSwappedWhileAnotherThreadOutputs)
{
    g_counted = 0;
    KORVAErr_SetMessageOutputCall(CountingHook);
    std::thread swapper([] {
        for (int i = 0; i < 1000; ++i) {
            KORVAErr_SetMessageOutputCall(i % 2 == 0 ? OtherCountingHook : CountingHook);
        }
    });
    int unknown = 0;
    for (int i = 0; i < 1000; ++i) {
        KORVAErr_MessageOutput(0, i, 0, "RTE", "message %d", i);
        const KORVAErr_MessageOutputCall now = KORVAErr_GetMessageOutputCall();
        unknown += now != CountingHook && now != OtherCountingHook ? 1 : 0;
    }
    swapper.join();
    EXPECT_EQ(g_counted.load(), 1000);
    EXPECT_EQ(unknown, 0);
}

// Two threads install hooks at the same time. Each installation returns the
// hook it replaced, so every hook installed is returned by exactly one later
// installation or is the one left at the end, and the empty start is
// returned once.
TEST_F(KORVAErrMessageOutput, ConcurrentInstallsReturnEachReplacedHookOnce)
{
    KORVAErr_SetMessageOutputCall(nullptr);
    const KORVAErr_MessageOutputCall hooks[2] = {CountingHook, OtherCountingHook};
    struct Tally {
        long installed[2] = {0, 0};
        long returned[3] = {0, 0, 0};  // by hook, and [2] for none
    };
    std::atomic<int> waiting{2};  // both threads start installing together
    const auto install = [&hooks, &waiting](int first, Tally &t) {
        waiting.fetch_sub(1);
        while (waiting.load() != 0) {}
        for (int i = 0; i < 100000; ++i) {
            const int k = (first + i) % 2;
            const KORVAErr_MessageOutputCall previous = KORVAErr_SetMessageOutputCall(hooks[k]);
            ++t.installed[k];
            ++t.returned[previous == hooks[0] ? 0 : previous == hooks[1] ? 1 : 2];
        }
    };
    Tally a, b;
    std::thread other([&] { install(1, b); });
    install(0, a);
    other.join();
    const KORVAErr_MessageOutputCall last = KORVAErr_SetMessageOutputCall(nullptr);
    EXPECT_EQ(a.returned[2] + b.returned[2], 1);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(a.installed[k] + b.installed[k],
                  a.returned[k] + b.returned[k] + (last == hooks[k] ? 1 : 0))
            << "hook " << k;
    }
}

}  // namespace
