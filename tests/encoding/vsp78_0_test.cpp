// Encoding conversion dispatch and converter routines: argument checks,
// terminators, every cell of the table, code pages, and every target size
// with a canary after the buffer.
#include "vsp78_0.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EncodingCodePages.h"
#include "encoding/EncodingByType.h"

namespace {

// A descriptor of the client's own, with a type code that has no converter.
int ByteWhole(const void *, unsigned int byteLength, unsigned int *wholeLength)
{
    *wholeLength = byteLength;
    // Returning 0 says the input ends on a character boundary, so a source of this type is never
    // reported as cut.
    return 0;
}
// Both sizes are 2, yet the type code alone makes the entry functions refuse it: result 5 as a
// source, 6 as a target.
const EncodingDescriptor kType21 = {"Type21", 21, ByteWhole, 2, 2};

// The standard descriptor of the type code, or the test's own one of type 21.
const EncodingDescriptor *Encoding(unsigned int type)
{
    // A code without a standard descriptor silently becomes type 21, so the case tables should use
    // only 0, 19, 20, 22, 23 and 24 for real encodings and 21 for the unknown one.
    const EncodingDescriptor *standard = encodingtest::StandardEncoding(type);
    return standard != nullptr ? standard : &kType21;
}

// Sets the code page for the scope of a test.
class ActiveCodePage {
public:
    // The code page is a global that the converters read, so it has to be in place before the
    // conversion call and stay there until the call returns.
    explicit ActiveCodePage(const tsp81_CodePage *cp) { sp81CodePage = cp; }
    // Goes back to null and not to the former value, so two of these scopes must not nest. Because
    // it is a destructor, it also runs when an ASSERT leaves the test early.
    ~ActiveCodePage() { sp81CodePage = nullptr; }
};

// None of the outputs expected in the guarded tests contains this value, so a changed guard byte
// stands out. A stray write of the same value would go unnoticed.
const unsigned char kCanary = 0xA5;

// One call and everything it should leave behind.
struct ConvertCase {
    // Becomes part of the test name, so it must be unique in the table and use only letters,
    // digits and underscores.
    const char *name;
    // Type codes: 0 is 8-bit text, 20 and 19 are UCS-2 with the high and the low byte first, 22 is
    // UTF-8, 23 and 24 are UCS-4 with the high and the low byte first.
    unsigned int srcType;
    // Its size is passed as the source length. Data with zero bytes needs the constructor that
    // takes a count, since a plain literal would end at the first zero.
    std::string src;
    // destLength is the room the callee is told about; the real buffer is larger, to hold the
    // guard bytes.
    unsigned int destType, destLength;
    int mode;  // 0 sp78convertBuffer, 1 sp78convertString, 2 sp78convertString with terminator
    // 0 is success, 1 a source that ends inside a character, 2 corrupt or unmappable input, 3 no
    // room, 4 no room for the terminator only, 5 and 6 a refused source or target, 7 a null
    // argument.
    int result;
    // Counts source bytes, not characters. After result 2 it depends on the routine:
    // Ucs2ToAsciiUnmapped counts the unmappable character (4), Utf8ToAsciiBadSecondByte counts the
    // lead byte (2), and Utf8ToAsciiOverlongC0 stops before the bad byte (1).
    unsigned int parsed;
    // The exact output, including a terminator if one was added; its size is the expected count of
    // bytes written.
    std::string written;
};

// Names the case in test listings and failure messages.
void PrintTo(const ConvertCase &c, std::ostream *os) { *os << c.name; }

// Builds n zero bytes, for sources and outputs that consist of terminators alone.
const std::string Z(size_t n) { return std::string(n, '\0'); }

// A terminator is added only if the output does not already end with one, and output of just the
// terminator's size does not count as ended: "ab\0" stays at 3 bytes, while a single zero byte
// becomes two. Likewise 00 61 01 00 gets two more bytes, because only its last byte is zero. A cut
// source is converted up to the last whole character and still terminated: "ab" plus E2 82 gives
// result 1, parsed 2 and three bytes written. std::string("ab", 3) takes its third byte from the
// literal's own final zero.
const ConvertCase kCases[] = {
    // Arguments and terminators.
    {"NoRoomBeatsBadEncoding", 21, "", 0, 0, 1, 3, 0, ""},
    {"NoRoomForEmptySource", 22, "", 20, 0, 2, 3, 0, ""},
    {"UnknownSourceType", 21, "a", 0, 8, 1, 5, 0, ""},
    {"UnknownTargetType", 0, "a", 21, 8, 1, 6, 0, ""},
    {"UnknownTargetTypeEmptySource", 0, "", 21, 8, 2, 6, 0, ""},
    {"EmptySourceGetsTerminator", 22, "", 20, 8, 2, 0, 0, Z(2)},
    {"EmptySourceWithoutTerminator", 22, "", 20, 8, 1, 0, 0, ""},
    {"EmptySourceNoRoomForTerminator", 22, "", 23, 3, 2, 4, 0, ""},
    {"Utf8CutInsideSequence", 22, "ab\xE2\x82", 0, 8, 1, 1, 2, "ab"},
    {"Utf8CutGetsTerminator", 22, "ab\xE2\x82", 0, 8, 2, 1, 2, std::string("ab", 3)},
    {"Utf8CutBuffer", 22, "ab\xE2\x82", 20, 8, 0, 1, 2, std::string("\0a\0b", 4)},
    {"SourceEndsWithTerminator", 0, std::string("ab\0", 3), 0, 8, 2, 0, 3, std::string("ab\0", 3)},
    {"OutputOfTerminatorSizeGetsSecond", 0, Z(1), 0, 8, 2, 0, 1, Z(2)},
    {"Ucs2EndsWithTerminator", 20, std::string("\0a\0\0", 4), 19, 8, 2, 0, 4,
     std::string("a\0\0\0", 4)},
    {"Ucs2TerminatorOnlyGetsSecond", 20, Z(2), 20, 8, 2, 0, 2, Z(4)},
    {"PartialTerminatorIsNotOne", 20, std::string("\0a\x01\0", 4), 20, 8, 2, 0, 4,
     std::string("\0a\x01\0\0\0", 6)},
    {"ExactFitNoRoomForTerminator", 0, "abcd", 0, 4, 2, 4, 4, "abcd"},
    {"RoutineFailureAddsNoTerminator", 0, "abcd", 0, 3, 2, 3, 3, "abc"},
    {"Ucs4Terminator", 0, "a", 24, 8, 2, 0, 1, std::string("a\0\0\0\0\0\0\0", 8)},
    {"Ucs4TerminatorNoRoom", 0, "a", 24, 7, 2, 4, 1, std::string("a\0\0\0", 4)},
    {"BufferEmptySource", 22, "", 21, 0, 0, 0, 0, ""},
    {"Ucs2OddLength", 20, std::string("\0a\0", 3), 22, 8, 1, 1, 2, "a"},
    {"Ucs2OddLengthBuffer", 20, std::string("\0a\0b\0", 5), 0, 8, 0, 1, 4, "ab"},
    {"SwappedUcs2OddLengthBuffer", 19, std::string("a\0\x01", 3), 0, 8, 0, 1, 2, "a"},
    {"Ucs4CutBuffer", 23, std::string("\0\0\0a\0\0", 6), 20, 8, 0, 1, 4, std::string("\0a", 2)},

    // Copies and the byte swap.
    {"AsciiCopyCut", 0, "abcdef", 0, 4, 0, 3, 4, "abcd"},
    {"AsciiCopy", 0, "abc", 0, 4, 0, 0, 3, "abc"},
    {"Utf8CopyStopsBeforeCut", 22, "a\xC3\xA9", 22, 2, 0, 3, 1, "a"},
    {"Utf8CopyWholeFits", 22, "a\xC3\xA9", 22, 3, 0, 0, 3, "a\xC3\xA9"},
    {"Ucs2CopyOddRoom", 20, std::string("\0a\0b", 4), 20, 3, 0, 3, 2, std::string("\0a", 2)},
    {"SwappedCopy", 19, std::string("a\0b\0", 4), 19, 8, 0, 0, 4, std::string("a\0b\0", 4)},
    {"SwapAB", 20, std::string("\0A\0B", 4), 19, 8, 0, 0, 4, std::string("A\0B\0", 4)},
    {"SwapThreeByteTarget", 20, std::string("\0A\0B", 4), 19, 3, 0, 3, 2, std::string("A\0", 2)},
    {"SwapBack", 19, std::string("A\0B\0", 4), 20, 4, 0, 0, 4, std::string("\0A\0B", 4)},

    // UCS-2 and UCS-4.
    {"Ucs2ToUcs4", 20, std::string("\0A", 2), 23, 8, 0, 0, 2, std::string("\0\0\0A", 4)},
    {"Ucs2ToUcs4Small", 20, std::string("\0A\0B", 4), 23, 4, 0, 3, 2, std::string("\0\0\0A", 4)},
    {"Ucs2ToSwappedUcs4", 20, std::string("\0A", 2), 24, 8, 0, 6, 0, ""},
    {"SwappedUcs2ToUcs4", 19, std::string("A\0", 2), 23, 8, 0, 6, 0, ""},
    {"SwappedUcs2ToSwappedUcs4", 19, std::string("A\0", 2), 24, 8, 0, 0, 2,
     std::string("A\0\0\0", 4)},
    {"Ucs2D800Stops", 20, std::string("\0A\xD8\0\0B", 6), 23, 16, 0, 5, 2,
     std::string("\0\0\0A", 4)},
    {"Ucs2D8FFStops", 19, std::string("\xFF\xD8", 2), 24, 16, 0, 5, 0, ""},
    {"Ucs2DC00Converted", 20, std::string("\xDC\0", 2), 23, 8, 0, 0, 2,
     std::string("\0\0\xDC\0", 4)},
    {"Ucs2D900Converted", 20, std::string("\xD9\0", 2), 23, 8, 0, 0, 2,
     std::string("\0\0\xD9\0", 4)},
    {"Ucs4ToUcs2", 23, std::string("\0\0\0A\0\0\xDC\0", 8), 20, 8, 0, 0, 8,
     std::string("\0A\xDC\0", 4)},
    {"Ucs4Above16BitsStops", 23, std::string("\0\0\0A\0\x01\0\0", 8), 20, 8, 0, 5, 4,
     std::string("\0A", 2)},
    {"Ucs4D8FFStops", 23, std::string("\0\0\xD8\xFF", 4), 20, 8, 0, 5, 0, ""},
    {"SwappedUcs4ToSwappedUcs2", 24, std::string("A\0\0\0\0\xDC\0\0", 8), 19, 8, 0, 0, 8,
     std::string("A\0\0\xDC", 4)},
    {"SwappedUcs4D800Stops", 24, std::string("\0\xD8\0\0", 4), 19, 8, 0, 5, 0, ""},
    {"Ucs4ToSwappedUcs2", 23, std::string("\0\0\0A", 4), 19, 8, 0, 6, 0, ""},
    {"Ucs4ToUcs2Small", 23, std::string("\0\0\0A\0\0\0B", 8), 20, 2, 0, 3, 4,
     std::string("\0A", 2)},
    {"Ucs4BadValueBeatsSmall", 23, std::string("\x01\0\0A\0\0\0B", 8), 20, 2, 0, 5, 0, ""},
    {"Ucs4ToUtf8", 23, std::string("\0\0\0A", 4), 22, 8, 0, 5, 0, ""},
    {"Ucs4ToAscii", 24, std::string("A\0\0\0", 4), 0, 8, 0, 5, 0, ""},
    {"Ucs4ToUcs4", 23, std::string("\0\0\0A", 4), 23, 8, 0, 5, 0, ""},
    {"Utf8ToUcs4", 22, "A", 24, 8, 0, 6, 0, ""},

    // 8-bit text.
    {"AsciiToUcs2Room5", 0, "abc", 20, 5, 0, 3, 2, std::string("\0a\0b", 4)},
    {"AsciiToSwappedUcs2", 0, "a\xE9", 19, 8, 0, 0, 2, std::string("a\0\xE9\0", 4)},
    {"AsciiToUcs4", 0, "a\xE9", 23, 8, 0, 0, 2, std::string("\0\0\0a\0\0\0\xE9", 8)},
    {"AsciiToSwappedUcs4", 0, "a", 24, 8, 0, 0, 1, std::string("a\0\0\0", 4)},
    {"AsciiToUcs4Small", 0, "ab", 23, 7, 0, 3, 1, std::string("\0\0\0a", 4)},
    {"AsciiToUtf8", 0, "a\xE9", 22, 8, 0, 0, 2, "a\xC3\xA9"},
    {"AsciiToUtf8Small", 0, "a\xE9", 22, 2, 0, 3, 1, "a"},
    {"Ucs2ToAsciiLatin1", 20, std::string("\0a\0\xE9", 4), 0, 8, 0, 0, 4, "a\xE9"},
    {"SwappedUcs2ToAscii", 19, std::string("a\0\xE9\0", 4), 0, 8, 0, 0, 4, "a\xE9"},
    {"Ucs2ToAsciiUnmapped", 20, std::string("\0a\x20\xAC\0b", 6), 0, 8, 0, 2, 4, "a"},
    {"Ucs2ToAsciiSmall", 20, std::string("\0a\0b\0c", 6), 0, 2, 0, 3, 4, "ab"},
    {"Utf8ToAsciiReplaces", 22, "a\xE2\x82\xAC\xF0\x9F\x98\x80z", 0, 8, 0, 0, 9, "a??z"},
    {"Utf8ToAsciiLatin1", 22, "\xC3\xA9\xC2\xA0", 0, 8, 0, 0, 4, "\xE9\xA0"},
    {"Utf8ToAsciiBadSecondByte", 22, "a\xC3\x41", 0, 8, 0, 2, 2, "a"},
    {"Utf8ToAsciiOverlongC0", 22, "a\xC0\x80", 0, 8, 0, 2, 1, "a"},
    {"Utf8ToAsciiSmall", 22, "ab\xC3\xA9", 0, 2, 0, 3, 2, "ab"},
    {"Utf8ToAsciiCutIsExhausted", 22, "a\xE2\x82", 0, 8, 1, 1, 1, "a"},

    // UTF-8 and UCS-2.
    {"Utf8ToUcs2", 22, "a\xC3\xA9\xE2\x82\xAC", 20, 8, 0, 0, 6,
     std::string("\0a\0\xE9\x20\xAC", 6)},
    {"Utf8ToSwappedUcs2Pair", 22, "a\xF0\x9F\x98\x80", 19, 8, 0, 0, 5,
     std::string("a\0\x3D\xD8\0\xDE", 6)},
    {"Utf8ToUcs2OddRoom", 22, "ab", 20, 3, 0, 3, 1, std::string("\0a", 2)},
    {"Utf8ToUcs2PairNoRoom", 22, "a\xF0\x9F\x98\x80", 20, 4, 0, 3, 1, std::string("\0a", 2)},
    {"Utf8ToUcs2Corrupted", 22, "a\x80z", 20, 8, 0, 2, 1, std::string("\0a", 2)},
    {"Ucs2ToUtf8Pair", 20, std::string("\xD8\x3D\xDE\0", 4), 22, 8, 0, 0, 4, "\xF0\x9F\x98\x80"},
    {"SwappedUcs2ToUtf8Pair", 19, std::string("\x3D\xD8\0\xDE", 4), 22, 8, 0, 0, 4,
     "\xF0\x9F\x98\x80"},
    {"Ucs2ToUtf8HighSurrogateLast", 20, std::string("\0a\xD8\x3D", 4), 22, 8, 0, 1, 2, "a"},
    {"Ucs2ToUtf8Small", 20, std::string("\0a\x20\xAC", 4), 22, 3, 0, 3, 2, "a"},
};

// The instantiation below prefixes the suite name with "Cases/", so the plain TESTs that also use
// the name Sp78Convert form a separate suite and take no parameter.
class Sp78Convert : public testing::TestWithParam<ConvertCase> {};

// Runs one row through the entry function its mode selects, then checks the result code, both
// counters, the output bytes and everything behind the output.
TEST_P(Sp78Convert, ResultCountersAndBytes)
{
    const ConvertCase &c = GetParam();
    // The 16 guard bytes also keep data() from being null when the room is 0, so such rows reach
    // the check for room instead of failing as a null argument.
    std::vector<unsigned char> dest(c.destLength + 16, kCanary);
    // No row expects 99, so a counter the callee forgets to set shows up as a mismatch.
    unsigned int written = 99, parsed = 99;
    const unsigned int srcLength = static_cast<unsigned int>(c.src.size());
    // sp78convertBuffer has no terminator argument, so modes 1 and 2 differ only in the flag
    // passed to sp78convertString.
    const int rc = c.mode == 0 ? sp78convertBuffer(Encoding(c.destType), dest.data(), c.destLength,
                                                   &written, Encoding(c.srcType), c.src.data(),
                                                   srcLength, &parsed)
                               : sp78convertString(Encoding(c.destType), dest.data(), c.destLength,
                                                   &written, c.mode == 2, Encoding(c.srcType),
                                                   c.src.data(), srcLength, &parsed);
    EXPECT_EQ(rc, c.result) << "got " << sp78errString(rc);
    EXPECT_EQ(parsed, c.parsed);
    // Has to stop the test, because the next check reads as many bytes as the callee claims to
    // have written.
    ASSERT_LE(written, c.destLength);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(dest.data()), written), c.written);
    // Starts at the written count and not at the end of the room, so unused room must stay
    // untouched too. AsciiToUcs2Room5 writes 4 of its 5 bytes, and the fifth must still hold the
    // canary.
    for (size_t i = written; i < dest.size(); ++i) {
        ASSERT_EQ(dest[i], kCanary) << "byte " << i << " written beyond the count";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Sp78Convert, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ConvertCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(Sp78ConvertString, NullArguments)
{
    // Must stay at least 8 bytes long, the room that the calls below state.
    char dest[8];
    // Starting at 5 makes the later checks for 0 prove that a refused call clears the counters
    // itself.
    unsigned int written = 5, parsed = 5;
    const EncodingDescriptor *a = sp77encodingAscii;
    for (bool string : {true, false}) {
        SCOPED_TRACE(string);
        // Fixes the room at 8 and asks for a terminator in the string variant, so each call below
        // varies just the pointers and the source length.
        auto call = [&](const EncodingDescriptor *de, void *d, unsigned int *w,
                        const EncodingDescriptor *se, const void *s, unsigned int sl,
                        unsigned int *p) {
            return string ? sp78convertString(de, d, 8, w, true, se, s, sl, p)
                          : sp78convertBuffer(de, d, 8, w, se, s, sl, p);
        };
        // The counters are cleared even though the call is refused, so a caller that ignores the
        // result code sees no output and no progress.
        EXPECT_EQ(call(a, dest, &written, nullptr, "a", 1, &parsed), 7);
        EXPECT_EQ(written, 0u);
        EXPECT_EQ(parsed, 0u);
        EXPECT_EQ(call(nullptr, dest, &written, a, "a", 1, &parsed), 7);
        EXPECT_EQ(call(a, dest, &written, a, nullptr, 1, &parsed), 7);
        // With one counter pointer null, the other counter must still read 0 afterwards.
        EXPECT_EQ(call(a, dest, &written, a, "a", 1, nullptr), 7);
        EXPECT_EQ(written, 0u);
        EXPECT_EQ(call(a, nullptr, &written, a, "a", 1, &parsed), 7);
        EXPECT_EQ(parsed, 0u);
        EXPECT_EQ(call(a, dest, nullptr, a, "a", 1, &parsed), 7);
        // A null source is refused only together with a non-zero length; with length 0 it is a
        // valid empty source.
        EXPECT_EQ(call(a, dest, &written, a, nullptr, 0, &parsed), 0);
    }
    // A null source of length 0 with a terminator asked for.
    EXPECT_EQ(sp78convertString(sp77encodingUCS2, dest, 8, &written, true, a, nullptr, 0, &parsed),
              0);
    // The terminator has the size the target encoding uses, 2 bytes for UCS-2, and it counts as
    // written.
    EXPECT_EQ(written, 2u);
}

TEST(Sp78ErrString, Names)
{
    // The position in this array is the result code, so the order must match the numbers used in
    // the case tables.
    const char *const names[] = {"Ok",
                                 "SourceExhausted",
                                 "SourceCorrupted",
                                 "TargetExhausted",
                                 "TargetNotTerminated",
                                 "BadSourceEncoding",
                                 "BadTargetEncoding",
                                 "NullArgument"};
    // The bound is the number of names above and has to grow with the array.
    for (int i = 0; i < 8; ++i) {
        EXPECT_STREQ(sp78errString(i), names[i]);
    }
    // The first code past the end and a negative one must both get the fallback text instead of
    // indexing outside the names.
    EXPECT_STREQ(sp78errString(8), "UnknownResult");
    EXPECT_STREQ(sp78errString(-1), "UnknownResult");
}

TEST(Sp78GetConvertFuncIndex, TypeCodes)
{
    // The index is the row or column in the converter table and does not follow the type codes:
    // code 20 gets 1, while 19 gets 2.
    EXPECT_EQ(sp78getConvertFuncIndex(sp77encodingAscii), 0);
    EXPECT_EQ(sp78getConvertFuncIndex(sp77encodingUCS2), 1);
    EXPECT_EQ(sp78getConvertFuncIndex(sp77encodingUCS2Swapped), 2);
    EXPECT_EQ(sp78getConvertFuncIndex(sp77encodingUTF8), 3);
    EXPECT_EQ(sp78getConvertFuncIndex(sp77encodingUCS4), 4);
    EXPECT_EQ(sp78getConvertFuncIndex(sp77encodingUCS4Swapped), 5);
    // These are neighbours of the valid codes, the gap at 21, and the largest unsigned value,
    // which would turn into -1 if it were treated as signed.
    for (unsigned int type : {1u, 18u, 21u, 25u, 0xFFFFFFFFu}) {
        const EncodingDescriptor d = {"x", type, ByteWhole, 1, 1};
        EXPECT_EQ(sp78getConvertFuncIndex(&d), -1) << type;
    }
}

TEST(Sp78Converter, DispatchByHand)
{
    // A cell is found as source index times 6 plus target index; UTF-8 to UCS-2 is 3 * 6 + 1 = 19.
    const int from = sp78getConvertFuncIndex(sp77encodingUTF8);
    const int to = sp78getConvertFuncIndex(sp77encodingUCS2);
    unsigned char dest[4] = {0, 0, 0, 0};
    unsigned int parsed = 0, written = 0;
    // A routine takes the source arguments first and the target arguments second, the reverse of
    // the entry functions.
    EXPECT_EQ(sp78Converter[from * 6 + to](sp77encodingUTF8, "\xC3\xA9", 2, &parsed,
                                           sp77encodingUCS2, dest, 4, &written),
              0);
    EXPECT_EQ(parsed, 2u);
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(dest[0], 0x00);
    // C3 A9 is U+00E9, stored with the high byte first as 00 E9.
    EXPECT_EQ(dest[1], 0xE9);
    // Cells that share a routine.
    EXPECT_EQ(sp78Converter[1 * 6 + 2], sp78Converter[2 * 6 + 1]);
    // Plain copies of 8-bit text and of UTF-8 share a routine, although a UTF-8 copy must not end
    // inside a character (Utf8CopyStopsBeforeCut). The source descriptor passed in tells the two
    // apart.
    EXPECT_EQ(sp78Converter[0], sp78Converter[3 * 6 + 3]);
    // UCS-4 to 8-bit text is refused with 5 in either byte order, so one routine serves both rows.
    EXPECT_EQ(sp78Converter[4 * 6 + 0], sp78Converter[5 * 6 + 0]);
    // Reading UCS-2 depends on the byte order, so these two cells need different routines.
    EXPECT_NE(sp78Converter[1 * 6 + 0], sp78Converter[2 * 6 + 0]);
}

// A client's own descriptor with a standard type code is asked where its
// whole characters end, once a call, by both entry functions, even where
// its answer differs from the standard descriptor's.
struct OwnWhole {
    // Must not exceed the source length, since the subtraction in OwnWholeLength is unsigned and
    // would wrap around.
    unsigned int cut;  // bytes its wholeCharLength leaves off the end
    // Non-zero means the source ends inside a character and leads to result 1; 0 lets the
    // shortened source count as complete.
    int incomplete;    // and what it returns
};
// wholeCharLength is a plain function pointer without a context argument, so the test hands the
// wanted answer to OwnWholeLength through this global and reads the number of calls from the next
// one.
OwnWhole g_ownWhole;
unsigned int g_ownWholeCalls;

// Ignores the bytes and answers purely from g_ownWhole, so its answer can contradict what the data
// really holds.
int OwnWholeLength(const void *, unsigned int byteLength, unsigned int *wholeLength)
{
    ++g_ownWholeCalls;
    *wholeLength = byteLength - g_ownWhole.cut;
    return g_ownWhole.incomplete;
}

struct OwnDescriptorCase {
    const char *name;
    unsigned int srcType;
    std::string src;
    OwnWhole whole;
    unsigned int destType;
    int result;
    unsigned int parsed;
    std::string written;
};

// The expected values follow the descriptor's answer and not the data. Ucs2CutShort gives 6 bytes
// but leaves 4 off, so 2 are parsed, "a" comes out and the result is 1. SwappedUcs2CutShort also
// leaves bytes off but reports no cut, so the result is 0 with 2 of 4 bytes parsed.
// Ucs4OddTailTakenAsWhole claims all 6 bytes are whole; the routine still converts one full
// character and leaves the 2 odd bytes unparsed with result 0.
const OwnDescriptorCase kOwnDescriptorCases[] = {
    {"AsciiCutShort", 0, "abcd", {2, 1}, 20, 1, 2, std::string("\0a\0b", 4)},
    {"Ucs2CutShort", 20, std::string("\0a\0b\0c", 6), {4, 1}, 0, 1, 2, "a"},
    {"SwappedUcs2CutShort", 19, std::string("a\0b\0", 4), {2, 0}, 0, 0, 2, "a"},
    {"Utf8CutShort", 22, "abc", {1, 1}, 0, 1, 2, "ab"},
    {"Ucs4OddTailTakenAsWhole",
     23,
     std::string("\0\0\0a\0\0", 6),
     {0, 0},
     20,
     0,
     4,
     std::string("\0a", 2)},
    {"SwappedUcs4CutShort",
     24,
     std::string("a\0\0\0b\0\0\0", 8),
     {4, 1},
     19,
     1,
     4,
     std::string("a\0", 2)},
};

// As with Sp78Convert, the "Cases/" prefix separates these tests from the plain TEST of the same
// suite name.
class Sp78OwnDescriptor : public testing::TestWithParam<OwnDescriptorCase> {};

TEST_P(Sp78OwnDescriptor, ItsWholeCharLengthIsHonoured)
{
    const OwnDescriptorCase &c = GetParam();
    // Type code and sizes equal the standard ones, so any difference in the outcome comes from
    // wholeCharLength. The address differs from the standard descriptor's, so recognising an
    // encoding by pointer would not be enough.
    const EncodingDescriptor own = {"Own", c.srcType, OwnWholeLength,
                                    Encoding(c.srcType)->terminatorSize,
                                    Encoding(c.srcType)->minCharSize};
    g_ownWhole = c.whole;
    // Both entry functions must give the same outcome, which is why the string call asks for no
    // terminator.
    for (bool string : {false, true}) {
        SCOPED_TRACE(string ? "sp78convertString" : "sp78convertBuffer");
        unsigned char dest[16];
        unsigned int written = 99, parsed = 99;
        // Reset before each call, so that the count checked below belongs to one entry function.
        g_ownWholeCalls = 0;
        const unsigned int srcLength = static_cast<unsigned int>(c.src.size());
        const int rc = string ? sp78convertString(Encoding(c.destType), dest, sizeof dest, &written,
                                                  false, &own, c.src.data(), srcLength, &parsed)
                              : sp78convertBuffer(Encoding(c.destType), dest, sizeof dest, &written,
                                                  &own, c.src.data(), srcLength, &parsed);
        // Exactly one call: none would mean the standard rule was used instead, and two would mean
        // the question was asked again.
        EXPECT_EQ(g_ownWholeCalls, 1u);
        EXPECT_EQ(rc, c.result) << "got " << sp78errString(rc);
        EXPECT_EQ(parsed, c.parsed);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(dest), written), c.written);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Sp78OwnDescriptor, testing::ValuesIn(kOwnDescriptorCases),
                         [](const testing::TestParamInfo<OwnDescriptorCase> &info) {
                             return std::string(info.param.name);
                         });

