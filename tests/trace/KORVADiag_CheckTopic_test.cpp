// Check topics: levels, kind and switching.
#include "KORVADiag_CheckTopic.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(KORVADiagCheckTopic, ChecksLevelAndKind)
{
    KORVADiag_CheckTopic check("CONSISTENCY", "Checks of the consistency");
    KORVADiag_CheckTopic other("Vtrace", "named like the other kind");
    EXPECT_STREQ(check.GetTopicKind(), "Check");
    EXPECT_STREQ(other.GetTopicKind(), "Check");
    EXPECT_STREQ(check.GetName(), "CONSISTENCY");
    EXPECT_EQ(check.GetLevel(), 0);
    // A level passes when it is not above the topic's own: at level 0, 0 passes and 1 does not.
    EXPECT_TRUE(check.ChecksLevel(0));
    EXPECT_FALSE(check.ChecksLevel(1));

    KORVADiag_CheckTopic *const group[] = {&check, &other, nullptr};
    const char text[] = "consistency=3,vtrace=-2";
    // The length leaves out the array's closing null character.
    KORVADiag_CheckTopic::MultiSwitch(group, text, sizeof text - 1);
    EXPECT_TRUE(check.ChecksLevel(3));
    EXPECT_FALSE(check.ChecksLevel(4));
    // At level -2 even level 0 is refused, so a negative level silences the topic.
    EXPECT_TRUE(other.ChecksLevel(-2));
    EXPECT_FALSE(other.ChecksLevel(-1));
    EXPECT_FALSE(other.ChecksLevel(0));
}

// One thread switches a check topic between levels 1 and 2 while another
// asks it; the thread sanitizer reports the two unless both are atomic.
TEST(KORVADiagCheckTopic, LevelSwitchedWhileAnotherThreadAsks)
{
    KORVADiag_CheckTopic check("C", "");
    KORVADiag_CheckTopic *const group[] = {&check, nullptr};
    // Done before the thread starts, since the initial level 0 would fail ChecksLevel(1) and count
    // as wrong.
    KORVADiag_CheckTopic::MultiSwitch(group, "C=1", 3);
    std::thread switcher([&group] {
        for (int i = 0; i < 1000; ++i) {
            KORVADiag_CheckTopic::MultiSwitch(group, i % 2 == 0 ? "C=2" : "C=1", 3);
        }
    });
    int wrong = 0;
    for (int i = 0; i < 1000; ++i) {
        // Levels 1 and 2 both pass 1 and refuse 3, so a switch between the two calls cannot raise
        // the count.
        wrong += check.ChecksLevel(1) && !check.ChecksLevel(3) ? 0 : 1;
    }
    switcher.join();
    EXPECT_EQ(wrong, 0);
}

}  // namespace
