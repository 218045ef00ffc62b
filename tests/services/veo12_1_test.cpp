// GetDefaultDBName with the variable set, unset, empty and too long: the
// name or the reason, and the other output untouched.
#include "veo12_1.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct DbNameCase {
    const char *name;
    const char *value;  // null: unset
    bool ok;
    const char *expected;  // name on success, reason on failure
};

// Eighteen and nineteen characters sit on either side of the length limit. An empty value must
// give the same reason as an unset variable.
const DbNameCase kCases[] = {
    {"Plain", "MYDB", true, "MYDB"},
    {"EighteenCharacters", "ABCDEFGHIJKLMNOPQR", true, "ABCDEFGHIJKLMNOPQR"},
    {"TrailingBlanksDropped", "DB  ", true, "DB"},
    {"Unset", nullptr, false, "CLIENTRTE_DEFAULT_DB not set"},
    {"Empty", "", false, "CLIENTRTE_DEFAULT_DB not set"},
    {"NineteenCharacters", "ABCDEFGHIJKLMNOPQRS", false, "database name longer than 18 characters"},
};

// Names the case in test listings.
void PrintTo(const DbNameCase &c, std::ostream *os) { *os << c.name; }

class Veo121DefaultDBName : public testing::TestWithParam<DbNameCase> {
protected:
    // The environment belongs to the whole process, so a value left behind would reach later
    // tests. TearDown runs even after a failed assertion.
    void TearDown() override { unsetenv("CLIENTRTE_DEFAULT_DB"); }
};

TEST_P(Veo121DefaultDBName, NameOrReason)
{
    const DbNameCase &c = GetParam();
    if (c.value != nullptr) {
        setenv("CLIENTRTE_DEFAULT_DB", c.value, 1);
    } else {
        // The variable may have been inherited from the shell that started the test, so the null
        // case removes it explicitly.
        unsetenv("CLIENTRTE_DEFAULT_DB");
    }
    // The name area is 18 characters plus the terminating null, the reason area 41 bytes. Each has
    // four extra bytes that must keep their '#'.
    char dbName[19 + 4], errText[41 + 4];
    std::memset(dbName, '#', sizeof dbName);
    std::memset(errText, '#', sizeof errText);
    EXPECT_EQ(GetDefaultDBName(dbName, errText), c.ok);
    char *written = c.ok ? dbName : errText;
    char *untouched = c.ok ? errText : dbName;
    const std::size_t size = c.ok ? 19 : 41;
    EXPECT_STREQ(written, c.expected);
    // Checks indexes 19 to 22 after a name, or 41 to 44 after a reason.
    for (std::size_t i = size; i < size + 4; ++i) {
        EXPECT_EQ(written[i], '#') << "past the area at " << i;
    }
    // Even an empty string would put its null here, so the first byte reveals a string stored in
    // the wrong output.
    EXPECT_EQ(untouched[0], '#');
}

INSTANTIATE_TEST_SUITE_P(Cases, Veo121DefaultDBName, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DbNameCase> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