// A client's own target descriptor counts by its type code alone, also
// where the call takes the full checks (a source that ends inside a
// character, an empty source) and while the component's descriptor
// pointer of that type code names another encoding.
TEST(Sp78OwnDescriptor, TargetCountsByItsTypeCode)
{
    // Five-byte UCS-2, six-byte UCS-4 and a lone C3 lead byte end inside a character, and one
    // source is empty. No row has equal codes, so redirecting the target's pointer below leaves
    // the source lookup alone.
    const struct {
        unsigned int from, to;
        std::string src;
    } cases[] = {
        {19, 20, std::string("a\0b\0c", 5)},
        {20, 0, std::string("\0a\0b\0", 5)},
        {0, 19, ""},
        {22, 19, "ab\xC3"},
        {23, 20, std::string("\0\0\0a\0\0", 6)},
        {20, 23, std::string("\0a\0", 3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        // Fetched before the global pointer is redirected, because it is also the value that
        // restores the pointer afterwards.
        const EncodingDescriptor *const standard = Encoding(c.to);
        const EncodingDescriptor own = {"Own", c.to, standard->wholeCharLength,
                                        standard->terminatorSize, standard->minCharSize};
        // Handles the target codes 0, 19 and 20 and takes everything else as UCS-4, so a row with
        // another target code needs its own branch here.
        const EncodingDescriptor **const pointer = c.to == 0    ? &sp77encodingAscii
                                                   : c.to == 19 ? &sp77encodingUCS2Swapped
                                                   : c.to == 20 ? &sp77encodingUCS2
                                                                : &sp77encodingUCS4;
        const unsigned int srcLength = static_cast<unsigned int>(c.src.size());
        for (bool string : {false, true}) {
            unsigned char want[16], got[16];
            unsigned int wantWritten = 99, wantParsed = 99, written = 99, parsed = 99;
            // The reference run uses the standard target descriptor while the global pointer is
            // still intact.
            const int wantRc =
                string ? sp78convertString(standard, want, sizeof want, &wantWritten, true,
                                           Encoding(c.from), c.src.data(), srcLength, &wantParsed)
                       : sp78convertBuffer(standard, want, sizeof want, &wantWritten,
                                           Encoding(c.from), c.src.data(), srcLength, &wantParsed);
            *pointer = sp77encodingUTF8;
            // The target's global pointer names UTF-8 during this call only. It is restored before
            // the checks, since an ASSERT that returned earlier would leave the wrong encoding in
            // place for later tests.
            const int rc =
                string ? sp78convertString(&own, got, sizeof got, &written, true, Encoding(c.from),
                                           c.src.data(), srcLength, &parsed)
                       : sp78convertBuffer(&own, got, sizeof got, &written, Encoding(c.from),
                                           c.src.data(), srcLength, &parsed);
            *pointer = standard;
            EXPECT_EQ(rc, wantRc) << (string ? "sp78convertString" : "sp78convertBuffer");
            EXPECT_EQ(parsed, wantParsed);
            // Stops the test here because the comparison below relies on both buffers holding the
            // same number of written bytes; the rest of them is uninitialised.
            ASSERT_EQ(written, wantWritten);
            EXPECT_EQ(std::memcmp(got, want, written), 0);
        }
    }
}

// Conversions between 8-bit text and UCS-2/UCS-4 through a code page.
struct CodePageCase {
    const char *name;
    // Looked up by name, and aliases such as "cp1252" and "latin-9" must work as well.
    const char *codePage;
    unsigned int srcType;
    std::string src;
    unsigned int destType;
    int result;
    unsigned int parsed;
    std::string written;
};

// The euro sign U+20AC is byte 80 in WINDOWS-1252 and A4 in ISO-8859-15, so byte 80 becomes 20 AC
// in UCS-2 under the first page. Byte 81 has no character in WINDOWS-1252 and keeps its value as
// U+0081, whereas U+0080 has no byte there and gives result 2. The expected "\x80" and "a" are
// separate literals because "\x80a" would be read as a single hex escape.
const CodePageCase kCodePageCases[] = {
    {"EuroFrom1252", "WINDOWS-1252", 0, "a\x80", 20, 0, 2, std::string("\0a\x20\xAC", 4)},
    {"EuroFrom1252Swapped", "cp1252", 0, "\x80", 19, 0, 1, std::string("\xAC\x20", 2)},
    {"EuroFrom1252Ucs4", "WINDOWS-1252", 0, "\x80", 23, 0, 1, std::string("\0\0\x20\xAC", 4)},
    {"UndefinedByteKeepsValue", "WINDOWS-1252", 0, "\x81", 20, 0, 1, std::string("\0\x81", 2)},
    {"EuroTo1252", "WINDOWS-1252", 20, std::string("\x20\xAC\0a", 4), 0, 0, 4,
     "\x80"
     "a"},
    {"SwappedEuroToLatin9", "ISO-8859-15", 19, std::string("\xAC\x20", 2), 0, 0, 2, "\xA4"},
    {"EuroFromLatin9", "latin-9", 0, "\xA4", 20, 0, 1, std::string("\x20\xAC", 2)},
    // U+00A4 has no byte in ISO-8859-15 (A4 is the euro sign there).
    {"CurrencySignNotInLatin9", "ISO-8859-15", 20, std::string("\0a\0\xA4", 4), 0, 2, 4, "a"},
    {"C1ControlNotIn1252", "WINDOWS-1252", 20, std::string("\0\x80", 2), 0, 2, 2, ""},
    {"HanNotIn1252", "WINDOWS-1252", 20, std::string("\0a\x4E\x2D", 4), 0, 2, 4, "a"},
    {"Latin1Unchanged", "WINDOWS-1252", 20, std::string("\0\xE9", 2), 0, 0, 2, "\xE9"},
    // UTF-8 to and from 8-bit text does not use the code page.
    {"Utf8IgnoresCodePage", "WINDOWS-1252", 22, "\xE2\x82\xAC", 0, 0, 3, "?"},
};

TEST(Sp78CodePage, Conversions)
{
    for (const CodePageCase &c : kCodePageCases) {
        SCOPED_TRACE(c.name);
        const tsp81_CodePage *cp = sp81FindCodePage(c.codePage);
        ASSERT_NE(cp, nullptr);
        // Lives for one pass of the loop, so each case starts with no code page active and the
        // check after the loop finds null.
        ActiveCodePage active(cp);
        unsigned char dest[16];
        std::memset(dest, kCanary, sizeof dest);
        unsigned int written = 99, parsed = 99;
        const int rc = sp78convertBuffer(Encoding(c.destType), dest, 8, &written,
                                         Encoding(c.srcType), c.src.data(),
                                         static_cast<unsigned int>(c.src.size()), &parsed);
        EXPECT_EQ(rc, c.result) << sp78errString(rc);
        EXPECT_EQ(parsed, c.parsed);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(dest), written), c.written);
    }
    // An unknown name yields null and no default page, which is what the ASSERT in the loop relies
    // on.
    EXPECT_EQ(sp81FindCodePage("KOI8-Z"), nullptr);
    EXPECT_EQ(sp81CodePage, nullptr);
}

