// Packed decimal numbers as text: the ten's complement, the formatted
// conversion in fixed and floating notation, the free format, parameters out
// of range, and a differential test against a model built on the number's
// digit string.
#include "vsp42.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "support/Hex.h"

namespace {

using testsupport::Bytes;
using testsupport::FromHex;
using testsupport::ToHex;

using FormattedFn = void (*)(const unsigned char *, int, int, int, int, char *, int, int *,
                             ConvResult *);
using FreeFn = void (*)(const unsigned char *, int, char *, int, int *, ConvResult *);

// Positions count from 1, so position 3 is index 2 of the source block.
const int kNumPos = 3;   // the source starts behind two other bytes
const int kDestPos = 4;  // the field starts behind three other characters
// No expected field text contains this character, so a changed cell outside the field can be told
// from an untouched one.
const char kCanary = '#';
// The widest field is 44 characters (len 38 in floating notation) and starts at index 3, which
// leaves canaries behind it.
const int kDestSize = 64;

// The sign place is counted in each format. Floating adds a point and a four-character exponent to
// the digits, and a single digit has no point. Fixed adds a point, and with frac equal to len also
// the 0 before it. For len 5 the widths are 11 for frac -1, 6 for 0, 7 for 2 and 8 for 5.
int Width(int len, int frac)
{
    if (frac < 0) {
        return len == 1 ? 6 : len + 6;
    }
    return frac == 0 ? len + 1 : frac < len ? len + 2 : len + 3;
}

// Check fills this from a real call. The models fill only text, destLen and result, so field must
// not be compared between the two.
struct Outcome {
    std::string text;   // the field's first destLen characters
    std::string field;  // the field's characters up to its width
    int destLen = 0;
    int result = 0;
    bool outsideIntact = true;  // nothing written before the field or after `width`
};

// The source bytes lie at kNumPos of a heap block that ends with them, so a
// read past them is caught by the address sanitizer.
std::unique_ptr<unsigned char[]> PlaceSource(const Bytes &number)
{
    // For an empty number the block holds just the two filler bytes, and position 3 is already
    // past its end.
    std::unique_ptr<unsigned char[]> src(new unsigned char[kNumPos - 1 + number.size()]);
    std::memset(src.get(), 0xEE, kNumPos - 1);
    if (!number.empty()) {
        // The size test before this keeps memcpy away from the data pointer of an empty vector,
        // which may be null.
        std::memcpy(src.get() + kNumPos - 1, number.data(), number.size());
    }
    return src;
}

// Takes the destination as the call left it and cuts out the two views of the field. Negative
// lengths count as 0, because the cast to size_t would turn them into huge ones.
Outcome Check(const char *dest, int width, int destLen, ConvResult result)
{
    Outcome o;
    o.destLen = destLen;
    o.result = result;
    o.text = std::string(dest + kDestPos - 1, static_cast<std::size_t>(std::max(destLen, 0)));
    o.field = std::string(dest + kDestPos - 1, static_cast<std::size_t>(std::max(width, 0)));
    o.outsideIntact = true;
    for (int i = 0; i < kDestSize; ++i) {
        // With width 7 the cells 3 to 9 may hold anything and the others must still be canaries.
        // With width 0 no cell may have changed.
        if ((i < kDestPos - 1 || i >= kDestPos - 1 + width) && dest[i] != kCanary) {
            o.outsideIntact = false;
        }
    }
    return o;
}

// Runs one conversion between canaries. destLen and result start at -7 and 77, values that no case
// expects, so an output the function fails to set makes the comparison fail.
Outcome RunFormatted(FormattedFn fn, const Bytes &number, int numLen, int len, int frac,
                     int numPos = kNumPos, int destPos = kDestPos)
{
    const auto src = PlaceSource(number);
    char dest[kDestSize];
    std::memset(dest, kCanary, sizeof dest);
    int destLen = -7;
    ConvResult result = 77;
    fn(src.get(), numPos, len, frac, numLen, dest, destPos, &destLen, &result);
    // With a format or destPos outside these limits nothing may be written, so the field width
    // handed to Check is 0. numPos and numLen are left out because a bad value there still fills
    // the field with stars.
    const bool inRange = len >= 1 && len <= 38 && frac >= -1 && frac <= len && destPos >= 1;
    return Check(dest, inRange ? Width(len, frac) : 0, destLen, result);
}

Outcome RunFree(FreeFn fn, const Bytes &number, int numPos = kNumPos, int destPos = kDestPos)
{
    const auto src = PlaceSource(number);
    char dest[kDestSize];
    std::memset(dest, kCanary, sizeof dest);
    int destLen = -7;
    ConvResult result = 77;
    fn(src.get(), numPos, dest, destPos, &destLen, &result);
    // 41 is the widest free text: a blank, the minus place, the point and 38 digits. It is also
    // the number of stars on overflow.
    return Check(dest, destPos >= 1 ? 41 : 0, destLen, result);
}

// The 20 bytes of a full-length number from the leading bytes given.
Bytes Full(const std::string &hex)
{
    // The free format takes no length argument, so its source needs the exponent byte and all 19
    // mantissa bytes, 38 digits.
    Bytes b = FromHex(hex);
    b.resize(20, 0);
    return b;
}

TEST(Sp42Complement, KnownMantissas)
{
    // Trailing zeros stay, the last nonzero digit is taken from 10 and those before it from 9, so
    // 123450 becomes 876550. 50 is its own complement, and the exponent byte is not touched.
    const struct {
        const char *before, *after;
    } cases[] = {
        {"c3123450", "c3876550"}, {"c0123000", "c0877000"}, {"c010", "c090"},     {"c050", "c050"},
        {"c0000000", "c0000000"}, {"c0010000", "c0990000"}, {"c09900", "c00100"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        Bytes b = FromHex(c.before);
        sp42complement(b.data(), static_cast<int>(b.size()));
        EXPECT_EQ(ToHex(b), c.after);
        // Complementing twice must give the first number back, which also holds for a zero
        // mantissa.
        sp42complement(b.data(), static_cast<int>(b.size()));
        EXPECT_EQ(ToHex(b), c.before);
    }
    unsigned char one = 0x55;
    // With a size of 1 or 0 there is no mantissa byte, so the single byte must survive both calls.
    sp42complement(&one, 1);
    sp42complement(&one, 0);
    EXPECT_EQ(one, 0x55);
}

// Over every two-byte mantissa: the complement is 10000 minus its value,
// with 0 staying 0.
TEST(Sp42Complement, IsTenThousandMinusValue)
{
    for (int v = 0; v < 10000; ++v) {
        // Packs the thousands and hundreds digits, and the next lambda the tens and units: 1234
        // gives 0x12 and 0x34.
        auto bcd = [](int x) {
            return static_cast<unsigned char>((x / 1000 % 10) << 4 | (x / 100 % 10));
        };
        auto bcdLow = [](int x) { return static_cast<unsigned char>((x / 10 % 10) << 4 | x % 10); };
        unsigned char num[3] = {0xC4, bcd(v), bcdLow(v)};
        sp42complement(num, 3);
        const int want = v == 0 ? 0 : 10000 - v;
        // A plain comparison that stops at the first wrong value, instead of up to 10000 separate
        // failure messages.
        if (num[0] != 0xC4 || num[1] != bcd(want) || num[2] != bcdLow(want)) {
            FAIL() << v << " gives " << ToHex(num, 3);
        }
    }
}

// result is 0 when the text is exact, 1 when a nonzero digit was cut, 2 when the field is filled
// with stars or the source length is below one, and 3 when a half-byte above nine was met.
struct FormattedCase {
    const char *name;
    const char *number;  // hex bytes, exponent byte first
    int numLen, len, frac;
    const char *text;  // the field's first destLen characters
    int result;
};

// c3123450 reads as exponent 0xC3 - 0xC0 = 3 and mantissa .12345, which is 123.45. 3d876550 is the
// same number negative: the exponent is 0x40 - 0x3D = 3 and 876550 is the complement of 123450. In
// the rows with result 3 the text holds what was written before the bad byte, so 12 3a leaves "
// 12".
const FormattedCase kFormatted[] = {
    {"FixedFits", "c3123450", 5, 5, 2, " 123.45", 0},
    {"FixedRightAligned", "c3123450", 5, 7, 2, "   123.45", 0},
    {"FixedNoFractionCuts", "c3123450", 5, 5, 0, "   123", 1},
    {"Floating", "c3123450", 5, 5, -1, " 1.2345E+02", 0},
    {"FloatingOneDigit", "c3123450", 5, 1, -1, " 1E+02", 1},
    {"NegativeFixed", "3d876550", 5, 5, 2, "-123.45", 0},
    {"NegativeFloating", "3d876550", 5, 5, -1, "-1.2345E+02", 0},
    {"FractionCut", "c1123450", 5, 5, 2, "   1.23", 1},
    {"NegativeFractionCut", "3f876550", 5, 5, 2, "  -1.23", 1},
    {"TooManyIntegerDigits", "c5123450", 5, 5, 2, "*******", 2},
    {"IntegerFillsField", "c5123450", 5, 5, 0, " 12345", 0},
    {"NegativeIntegerFillsField", "3b876550", 5, 5, 0, "-12345", 0},
    {"ZeroFixed", "80000000", 5, 5, 2, "   0.00", 0},
    {"ZeroNoFraction", "80000000", 5, 5, 0, "     0", 0},
    {"ZeroFractionOnly", "80000000", 5, 5, 5, " 0.00000", 0},
    {"ZeroFloating", "80000000", 5, 3, -1, " 0.00E+00", 0},
    {"ZeroFloatingOneDigit", "80000000", 5, 1, -1, " 0E+00", 0},
    {"HalfNoFraction", "c050", 2, 5, 0, "     0", 1},
    {"NegativeHalfNoFraction", "4050", 2, 5, 0, "    -0", 1},
    {"HalfFloating", "c050", 2, 5, -1, " 5.0000E-01", 0},
    {"SmallNoFractionIsLoneZero", "bf50", 2, 5, 0, "0", 1},
    {"NegativeSmallNoFractionIsLoneZero", "4150", 2, 5, 0, "0", 1},
    {"SmallFraction", "bf50", 2, 5, 2, "   0.05", 0},
    {"SmallFractionCut", "bf50", 2, 5, 1, "    0.0", 1},
    {"NoDigitReachesNoMinus", "4290", 2, 5, 2, "   0.00", 1},
    {"NegativeSmallFraction", "4150", 2, 5, 2, "  -0.05", 0},
    {"FractionOnlyCut", "bf123450", 5, 5, 5, " 0.01234", 1},
    {"NegativeFractionOnlyFull", "40876550", 5, 5, 5, "-0.12345", 0},
    {"FractionOnlyOneDigit", "c010", 1, 1, 1, " 0.1", 0},
    {"LargestExponent", "ff10", 2, 5, -1, " 1.0000E+62", 0},
    {"SmallestExponent", "8110", 2, 5, -1, " 1.0000E-64", 0},
    {"NegativeSmallestExponent", "7f90", 2, 5, -1, "-1.0000E-64", 0},
    {"SourceLongerUsesShownBytes", "c3123456", 6, 4, -1, " 1.234E+02", 0},
    {"CutDigitInLastUsedByte", "c3123456", 6, 5, -1, " 1.2345E+02", 1},
    {"SourceShorterPadsZeros", "c312", 2, 6, 3, " 120.000", 0},
    {"IntegerPaddedWithZeros", "c512", 2, 5, 0, " 12000", 0},
    {"SourceAbove38ReadsAs38", "c312345678901234567890123456789012345678", 50, 5, 2, " 123.45", 1},
    {"BadFirstByte", "c31a3450", 5, 5, 2, " ", 3},
    {"BadSecondByte", "c3123a50", 5, 5, 2, " 12", 3},
    {"BadHighHalfByte", "c3a03450", 5, 5, -1, " ", 3},
    {"BadByteBeyondShownDigitsIgnored", "c312341a", 6, 4, 1, " 123.4", 0},
    {"BadByteInLastUsedByteOddLen", "c3121a", 4, 3, 0, " 12", 3},
    {"ExponentZeroFloating", "00123450", 5, 5, -1, "***********", 2},
    {"ExponentZeroOneDigit", "00123450", 5, 1, -1, "******", 2},
    {"ExponentZeroNoFraction", "00123450", 5, 5, 0, "******", 2},
    {"ExponentZeroFraction", "00123450", 5, 5, 2, "*******", 2},
    {"ExponentZeroFractionOnly", "00123450", 5, 5, 5, "********", 2},
    {"NumLenZeroFills", "c3", 0, 5, 2, "*******", 2},
    {"NumLenNegativeFills", "c3", -9, 5, -1, "***********", 2},
    {"Len38FractionOnly", "c012345678901234567890123456789012345678", 38, 38, 38,
     " 0.12345678901234567890123456789012345678", 0},
};

TEST(S42Gstr, FieldsOfTheTable)
{
    for (const FormattedCase &c : kFormatted) {
        SCOPED_TRACE(c.name);
        const Outcome o = RunFormatted(s42gstr, FromHex(c.number), c.numLen, c.len, c.frac);
        // The bars make leading and trailing blanks visible in a failure message.
        EXPECT_EQ("|" + o.text + "|", std::string("|") + c.text + "|");
        // destLen can be less than the field width: the lone "0" has length 1 in a field of 6, and
        // a bad digit ends the text early.
        EXPECT_EQ(o.destLen, static_cast<int>(std::strlen(c.text)));
        EXPECT_EQ(o.result, c.result);
        EXPECT_TRUE(o.outsideIntact);
    }
}

TEST(S42Gstr, NumLenOrNumPosBelowOneReadsNothing)
{
    // An empty source: any read of it is out of bounds for the sanitizer.
    for (int numPos : {0, -4}) {
        SCOPED_TRACE(numPos);
        // The format is valid, so the field still gets its Width(5, 2) = 7 stars although no
        // source byte may be read.
        const Outcome o = RunFormatted(s42gstr, Bytes(), 5, 5, 2, numPos);
        EXPECT_EQ(o.text, "*******");
        EXPECT_EQ(o.result, convOverflow);
        EXPECT_TRUE(o.outsideIntact);
    }
    // Position 1 is acceptable, so here it is the negative numLen alone that leads to the stars.
    const Outcome o = RunFormatted(s42gstr, Bytes(), -3, 5, 2, 1);
    EXPECT_EQ(o.text, "*******");
}

TEST(S42Gstr, FormatOrDestPosOutOfRangeWritesNothing)
{
    // Each row breaks exactly one limit: len below 1 or above 38, frac below -1 or above len, or
    // destPos below 1. The other values stay valid, so a failure points to one check.
    const struct {
        int len, frac, destPos;
    } cases[] = {{0, 0, kDestPos}, {-1, -1, kDestPos}, {39, 2, kDestPos}, {5, -2, kDestPos},
                 {5, 6, kDestPos}, {1, 2, kDestPos},   {5, 2, 0},         {5, 2, -3}};
    for (FormattedFn fn : {s42gstr, s42gchr}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.len << " " << c.frac << " " << c.destPos);
            const Outcome o = RunFormatted(fn, FromHex("c3123450"), 5, c.len, c.frac, kNumPos,
                                           c.destPos);
            // The call must set destLen to 0 even when it refuses the format; the value it started
            // from was -7.
            EXPECT_EQ(o.destLen, 0);
            EXPECT_EQ(o.result, convOverflow);
            EXPECT_TRUE(o.outsideIntact);
        }
    }
}

