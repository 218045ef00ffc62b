// sqlconcat on 64-character fields: trailing blanks dropped, joined with
// "/", cut after 64 characters, status always 0, nothing past the result.
#include "ven37.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text must not exceed 64 characters: the subtraction is unsigned, so a longer one would wrap
// to a huge count and make std::string throw. "data" gets 60 blanks.
std::string Field64(const std::string &text) { return text + std::string(64 - text.size(), ' '); }

struct ConcatCase {
    const char *name;
    std::string directory, file, joined;
};

// The last three cases bracket the cut. With 64 characters of directory not even the slash fits,
// with 63 the slash takes the last place, and with 40 the name keeps 64 - 40 - 1 = 23 characters.
const ConcatCase kCases[] = {
    {"SpoolData", "/usr/spool", "data", "/usr/spool/data"},
    {"EmptyDirectory", "", "data", "/data"},
    {"DirectoryEndingInSlash", "/usr/", "data", "/usr//data"},
    {"EmptyName", "/usr", "", "/usr/"},
    {"InnerBlanksStay", "/my dir", "a b", "/my dir/a b"},
    {"FullDirectoryCutsEverythingAfterIt", std::string(64, 'd'), "name", std::string(64, 'd')},
    {"SlashIsLastToFit", std::string(63, 'd'), "name", std::string(63, 'd') + "/"},
    {"BothFullCutAt64", std::string(40, 'd'), std::string(64, 'n'),
     std::string(40, 'd') + "/" + std::string(23, 'n')},
};

// Names the case in test listings.
void PrintTo(const ConcatCase &c, std::ostream *os) { *os << c.name; }

class Ven37Sqlconcat : public testing::TestWithParam<ConcatCase> {};

TEST_P(Ven37Sqlconcat, JoinedField)
{
    const ConcatCase &c = GetParam();
    const std::string directory = Field64(c.directory), file = Field64(c.file);
    // One byte more than the field, so that index 64 can show a write past the end.
    char result[65];
    std::fill(result, result + sizeof result, '#');
    char status = 'x';
    sqlconcat(directory.data(), file.data(), result, &status);
    // Comparing all 64 characters also checks the padding: "/usr/spool/data" has 15 characters and
    // must be followed by 49 blanks.
    EXPECT_EQ(std::string(result, 64), Field64(c.joined));
    EXPECT_EQ(result[64], '#');
    EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Ven37Sqlconcat, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ConcatCase> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