// Every byte of both code pages goes to UCS-2 and back unchanged.
TEST(Sp78CodePage, RoundTripOfEveryByte)
{
    // Covers the bytes without a character too: they keep their value on the way out, so they must
    // also be accepted on the way back.
    unsigned char all[256];
    for (int i = 0; i < 256; ++i) {
        all[i] = static_cast<unsigned char>(i);
    }
    for (const tsp81_CodePage *cp : {&sp81CodePageWindows1252, &sp81CodePageISO8859_15}) {
        SCOPED_TRACE(cp->name);
        ActiveCodePage active(cp);
        for (const EncodingDescriptor *wide : {sp77encodingUCS2, sp77encodingUCS2Swapped}) {
            unsigned char ucs2[512], back[256];
            unsigned int w = 0, p = 0;
            // Each byte becomes one two-byte unit, so 256 bytes fill the 512-byte buffer exactly.
            ASSERT_EQ(
                sp78convertBuffer(wide, ucs2, sizeof ucs2, &w, sp77encodingAscii, all, 256, &p), 0);
            ASSERT_EQ(w, 512u);
            // The target has exactly 256 bytes of room, so a unit that turned into more than one
            // byte would fail with 3.
            ASSERT_EQ(
                sp78convertBuffer(sp77encodingAscii, back, sizeof back, &w, wide, ucs2, 512, &p),
                0);
            ASSERT_EQ(p, 512u);
            EXPECT_EQ(std::memcmp(all, back, 256), 0);
        }
    }
}