// s42gchr: the whole field up to the old width, blanks moved to its end.
TEST(S42Gchr, MovesTextLeft)
{
    // "   123.45" becomes "123.45" and three blanks, and destLen drops from 9 to 6 while the
    // result stays that of s42gstr. A text that is one blank only, left by a bad first byte, keeps
    // that blank and length 1.
    const struct {
        const char *name, *number;
        int numLen, len, frac;
        const char *field;  // up to the field width
        int destLen, result;
    } cases[] = {
        {"RightAligned", "c3123450", 5, 7, 2, "123.45   ", 6, 0},
        {"FullFieldStays", "3d876550", 5, 5, 2, "-123.45", 7, 0},
        {"NegativeMoves", "3f876550", 5, 5, 2, "-1.23  ", 5, 1},
        {"Floating", "c3123450", 5, 5, -1, "1.2345E+02 ", 10, 0},
        {"NegativeFloatingStays", "3d876550", 5, 5, -1, "-1.2345E+02", 11, 0},
        {"ZeroNoFraction", "80000000", 5, 5, 0, "0     ", 1, 0},
        {"LoneZeroStays", "bf50", 2, 5, 0, "0", 1, 1},
        {"StarsStay", "c5123450", 5, 5, 2, "*******", 7, 2},
        {"PartialTextMoves", "c3123a50", 5, 5, 2, "12 ", 2, 3},
        {"SignPositionAloneStays", "c31a3450", 5, 5, 2, " ", 1, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome o = RunFormatted(s42gchr, FromHex(c.number), c.numLen, c.len, c.frac);
        // Only as many characters as the row gives are compared, since after a bad digit or for
        // the lone zero the text ends before the field does.
        EXPECT_EQ("|" + o.field.substr(0, std::strlen(c.field)) + "|",
                  std::string("|") + c.field + "|");
        EXPECT_EQ(o.destLen, c.destLen);
        EXPECT_EQ(o.result, c.result);
        EXPECT_TRUE(o.outsideIntact);
    }
}

// The texts are std::string because several rows are built by joining runs of zeros with the digit
// constants.
struct FreeCase {
    const char *name;
    const char *number;  // leading hex bytes; the rest of the 20 bytes are 0
    std::string text;    // s42gostr
    std::string moved;   // s42gochr
    int result;
};

// This and the next constant must stay above the table, whose rows are built from them while the
// file's globals are initialised in order.
const std::string k38 = "12345678901234567890123456789012345678";
const std::string k1212 = "12121212121212121212121212121212121212";

// A value below 1 has two places before the point, a blank and the sign, so c010 gives "  .1". At
// most 38 digits follow the point: 9b10 has exponent -37 and its 1 lands on the last place, while
// bf with 38 digits needs 39 and loses one. Half-bytes are added to '0' unchecked, which makes 0xa
// a colon and 0xf a question mark.
const FreeCase kFree[] = {
    {"Fraction", "c3123450", " 123.45", "123.45", 0},
    {"Negative", "3d876550", "-123.45", "-123.45", 0},
    {"Zero", "80", " 0", "0", 0},
    {"Integer", "c5123450", " 12345", "12345", 0},
    {"IntegerPaddedWithZeros", "c9123450", " 123450000", "123450000", 0},
    {"Tenth", "c010", "  .1", ".1", 0},
    {"Hundredth", "bf10", "  .01", ".01", 0},
    {"NegativeHalf", "4050", " -.5", "-.5", 0},
    {"NegativeFive", "3f50", "-5", "-5", 0},
    {"NegativeFifty", "3e50", "-50", "-50", 0},
    {"ThirtyEightDigitInteger", "e612345678901234567890123456789012345678", " " + k38, k38, 0},
    {"ExponentAbove38", "e712345678901234567890123456789012345678", std::string(41, '*'),
     std::string(41, '*'), 2},
    {"LargestExponent", "ff10", std::string(41, '*'), std::string(41, '*'), 2},
    {"ExponentZero", "00123450", std::string(41, '*'), std::string(41, '*'), 2},
    {"ThirtyEightFractionDigits", "c012121212121212121212121212121212121212", "  ." + k1212,
     "." + k1212, 0},
    {"FractionCutAt38", "bf12121212121212121212121212121212121212", "  .0" + k1212.substr(0, 37),
     ".0" + k1212.substr(0, 37), 1},
    {"ManyZerosAfterPoint", "a6123450", "  ." + std::string(26, '0') + "12345",
     "." + std::string(26, '0') + "12345", 0},
    {"NegativeManyZeros", "5a876550", " -." + std::string(26, '0') + "12345",
     "-." + std::string(26, '0') + "12345", 0},
    {"NoDigitReaches", "8112", "  ." + std::string(38, '0'), "." + std::string(38, '0'), 1},
    {"NegativeNoDigitReaches", "7f88", "  ." + std::string(38, '0'), "." + std::string(38, '0'), 1},
    {"ExactlyAtLimit", "9b10", "  ." + std::string(37, '0') + "1", "." + std::string(37, '0') + "1",
     0},
    {"DigitsNotChecked", "c31a3450", " 1:3.45", "1:3.45", 0},
    {"HalfBytesAboveNine", "c2fa", " ?:", "?:", 0},
    {"UnnormalisedInteger", "c40001", " 0001", "0001", 0},
    {"UnnormalisedFraction", "c105", " 0.5", "0.5", 0},
};

TEST(S42Gostr, TextsOfTheTable)
{
    for (const FreeCase &c : kFree) {
        SCOPED_TRACE(c.name);
        const Outcome o = RunFree(s42gostr, Full(c.number));
        EXPECT_EQ("|" + o.text + "|", "|" + c.text + "|");
        EXPECT_EQ(o.destLen, static_cast<int>(c.text.size()));
        EXPECT_EQ(o.result, c.result);
        EXPECT_TRUE(o.outsideIntact);

        const Outcome m = RunFree(s42gochr, Full(c.number));
        EXPECT_EQ("|" + m.text + "|", "|" + c.moved + "|");
        EXPECT_EQ(m.destLen, static_cast<int>(c.moved.size()));
        EXPECT_EQ(m.result, c.result);
        // The places freed by the move must hold blanks, not remains of the longer text.
        EXPECT_EQ(m.field.substr(c.moved.size(), c.text.size() - c.moved.size()),
                  std::string(c.text.size() - c.moved.size(), ' '));
        EXPECT_TRUE(m.outsideIntact);
    }
}

TEST(S42Gostr, PositionsBelowOne)
{
    for (FreeFn fn : {s42gostr, s42gochr}) {
        // The source is empty, so a read would be caught by the sanitizer. The 41 stars have no
        // leading blank, hence both functions give the same text.
        const Outcome noSource = RunFree(fn, Bytes(), 0);
        EXPECT_EQ(noSource.text, std::string(41, '*'));
        EXPECT_EQ(noSource.result, convOverflow);
        const Outcome noDest = RunFree(fn, Full("c3123450"), kNumPos, 0);
        EXPECT_EQ(noDest.destLen, 0);
        EXPECT_EQ(noDest.result, convOverflow);
        EXPECT_TRUE(noDest.outsideIntact);
    }
}

// ---- Differential test -----------------------------------------------------

// A number as a reader sees it: sign, significant digits (no trailing zeros;
// empty for zero) and exponent e of the value 0.d1 d2 ... times 10^e.
struct Decimal {
    bool negative;
    std::string digits;
    // 123.45 has digits "12345" and e 3; 0.05 has digits "5" and e -1.
    int e;
};

// The packed bytes of the number with room for numLen digits. A negative
// mantissa is 10^k minus the positive one, computed digit by digit.
Bytes Pack(const Decimal &d, int numLen)
{
    // An odd digit count takes a half-filled last byte: 5 digits need 3 bytes. d.digits must not
    // be longer than that, because the resize below would cut it.
    const std::size_t nBytes = static_cast<std::size_t>((numLen + 1) / 2);
    std::string m = d.digits;
    m.resize(2 * nBytes, '0');
    if (d.negative && !d.digits.empty()) {
        int borrow = 0;
        for (std::size_t i = m.size(); i-- > 0;) {
            // Subtracts each digit from 0, starting at the right. For 123450 the 0 stays 0 without
            // a borrow, the 5 gives 5 and a borrow, and then 4, 3, 2, 1 give 5, 6, 7, 8: 876550.
            int v = 0 - (m[i] - '0') - borrow;
            borrow = v < 0 ? 1 : 0;
            m[i] = static_cast<char>('0' + (v + 10) % 10);
        }
    }
    Bytes b(1 + nBytes);
    if (d.digits.empty()) {
        b[0] = 0x80;
    } else {
        // With e from -63 to 63 a positive number gets 0x81 to 0xFF and a negative one 0x01 to
        // 0x7F. Neither range meets the 0x80 of zero or the exponent byte 0 that the tables expect
        // to overflow.
        b[0] = static_cast<unsigned char>(d.negative ? 0x40 - d.e : 0xC0 + d.e);
    }
    for (std::size_t i = 0; i < nBytes; ++i) {
        b[1 + i] = static_cast<unsigned char>((m[2 * i] - '0') << 4 | (m[2 * i + 1] - '0'));
    }
    return b;
}

std::string StripTrailingZeros(std::string s)
{
    while (!s.empty() && s.back() == '0') {
        s.pop_back();
    }
    return s;
}

bool HasNonzero(const std::string &s, std::size_t from)
{
    return from < s.size() && s.find_first_not_of('0', from) != std::string::npos;
}

// Indexes outside the string read as 0. Negative ones are the zeros between the point and the
// first digit, those past the end are padding.
char DigitAt(const std::string &s, int i)
{
    return i >= 0 && i < static_cast<int>(s.size()) ? s[static_cast<std::size_t>(i)] : '0';
}

// The formatted text from the digit string. The format looks at only as many
// source bytes as hold its digits; digits past those bytes are never seen, a
// nonzero digit seen but not shown makes the result "truncated".
Outcome ModelFormatted(const Decimal &d, int numLen, int len, int frac)
{
    Outcome o;
    o.result = 0;
    const int width = Width(len, frac);
    // Digits are seen in whole bytes. With 123456 and len 5 three bytes are seen, so the 6 counts
    // as lost and the result is 1. With len 4 only 1234 is seen, and the result is 0 although 56
    // is missing from the text.
    const int seen = 2 * ((std::min(numLen, len) + 1) / 2);
    const std::string all = d.digits.substr(0, static_cast<std::size_t>(seen));
    const std::string v = StripTrailingZeros(all.substr(0, static_cast<std::size_t>(len)));
    const bool lost = HasNonzero(all, static_cast<std::size_t>(len));
    const bool zero = d.digits.empty();
    // Zero has no exponent of its own. 1 gives it one integer digit and E+00 in floating notation,
    // but with frac equal to len there is no integer place, and 1 would count as overflow below.
    const int e = zero ? (frac == len ? 0 : 1) : d.e;
    const char sign = d.negative && !zero ? '-' : ' ';

    if (frac < 0) {
        std::string m = v.empty() ? "0" : v;
        m.resize(static_cast<std::size_t>(len), '0');
        std::string t(1, sign);
        t += m[0];
        if (len > 1) {
            t += "." + m.substr(1);
        }
        // The text has one digit before the point while the value is 0.d1 d2 ..., so the exponent
        // shown is one less: e 3 gives E+02 and e 0 gives E-01. Its size is at most 64, so two
        // digits are enough.
        const int x = std::abs(e - 1);
        t += std::string("E") + (e >= 1 ? '+' : '-') + static_cast<char>('0' + x / 10) +
             static_cast<char>('0' + x % 10);
        o.text = t;
        o.result = lost ? 1 : 0;
        o.destLen = width;
        return o;
    }
    // A number needs e integer digits and the format has len - frac places for them. 12345 with
    // len 5 and frac 2 needs 5 where 3 exist, so the field is all stars.
    if (e > len - frac) {
        o.text = std::string(static_cast<std::size_t>(width), '*');
        o.result = 2;
        o.destLen = width;
        return o;
    }
    // Below 0.1 without a fraction the text is a single 0, with no sign place and no padding. A
    // value such as 0.5 has e 0 and goes on to the padded form.
    if (frac == 0 && e < 0) {
        o.text = "0";
        o.result = 1;
        o.destLen = 1;
        return o;
    }
    std::string t;
    if (e >= 1) {
        for (int i = 0; i < e; ++i) {
            t += DigitAt(v, i);
        }
    } else {
        t = "0";
    }
    // A minus is written only if a digit of the number gets a place. -0.001 with frac 2 shows as
    // 0.00 without it. With frac 0 only e 0 can be left of the small values, and there -0.5 does
    // show as -0.
    bool anyShown = e >= 1 || frac == 0;
    if (frac > 0) {
        t += '.';
        for (int j = 0; j < frac; ++j) {
            // Place j after the point is digit e + j. For 0.05, with e -1, the first place is
            // index -1 and reads as 0, and the second is the 5.
            t += DigitAt(v, e + j);
            anyShown = anyShown || (e + j >= 0 && e + j < static_cast<int>(v.size()));
        }
    }
    // The first e + frac digits have places and any nonzero digit after them is cut. The sum is
    // negative when the format ends before the number starts, and then all digits count as cut.
    const bool cut = lost || HasNonzero(v, static_cast<std::size_t>(std::max(e + frac, 0)));
    o.result = cut ? 1 : 0;
    if (sign == '-' && anyShown) {
        t = "-" + t;
    }
    // Width includes a sign place, so t is never longer than the field and the subtraction cannot
    // wrap.
    o.text = std::string(static_cast<std::size_t>(width) - t.size(), ' ') + t;
    o.destLen = width;
    return o;
}

// The free-format text from the digit string.
Outcome ModelFree(const Decimal &d)
{
    Outcome o;
    o.result = 0;
    const bool zero = d.digits.empty();
    // Written as the digit 0 with exponent 1, zero takes the integer branch and becomes " 0".
    const std::string v = zero ? "0" : d.digits;
    const int e = zero ? 1 : d.e;
    // The exponent alone decides: ff10 has one significant digit but needs 63 integer digits, so
    // it overflows.
    if (e > 38) {
        o.text = std::string(41, '*');
        o.result = 2;
    } else if (e >= 1) {
        // Takes the integer digits and fills up with zeros, so 12345 with e 9 gives 123450000.
        // Digits left over go behind the point uncut, because 38 digits, a point and the sign
        // still fit into 41 characters.
        std::string t = v.substr(0, std::min<std::size_t>(v.size(), static_cast<std::size_t>(e)));
        t.resize(static_cast<std::size_t>(e), '0');
        if (static_cast<int>(v.size()) > e) {
            t += "." + v.substr(static_cast<std::size_t>(e));
        }
        o.text = (d.negative && !zero ? "-" : " ") + t;
    } else {
        std::string f = std::string(static_cast<std::size_t>(-e), '0') + v;
        // With e -37 the first digit falls on the 38th and last place. From -38 on no digit is
        // shown, and a negative number loses its minus.
        const bool reaches = -e < 38;
        // The last digit of v is nonzero unless the number is zero, so shortening the text here
        // cuts a nonzero digit and must report truncation.
        if (f.size() > 38) {
            f.resize(38);
            o.result = 1;
        }
        o.text = std::string(" ") + (d.negative && reaches ? "-" : " ") + "." + f;
    }
    o.destLen = static_cast<int>(o.text.size());
    return o;
}

// Models what s42gchr and s42gochr add to the other two functions: leading blanks go and destLen
// shrinks by their number. One character is kept even if it is blank. The blanks put behind the
// text are not modelled, the tables check those.
Outcome MoveLeftModel(Outcome o)
{
    std::size_t blanks = 0;
    while (blanks + 1 < o.text.size() && o.text[blanks] == ' ') {
        ++blanks;
    }
    o.text.erase(0, blanks);
    o.destLen -= static_cast<int>(blanks);
    return o;
}

class Random {
public:
    explicit Random(unsigned int seed) : gen_(seed) {}
    // Both ends are included.
    int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen_); }

    // A normalised number of 1 to maxDigits digits, or zero now and then.
    Decimal Number(int maxDigits)
    {
        Decimal d;
        d.negative = Between(0, 1) == 1;
        d.e = Between(-63, 63);
        // Zero comes up about once in 41 draws. It keeps empty digits and is never negative, and
        // its e is ignored by Pack and by both models.
        if (Between(0, 40) == 0) {
            d.negative = false;
            return d;
        }
        const int n = Between(1, maxDigits);
        // The first digit is 1 to 9, which makes the number normalised and keeps the stripping of
        // trailing zeros below from emptying the string.
        d.digits += static_cast<char>('0' + Between(1, 9));
        for (int i = 1; i < n; ++i) {
            // Runs of zeros inside the mantissa now and then.
            d.digits += static_cast<char>('0' + (Between(0, 3) == 0 ? 0 : Between(0, 9)));
        }
        d.digits = StripTrailingZeros(d.digits);
        return d;
    }

