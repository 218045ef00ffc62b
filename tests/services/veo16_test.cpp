// sqlversion's 40-character field and the build number functions.
#include "veo16.h"

#include <clientrte/clientrte.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "RTEBuildNumber_PID2160.h"
#include "RTE_ServicesPlatform.h"

namespace {

TEST(Veo16, VersionFieldHoldsPlatformAndBuildNumber)
{
    char field[41];
    std::memset(field, '#', sizeof field);
    sqlversion(field);
    // The field carries no terminating null: byte 40 must survive, and the comparison below
    // therefore takes exactly 40 characters.
    EXPECT_EQ(field[40], '#');
    std::string expected = std::string("clientrte ") + CLIENTRTE_VERSION + " X64/SUN   123-130-190";
    expected.resize(40, ' ');
    EXPECT_EQ(std::string(field, 40), expected);
}

TEST(Veo16, BuildNumberTextAndInteger)
{
    EXPECT_STREQ(RTEBuildNumber(), "123-130-190");
    // This compares addresses, not text: with both outputs null, the two functions must return the
    // same pointer.
    EXPECT_EQ(RTEBuildNumberEx(nullptr, nullptr), RTEBuildNumber());
    char marker = 'x';
    unsigned long number = 0;
    EXPECT_STREQ(RTEBuildNumberEx(&marker, &number), "123-130-190");
    EXPECT_EQ(marker, ' ');
    EXPECT_EQ(number, 123130190UL);
    // The integer is the text's digits without the hyphens.
    std::string digits;
    for (const char *p = RTEBuildNumber(); *p != '\0'; ++p) {
        if (*p != '-') {
            digits += *p;
        }
    }
    EXPECT_EQ(std::to_string(number), digits);
    // Each output may be null on its own. The 7 and the 'y' are planted so that the second call
    // must store the number again while leaving the marker alone.
    number = 7;
    RTEBuildNumberEx(&marker, nullptr);
    marker = 'y';
    RTEBuildNumberEx(nullptr, &number);
    EXPECT_EQ(marker, 'y');
    EXPECT_EQ(number, 123130190UL);
}

// A build number function without a result, for the null case below.
const char *NoBuildNumber() { return nullptr; }

TEST(Veo16, VersionStringStaysInItsArea)
{
    char text[RTE_VERSION_STRING_SIZE + 8];
    std::memset(text, '#', sizeof text);
    // A platform name of 100 characters overfills the area, so the text must be cut to leave room
    // for its null in the last byte.
    sp100_GetVersionString(std::string(100, 'p').c_str(), RTEBuildNumber, text);
    EXPECT_EQ(std::strlen(text), RTE_VERSION_STRING_SIZE - 1u);
    EXPECT_EQ(text[RTE_VERSION_STRING_SIZE], '#');
    // A null build number adds nothing, but the blank that precedes it stays.
    sp100_GetVersionString("P", NoBuildNumber, text);
    EXPECT_EQ(std::string(text), std::string("clientrte ") + CLIENTRTE_VERSION + " P ");
}

}  // namespace