// Every target size from 0 up to the full output and one beyond, for every
// pair of the six encodings: the full result or 3, the output a prefix of
// the full output, nothing written past the count.
TEST(Sp78Convert, EveryTargetSizeEveryPair)
{
    // The same text in every encoding: "aé€" and, where it fits, U+1F600.
    const std::vector<std::pair<unsigned int, std::string>> texts = {
        {0, "a\xE9z"},
        {20, std::string("\0a\0\xE9\x20\xAC\xD8\x3D\xDE\0\0z", 12)},
        {19, std::string("a\0\xE9\0\xAC\x20\x3D\xD8\0\xDEz\0", 12)},
        {22, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"},
        {23, std::string("\0\0\0a\0\0\0\xE9\0\0\x20\xAC\0\0\0z", 16)},
        {24, std::string("a\0\0\0\xE9\0\0\0\xAC\x20\0\0z\0\0\0", 16)},
    };
    for (const auto &from : texts) {
        // Includes pairs that are refused or that fail on the surrogate pair, such as UCS-2 to
        // UCS-4; for those the full run gives the error to compare with.
        for (const auto &to : texts) {
            SCOPED_TRACE(std::to_string(from.first) + " to " + std::to_string(to.first));
            const EncodingDescriptor *se = Encoding(from.first);
            const EncodingDescriptor *de = Encoding(to.first);
            const unsigned int srcLength = static_cast<unsigned int>(from.second.size());
            std::vector<unsigned char> full(64);
            unsigned int fullWritten = 0, fullParsed = 0;
            const int fullRc = sp78convertBuffer(de, full.data(), 64, &fullWritten, se,
                                                 from.second.data(), srcLength, &fullParsed);
            // 64 bytes exceed what any of these texts can need, so the reference run must never
            // end for lack of room.
            ASSERT_NE(fullRc, 3);
            for (unsigned int size = 0; size <= fullWritten + 1; ++size) {
                SCOPED_TRACE(size);
                // As above, the extra bytes keep data() non-null for size 0.
                std::vector<unsigned char> dest(size + 8, kCanary);
                unsigned int written = 99, parsed = 99;
                const int rc = sp78convertBuffer(de, dest.data(), size, &written, se,
                                                 from.second.data(), srcLength, &parsed);
                // Size 0 is left out because no room gives 3 ahead of everything else, even where
                // nothing would have to be written.
                if (fullRc == 0 && size >= fullWritten && size != 0) {
                    EXPECT_EQ(rc, 0);
                    EXPECT_EQ(parsed, fullParsed);
                    EXPECT_EQ(written, fullWritten);
                } else if (fullRc == 0) {
                    EXPECT_EQ(rc, 3);
                } else {
                    // Either limit may be met first: a small target can run out before the bad
                    // character is reached, or the character can be rejected before the room is
                    // checked.
                    EXPECT_TRUE(rc == fullRc || rc == 3) << rc;
                }
                EXPECT_LE(written, size);
                // Less room can only mean that less of the source is used.
                EXPECT_LE(parsed, fullParsed);
                EXPECT_EQ(std::memcmp(dest.data(), full.data(), written), 0);
                for (size_t i = written; i < dest.size(); ++i) {
                    ASSERT_EQ(dest[i], kCanary) << "byte " << i;
                }
            }
        }
    }
}

}  // namespace