private:
    std::mt19937 gen_;
};

// Text, length, result and an untouched outside, or a message saying what differs.
testing::AssertionResult Same(const char *fn, const Outcome &got, const Outcome &want)
{
    // Only the first destLen characters are compared, as a model has no field. Writes outside the
    // field fail the comparison even if the text is right.
    if (got.text == want.text && got.destLen == want.destLen && got.result == want.result &&
        got.outsideIntact) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << fn << " gives |" << got.text << "| destLen " << got.destLen << " result "
           << got.result << (got.outsideIntact ? "" : " and writes outside its field")
           << ", the model |" << want.text << "| destLen " << want.destLen << " result "
           << want.result;
}

TEST(Vsp42Differential, FormattedAgainstModel)
{
    Random rnd(20261218);
    for (int iter = 0; iter < 3000; ++iter) {
        const int numLen = rnd.Between(1, 38);
        // Drawing at most numLen digits makes sure that Pack has room for all of them.
        Decimal d = rnd.Number(numLen);
        const int len = rnd.Between(1, 38);
        const int frac = rnd.Between(-1, len);
        // Half of the fixed formats get a new exponent. For len 5 and frac 2 it lies between -4
        // and 4, where 3 is the largest that fits, so overflow, full fields and numbers too small
        // to show all turn up often.
        if (frac >= 0 && rnd.Between(0, 1) == 0) {
            // Exponents around the largest that fits, where most formats differ.
            d.e = rnd.Between(std::max(-63, -frac - 2), std::min(63, len - frac + 1));
        }
        const Bytes packed = Pack(d, numLen);
        const Outcome want = ModelFormatted(d, numLen, len, frac);
        const Outcome wantMoved = MoveLeftModel(want);
        // The message is built only when an assertion fails, and it holds what is needed to repeat
        // the case by hand.
        const auto where = [&] {
            return testing::Message() << "number " << ToHex(packed) << " numLen " << numLen
                                      << " len " << len << " frac " << frac;
        };
        ASSERT_TRUE(Same("s42gstr", RunFormatted(s42gstr, packed, numLen, len, frac), want))
            << where();
        ASSERT_TRUE(Same("s42gchr", RunFormatted(s42gchr, packed, numLen, len, frac), wantMoved))
            << where();
    }
}

TEST(Vsp42Differential, FreeAgainstModel)
{
    Random rnd(4242);
    for (int iter = 0; iter < 3000; ++iter) {
        Decimal d = rnd.Number(38);
        // Drawn from -63 to 63, many exponents give only stars or only zeros. Half of the numbers
        // are therefore moved to the range around the limits of 38 integer and 38 fraction digits.
        if (rnd.Between(0, 1) == 0) {
            d.e = rnd.Between(-40, 39);
        }
        const Bytes packed = Pack(d, 38);
        const Outcome want = ModelFree(d);
        const auto where = [&] { return testing::Message() << "number " << ToHex(packed); };
        ASSERT_TRUE(Same("s42gostr", RunFree(s42gostr, packed), want)) << where();
        ASSERT_TRUE(Same("s42gochr", RunFree(s42gochr, packed), MoveLeftModel(want))) << where();
    }
}

}  // namespace
