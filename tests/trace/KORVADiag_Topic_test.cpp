// The switch text of KORVADiag_Topic::MultiSwitch, over a group of three topics.
#include "KORVADiag_Topic.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "KORVADiag_CheckTopic.hpp"

namespace {

struct SwitchCase {
    const char *name;
    std::string text;         // the switch text, handed over with its full length
    int memory, ipc, system;  // levels afterwards; every topic starts at 1
};

// Names the case in test listings and failure messages.
void PrintTo(const SwitchCase &c, std::ostream *os) { *os << c.name; }

// Items are judged one by one: in the malformed case only the closing IPC=2 is well formed, giving
// 1, 2, 1. The null character case passes its length, 8 + 1 + 5 = 14, because a string built from
// the bare literal would already end at the null and never hold IPC=4.
const SwitchCase kCases[] = {
    {"OneItem", "MEMORY=3", 3, 1, 1},
    {"NamesIgnoreCase", "memory=3,Ipc=4", 3, 4, 1},
    {"CommasBlanksTabs", " MEMORY=2 ,, IPC=5\tSYSTEM=6 ", 2, 5, 6},
    {"StarSetsAll", "*=9", 9, 9, 9},
    {"LaterItemWins", "*=9 ipc=0", 9, 0, 9},
    {"SignedLevels", "MEMORY=-4 IPC=+2 SYSTEM=-0", -4, 2, 0},
    {"LevelLimits", "MEMORY=2147483647 IPC=-2147483648", INT_MAX, INT_MIN, 1},
    {"UnknownNameSkipped", "NOSUCH=5 SYSTEM=7", 1, 1, 7},
    {"PrefixOrLongerNameIsNotTheName", "MEM=5 MEMORYX=5 IP=5", 1, 1, 1},
    {"MalformedItemsSkippedOthersApply", "MEMORY IPC= =4 SYSTEM=x MEMORY=3x IPC=+ SYSTEM=- IPC=2",
     1, 2, 1},
    {"BlanksAroundEqualsMalformed", "MEMORY = 3", 1, 1, 1},
    {"SecondEqualsMalformed", "MEMORY=3=4 IPC==2", 1, 1, 1},
    {"LevelOutOfRangeSkipped", "MEMORY=2147483648 IPC=-2147483649 SYSTEM=99999999999", 1, 1, 1},
    {"EmptyText", "", 1, 1, 1},
    {"OnlySeparators", " ,\t,", 1, 1, 1},
    {"NullCharacterEndsText", std::string("MEMORY=3\0IPC=4", 14), 3, 1, 1},
};

// Adds nothing to the base; it only ties the cases to the test body.
class KORVADiagTopicMultiSwitch : public testing::TestWithParam<SwitchCase> {};

TEST_P(KORVADiagTopicMultiSwitch, Levels)
{
    const SwitchCase &c = GetParam();
    KORVADiag_CheckTopic memory("MEMORY", ""), ipc("IPC", ""), system("SYSTEM", "");
    KORVADiag_Topic *const group[] = {&memory, &ipc, &system, nullptr};
    // Topics start at 0, so raising them to 1 first tells a skipped item, which leaves 1, from one
    // that sets 0, such as ipc=0.
    KORVADiag_Topic::MultiSwitch(group, "*=1", 3);
    KORVADiag_Topic::MultiSwitch(group, c.text.data(), static_cast<int>(c.text.size()));
    EXPECT_EQ(memory.GetLevel(), c.memory);
    EXPECT_EQ(ipc.GetLevel(), c.ipc);
    EXPECT_EQ(system.GetLevel(), c.system);
}

INSTANTIATE_TEST_SUITE_P(Cases, KORVADiagTopicMultiSwitch, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SwitchCase> &info) {
                             // The name becomes part of the test's name, so it must be unique in
                             // the table and free of blanks and punctuation.
                             return std::string(info.param.name);
                         });

TEST(KORVADiagTopic, LengthBoundsTheText)
{
    KORVADiag_CheckTopic memory("MEMORY", ""), ipc("IPC", "");
    KORVADiag_Topic *const group[] = {&memory, &ipc, nullptr};
    // Only "MEMORY=12" of the text counts: "MEMORY=1" here, the rest unread.
    const char text[] = "MEMORY=12 IPC=3";
    // Eight characters end after the first digit, so MEMORY becomes 1, not 12, and IPC keeps its
    // initial 0.
    KORVADiag_Topic::MultiSwitch(group, text, 8);
    EXPECT_EQ(memory.GetLevel(), 1);
    EXPECT_EQ(ipc.GetLevel(), 0);

    // Zero length, negative length and null text each leave the levels from the call above as they
    // were.
    KORVADiag_Topic::MultiSwitch(group, text, 0);
    KORVADiag_Topic::MultiSwitch(group, text, -1);
    KORVADiag_Topic::MultiSwitch(group, nullptr, 10);
    EXPECT_EQ(memory.GetLevel(), 1);
    EXPECT_EQ(ipc.GetLevel(), 0);
}

TEST(KORVADiagTopic, GroupEndsAtNullAndMaySwitchNothing)
{
    KORVADiag_CheckTopic memory("MEMORY", ""), after("AFTER", "");
    // The topic behind the null is out of reach even for the star, so it keeps level 0.
    KORVADiag_Topic *const group[] = {&memory, nullptr, &after};
    KORVADiag_Topic::MultiSwitch(group, "*=4", 3);
    EXPECT_EQ(memory.GetLevel(), 4);
    EXPECT_EQ(after.GetLevel(), 0);
    KORVADiag_Topic *const empty[] = {nullptr};
    // Nothing to compare here: the call only has to return when the first entry is already the
    // null.
    KORVADiag_Topic::MultiSwitch(empty, "*=4", 3);
}

}  // namespace