// A refused pair converts nothing and leaves both counters at 0, through
// either entry, whatever the caller's counters held before.
TEST(Sp78Convert, RefusedPairsClearTheCounters)
{
    const unsigned int types[] = {0, 20, 19, 22, 23, 24};
    // 16 bytes are a whole number of characters in each of the six encodings, so no call ends with
    // a cut source. Read as UCS-4 they give 61616161, which does not fit in 16 bits, so UCS-4 to
    // UCS-2 fails with 5 on its first character, also with nothing converted.
    const std::string src(16, 'a');
    for (unsigned int from : types) {
        for (unsigned int to : types) {
            SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
            for (bool string : {false, true}) {
                unsigned char dest[64];
                unsigned int written = 99, parsed = 99;
                // The largest output is 16 characters of 4 bytes, which fills the 64 bytes exactly
                // and leaves no room for a terminator; that gives 4, not a refusal.
                const int rc = string ? sp78convertString(Encoding(to), dest, sizeof dest, &written,
                                                          true, Encoding(from), src.data(), 16,
                                                          &parsed)
                                      : sp78convertBuffer(Encoding(to), dest, sizeof dest, &written,
                                                          Encoding(from), src.data(), 16, &parsed);
                // Refusal is recognised by the result code and not by a list of pairs, so a pair
                // that gains a converter moves to the other branch by itself.
                if (rc == 5 || rc == 6) {
                    EXPECT_EQ(written, 0u);
                    EXPECT_EQ(parsed, 0u);
                } else {
                    // At most 16 bytes can be parsed and 64 written, so 99 can only mean that a
                    // counter was never set.
                    EXPECT_NE(parsed, 99u);
                    EXPECT_NE(written, 99u);
                }
            }
        }
    }
}
