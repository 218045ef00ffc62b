// The services stand-ins that the library relies on: field conversion,
// bounded formatting, number text, message output and the configuration
// directory, each kept within its area.
#include "RTE_ServicesPlatform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "services/RTE_ServicesTesting.h"
#include "services/ServicesChild.h"

namespace {

// Runs small C-style text routines over tables of inputs and expected results. Target areas are
// mostly filled with '#' first, so that a byte just past the permitted end shows whether a routine
// wrote too far. Message output is collected from a forked child, and the configuration directory
// is steered through an environment variable that the last test removes again.
TEST(Eo46, CtoPPadsAndCuts)
{
    struct {
        const char *text;
        int length;
        std::string field;
    } cases[] = {
        {"abc", 6, "abc   "}, {"abcdef", 6, "abcdef"}, {"abcdefgh", 6, "abcdef"},
        {"", 3, "   "},       {nullptr, 2, "  "},      {"x", 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        char field[16];
        std::memset(field, '#', sizeof field);
        eo46CtoP(field, c.text, c.length);
        // The field is blank-padded and carries no terminator, so it is compared by length. The
        // byte after it must still be '#', also when "abcdefgh" is cut to 6 characters.
        EXPECT_EQ(std::string(field, c.field.size()), c.field);
        EXPECT_EQ(field[c.field.size()], '#');
    }
}

TEST(Eo46, PtoCDropsTrailingBlanksOnly)
{
    struct {
        std::string field;
        const char *text;
    } cases[] = {
        {"abc   ", "abc"}, {" a b  ", " a b"}, {"      ", ""}, {"abcdef", "abcdef"}, {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        char text[16];
        std::memset(text, '#', sizeof text);
        eo46PtoC(text, c.field.data(), static_cast<int>(c.field.size()));
        EXPECT_STREQ(text, c.text);
        // The text may take one byte more than the field, for its terminator. A full field such as
        // "abcdef" ends with a zero at index 6, so index 7 must be untouched.
        EXPECT_EQ(text[c.field.size() + 1], '#');
    }
}

TEST(Sp77sprintf, BoundedResultAndCount)
{
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // The size includes the terminator, so "ab1234" is cut to "ab12". The result is the 4
    // characters stored, not the 6 that snprintf would report.
    EXPECT_EQ(sp77sprintf(buffer, 5, "%s%d", "ab", 1234), 4);
    EXPECT_STREQ(buffer, "ab12");
    EXPECT_EQ(buffer[5], '#');
    EXPECT_EQ(sp77sprintf(buffer, 8, "%s", "x"), 1);
    EXPECT_STREQ(buffer, "x");
    buffer[0] = '#';
    // With size 0 there is no room even for a terminator, so the buffer must stay as it was.
    EXPECT_EQ(sp77sprintf(buffer, 0, "%s", "x"), 0);
    EXPECT_EQ(buffer[0], '#');
}

TEST(Sql47Itoa, DigitsWithinSize)
{
    struct {
        int value, size;
        const char *text;
    } cases[] = {
        {0, 8, "0"},      {123, 8, "123"}, {-45, 8, "-45"}, {2147483647, 11, "2147483647"},
        {12345, 3, "12"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        char text[16];
        std::memset(text, '#', sizeof text);
        sql47_itoa(c.value, text, c.size);
        // The size counts the terminator here too: 12345 in 3 bytes keeps "12", and the ten digits
        // of 2147483647 just fit in 11.
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(text[c.size], '#');
    }
}

TEST(Sql60cMsg8, OneLineOnStandardError)
{
    // The first format ends in a newline and the second does not, yet each gives exactly one line.
    // The number is padded to 6 characters and the label to 8, and types 1 and 2 appear as ERR and
    // WNG.
    const auto r = servicestest::RunInChild([](int) {
        sql60c_msg_8(-11987, 1, "TERMID  ", "sqltermid : uname error, %s\n", "text");
        sql60c_msg_8(7, 2, "LBL", "no newline %d", 5);
    });
    EXPECT_EQ(
        r.err,
        "ERR -11987 TERMID   sqltermid : uname error, text\nWNG 7      LBL      no newline 5\n");
    // The calls above were counted in the child's memory only, so the counter is checked with a
    // call made in this process.
    const long before = RTE_MsgTestingCalls();
    sql60c_msg_8(12, 3, "X", "%s", "");
    EXPECT_EQ(RTE_MsgTestingCalls(), before + 1);
    EXPECT_EQ(RTE_MsgTestingLastNumber(), 12);
}

TEST(SqlGetIndependentConfigPath, VariableDefaultAndDelimiter)
{
    struct {
        const char *variable;  // null: unset
        int withDelimiter;
        const char *path;
    } cases[] = {
        {nullptr, 1, "/etc/opt/clientrte/"},
        {nullptr, 0, "/etc/opt/clientrte"},
        {"", 1, "/etc/opt/clientrte/"},
        {"/srv/cfg", 1, "/srv/cfg/"},
        {"/srv/cfg//", 1, "/srv/cfg/"},
        {"/srv/cfg/", 0, "/srv/cfg"},
        {"/", 1, "/"},
        {"/", 0, "/"},
    };
    // Trailing delimiters are dropped before one is added on request, so "/srv/cfg//" gives
    // "/srv/cfg/". The root stays "/" either way, and an empty variable counts as unset.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.variable != nullptr ? c.variable : "(unset)");
        if (c.variable != nullptr) {
            setenv("CLIENTRTE_CONFIG_DIR", c.variable, 1);
        } else {
            unsetenv("CLIENTRTE_CONFIG_DIR");
        }
        char path[RTE_CONFIG_PATH_SIZE];
        char errText[RTE_ERRTEXT_SIZE] = "";
        EXPECT_TRUE(sqlGetIndependentConfigPath(path, c.withDelimiter, errText));
        EXPECT_STREQ(path, c.path);
    }
    // The longest directory that fits with its delimiter, and one more.
    for (std::size_t length : {RTE_CONFIG_PATH_SIZE - 2, RTE_CONFIG_PATH_SIZE - 1}) {
        SCOPED_TRACE(length);
        // The name is "/" plus length - 1 letters. At RTE_CONFIG_PATH_SIZE - 2, the delimiter and
        // the terminator fill the area exactly; one letter more no longer fits.
        setenv("CLIENTRTE_CONFIG_DIR", std::string("/").append(length - 1, 'd').c_str(), 1);
        // The spare bytes lie beyond the size the function may use, so an overrun shows in the '#'
        // check and stays inside this array.
        char path[RTE_CONFIG_PATH_SIZE + 4];
        std::memset(path, '#', sizeof path);
        char errText[RTE_ERRTEXT_SIZE] = "";
        const bool ok = sqlGetIndependentConfigPath(path, 1, errText);
        EXPECT_EQ(ok, length == RTE_CONFIG_PATH_SIZE - 2);
        EXPECT_EQ(path[RTE_CONFIG_PATH_SIZE], '#');
        EXPECT_STREQ(errText, ok ? "" : "configuration directory name too long");
    }
    // The environment belongs to the whole process, so the long name must not remain for code that
    // runs later.
    unsetenv("CLIENTRTE_CONFIG_DIR");
}

}  // namespace
