// sqlgetopt behaves as getopt, sqlgetpid gives the process identifier, and
// the UTF-8 option flag starts false and keeps the last value set.
#include "veo12.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(Veo12, OptionFlagStartsFalseAndKeepsLastValue)
{
    EXPECT_FALSE(sqlIsOptionEncodingUTF8());
    sqlSetOptionEncodingUTF8(true);
    EXPECT_TRUE(sqlIsOptionEncodingUTF8());
    sqlSetOptionEncodingUTF8(true);
    EXPECT_TRUE(sqlIsOptionEncodingUTF8());
    sqlSetOptionEncodingUTF8(false);
    EXPECT_FALSE(sqlIsOptionEncodingUTF8());
}

TEST(Veo12, GetoptResultsAndVariables)
{
    char prog[] = "prog", a[] = "-a", b[] = "-b", value[] = "val", x[] = "-x", rest[] = "rest";
    char *argv[] = {prog, a, b, value, x, rest, nullptr};
    optind = 1;
    opterr = 0;
    EXPECT_EQ(sqlgetopt(6, argv, "ab:"), 'a');
    EXPECT_EQ(sqlgetopt(6, argv, "ab:"), 'b');
    EXPECT_STREQ(optarg, "val");
    EXPECT_EQ(sqlgetopt(6, argv, "ab:"), '?');
    EXPECT_EQ(optopt, 'x');
    EXPECT_EQ(sqlgetopt(6, argv, "ab:"), -1);
    EXPECT_EQ(optind, 5);
    optind = 1;
}

TEST(Veo12, ProcessIdentifier)
{
    int pid = -1;
    sqlgetpid(&pid);
    EXPECT_EQ(pid, static_cast<int>(getpid()));
}

}  // namespace
