// Router strings: recognition, the last hop's host name and its service.
#include "veo401.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct RouterCase {
    const char *name;
    std::string str;
    int result;        // expected result of all three functions
    std::string node;  // expected host name when result is 1
    short service;     // expected service when result is 1
};

// Names the case in test listings and failure messages.
void PrintTo(const RouterCase &c, std::ostream *os) { *os << c.name; }

const std::string kLongHost(80, 'h');

const RouterCase kCases[] = {
    {"LowerCaseMarker", "/h/dbhost/S/7210", 0, "", 0},
    {"LeadingBlank", " /H/dbhost", 0, "", 0},
    {"Empty", "", 0, "", 0},
    {"MarkerCutShort", "/H", 0, "", 0},
    {"OtherMarkerFirst", "/S/7210/H/dbhost", 0, "", 0},
    {"OneHop", "/H/dbhost", 1, "dbhost", 0},
    {"OneHopWithService", "/H/dbhost/S/7210", 1, "dbhost", 7210},
    {"TwoHopsBothWithService", "/H/router/S/7200/H/dbhost/S/7210", 1, "dbhost", 7210},
    {"OnlyFirstHopHasService", "/H/router/S/7200/H/dbhost", 1, "dbhost", 0},
    {"ThreeHops", "/H/r1/S/1/H/r2/S/2/H/db/S/3", 1, "db", 3},
    {"MarkerAlone", "/H/", 1, "", 0},
    {"LastHopEmpty", "/H/router/S/7200/H/", 1, "", 0},
    {"NameEndsAtAnySlash", "/H/dbhost/X/9", 1, "dbhost", 0},
    {"UnknownTextStaysInName", "/H/db:host.example/S/7", 1, "db:host.example", 7},
    {"ServiceMarkerLowerCase", "/H/dbhost/s/7210", 1, "dbhost", 0},
    {"ServiceSixDigitsCutAtFive", "/H/dbhost/S/123456", 1, "dbhost", 12345},
    {"ServiceKeepsLow16Bits", "/H/dbhost/S/99999", 1, "dbhost",
     static_cast<short>(static_cast<unsigned short>(34463))},
    {"ServiceBeginsWithLetter", "/H/dbhost/S/x7210", 1, "dbhost", 0},
    {"ServiceDigitsEndAtNonDigit", "/H/dbhost/S/72a10", 1, "dbhost", 72},
    {"ServiceEmpty", "/H/dbhost/S/", 1, "dbhost", 0},
    {"ServiceLeadingZeros", "/H/dbhost/S/00042", 1, "dbhost", 42},
    {"ServiceMarkerAfterOtherText", "/H/dbhost/X/1/S/9", 1, "dbhost", 9},
    {"DoubledMarker", "/H//H/dbhost/S/9", 1, "dbhost", 9},
    // The host name skips from marker to marker; the service search steps one
    // character at a time and so finds the marker that overlaps the first.
    {"OverlappingMarkers", "/H/H/S/5", 1, "H", 5},
    {"LastHost80Characters", "/H/r/S/1/H/" + kLongHost + "/S/7", 1, kLongHost.substr(0, 67), 7},
    {"LastHost67Characters", "/H/" + kLongHost.substr(0, 67), 1, kLongHost.substr(0, 67), 0},
    {"LastHost68Characters", "/H/" + kLongHost.substr(0, 68), 1, kLongHost.substr(0, 67), 0},
};

class Eo40RouterString : public testing::TestWithParam<RouterCase> {};

TEST_P(Eo40RouterString, ResultNodeAndService)
{
    const RouterCase &c = GetParam();
    EXPECT_EQ(eo40NiIsHopbridgeSring(c.str.c_str()), c.result);

    // The node area holds 68 characters; everything after it must stay as it was.
    char node[100];
    std::memset(node, 0x55, sizeof node);
    EXPECT_EQ(eo40NiExtractDBNodeFromHopbridgeSring(c.str.c_str(), node), c.result);
    for (std::size_t i = 68; i < sizeof node; ++i) {
        ASSERT_EQ(node[i], 0x55) << "written past the node area at " << i;
    }
    short service = 0x1234;
    EXPECT_EQ(eo40NiExtractServiceFromHopbridgeSring(c.str.c_str(), &service), c.result);

    if (c.result == 1) {
        ASSERT_NE(std::memchr(node, '\0', 68), nullptr);
        EXPECT_EQ(std::string(node), c.node);
        EXPECT_EQ(service, c.service);
    } else {
        for (unsigned char b : node) {
            ASSERT_EQ(b, 0x55) << "node touched on a non-router string";
        }
        EXPECT_EQ(service, 0x1234) << "service touched on a non-router string";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Eo40RouterString, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<RouterCase> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
