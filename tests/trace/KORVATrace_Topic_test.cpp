// Trace topics: levels, kind, printers, groups, and the null printer.
#include "KORVATrace_Topic.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <typeinfo>

#include "RecordingPrinter.hpp"

namespace {

// Sets one topic's level the only way there is: through a switch text.
void SetLevel(KORVATrace_Topic &topic, int level)
{
    KORVATrace_Topic *const group[] = {&topic, nullptr};
    const std::string text = std::string(topic.GetName()) + "=" + std::to_string(level);
    KORVATrace_Topic::MultiSwitch(group, text.c_str(), static_cast<int>(text.size()));
    ASSERT_EQ(topic.GetLevel(), level);
}

TEST(KORVATraceTopic, TracesLevelComparesSigned)
{
    const struct {
        int level, asked;
        bool traces;
    } cases[] = {
        {0, 1, false},
        {0, 0, true},
        {0, -1, true},
        {5, 5, true},
        {5, 6, false},
        {-3, -3, true},
        {-3, -2, false},
        {-3, 0, false},
        {INT_MIN, INT_MIN, true},
        {INT_MAX, INT_MAX, true},
        {INT_MIN, INT_MAX, false},
    };
    KORVATrace_Topic topic("T", "test topic");
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " asked " << c.asked);
        SetLevel(topic, c.level);
        EXPECT_EQ(topic.TracesLevel(c.asked), c.traces);
    }
}

TEST(KORVATraceTopic, NewTopicHasLevelZeroKindAndNullPrinter)
{
    KORVATrace_Topic a("A", "first");
    KORVATrace_Topic b("lower case", "");
    EXPECT_EQ(a.GetLevel(), 0);
    EXPECT_STREQ(a.GetName(), "A");
    EXPECT_STREQ(a.GetDescription(), "first");
    EXPECT_STREQ(a.GetTopicKind(), "Vtrace");
    EXPECT_STREQ(b.GetTopicKind(), "Vtrace");
    const KORVADiag_Topic &asBase = a;
    EXPECT_STREQ(asBase.GetTopicKind(), "Vtrace");

    // Both start with the one shared null printer, which prints nothing.
    EXPECT_EQ(&a.GetTracePrinter(), &KORVATrace_Topic::nullPrinter);
    EXPECT_EQ(&b.GetTracePrinter(), &KORVATrace_Topic::nullPrinter);
    const KORVATrace_LinePrinter &printer = a.GetTracePrinter();
    EXPECT_EQ(typeid(printer), typeid(KORVATrace_NullPrinter));
    a.GetTracePrinter().PrintLn("into nothing", 12);
}

TEST(KORVATraceTopic, SetTracePrinterReplacesOnlyThatTopic)
{
    KORVATrace_Topic a("A", ""), b("B", "");
    RecordingPrinter printer;
    a.SetTracePrinter(&printer);
    EXPECT_EQ(&a.GetTracePrinter(), &printer);
    EXPECT_EQ(&b.GetTracePrinter(), &KORVATrace_Topic::nullPrinter);
    a.GetTracePrinter().PrintLn("line", 4);
    ASSERT_EQ(printer.lines.size(), 1u);
    EXPECT_EQ(printer.lines[0], "line");
}

TEST(KORVATraceTopic, InitGroupStopsAtNullEntry)
{
    KORVATrace_Topic a("A", ""), b("B", ""), c("C", ""), after("AFTER", "");
    RecordingPrinter printer;
    KORVATrace_Topic *const group[] = {&a, &b, &c, nullptr, &after};
    KORVATrace_Topic::InitGroup(group, &printer);
    EXPECT_EQ(&a.GetTracePrinter(), &printer);
    EXPECT_EQ(&b.GetTracePrinter(), &printer);
    EXPECT_EQ(&c.GetTracePrinter(), &printer);
    EXPECT_EQ(&after.GetTracePrinter(), &KORVATrace_Topic::nullPrinter);

    KORVATrace_Topic *const empty[] = {nullptr, &after};
    KORVATrace_Topic::InitGroup(empty, &printer);
    EXPECT_EQ(&after.GetTracePrinter(), &KORVATrace_Topic::nullPrinter);
}

TEST(KORVATraceTopic, MultiSwitchReachesTraceTopicsThroughTheirBase)
{
    KORVATrace_Topic a("ALPHA", ""), b("BETA", "");
    // The group is handed on as a group of bases: each topic must be its base at the same address.
    EXPECT_EQ(static_cast<void *>(static_cast<KORVADiag_Topic *>(&a)), static_cast<void *>(&a));
    KORVATrace_Topic *const group[] = {&a, &b, nullptr};
    const char text[] = "beta=7 ALPHA=2";
    KORVATrace_Topic::MultiSwitch(group, text, sizeof text - 1);
    EXPECT_EQ(a.GetLevel(), 2);
    EXPECT_EQ(b.GetLevel(), 7);
    EXPECT_TRUE(b.TracesLevel(7));
    EXPECT_FALSE(a.TracesLevel(3));
}

// One thread switches a topic between levels 1 and 2 while another asks it;
// every answer is for one of the two levels. The thread sanitizer reports
// the switch and the question unless both are atomic.
TEST(KORVATraceTopic, LevelSwitchedWhileAnotherThreadAsks)
{
    KORVATrace_Topic topic("T", "");
    SetLevel(topic, 1);
    std::thread switcher([&topic] {
        KORVATrace_Topic *const group[] = {&topic, nullptr};
        for (int i = 0; i < 1000; ++i) {
            KORVATrace_Topic::MultiSwitch(group, i % 2 == 0 ? "T=2" : "T=1", 3);
        }
    });
    int wrong = 0;
    for (int i = 0; i < 1000; ++i) {
        const int level = topic.GetLevel();
        wrong += topic.TracesLevel(1) && !topic.TracesLevel(3) && (level == 1 || level == 2) ? 0
                                                                                             : 1;
    }
    switcher.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
