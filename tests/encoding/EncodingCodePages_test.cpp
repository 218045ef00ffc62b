// The code pages of the encoding component: lookup by name and alias, every
// byte of every code page through the conversions and back, the C library's
// iconv as a second opinion, and characters a code page cannot take.
#include "EncodingCodePages.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>

#include "vsp78_0.h"

namespace {

// Sets the code page for the scope of a test.
class ActiveCodePage {
public:
    explicit ActiveCodePage(const tsp81_CodePage *cp) { sp81CodePage = cp; }
    ~ActiveCodePage() { sp81CodePage = nullptr; }
};

struct NameCase {
    const char *name;   // as a client writes it
    const char *table;  // name of the table it finds; null: none
};

const NameCase kNames[] = {
    {"WINDOWS-1252", "WINDOWS-1252"},
    {"windows-1250", "WINDOWS-1250"},
    {"cp1250", "WINDOWS-1250"},
    {"Windows_1250", "WINDOWS-1250"},
    {"latin2", "ISO-8859-2"},
    {"ISO_8859-2", "ISO-8859-2"},
    {"iso8859_2", "ISO-8859-2"},
    {"ISO-8859-1", "ISO-8859-1"},
    {"latin1", "ISO-8859-1"},
    {"LATIN-9", "ISO-8859-15"},
    {"latin-10", "ISO-8859-16"},
    {"ISO-8859-11", "ISO-8859-11"},
    {"KOI8-R", "KOI8-R"},
    {"koi8_u", "KOI8-U"},
    {"ibm437", "IBM437"},
    {"437", "IBM437"},
    {"cp850", "IBM850"},
    {"IBM852", "IBM852"},
    {"cp866", "IBM866"},
    {"macintosh", "MACINTOSH"},
    {"mac_roman", "MACINTOSH"},
    {"cyrillic", "ISO-8859-5"},
    {"windows-874", "WINDOWS-874"},
    {"ebcdic-cp-us", "IBM037"},
    // Every character but an ASCII letter or digit separates, as in Python's
    // registry: a colon, a dot, a slash, blanks around the name, and the
    // bytes of a non-ASCII character (U+00E9 in UTF-8, and a stray 0xFF).
    {"ISO_8859-1:1987", "ISO-8859-1"},
    {"ISO_8859-5:1988", "ISO-8859-5"},
    {"ebcdic.cp.us", "IBM037"},
    {"cp/gr", "IBM869"},
    {"  latin 1 ", "ISO-8859-1"},
    {"latin.1", "ISO-8859-1"},  // Python's registry finds none: "." names a package
    {"latin\303\2511", "ISO-8859-1"},
    {"\377koi8-r", "KOI8-R"},
    // No such code page: a number of none, a multi-byte encoding, 7-bit ASCII,
    // a name that only starts like one, and names of separators only.
    {"ISO-8859-12", nullptr},
    {"UTF-8", nullptr},
    {"US-ASCII", nullptr},
    {"cp12", nullptr},
    {"windows-12500", nullptr},
    {"cp1252x", nullptr},
    {"", nullptr},
    {" -_:./", nullptr},
};

void ExpectFinds(const NameCase &c)
{
    SCOPED_TRACE(c.name);
    const tsp81_CodePage *cp = sp81FindCodePage(c.name);
    if (c.table == nullptr) {
        EXPECT_EQ(cp, nullptr);
    } else {
        ASSERT_NE(cp, nullptr);
        EXPECT_STREQ(cp->name, c.table);
    }
}

TEST(EncodingCodePages, FoundByNameAndAlias)
{
    for (const NameCase &c : kNames) {
        ExpectFinds(c);
    }
    EXPECT_EQ(sp81FindCodePage(nullptr), nullptr);
    EXPECT_EQ(sp81FindCodePage("cp1252"), &sp81CodePageWindows1252);
    EXPECT_EQ(sp81FindCodePage("latin9"), &sp81CodePageISO8859_15);
}

// Every name that Python's codec registry knows, written with other
// separators and in other case, finds the table of the codec the registry
// gives for it, and nothing when that codec is not a single-byte code page
// (the list is generated from the registry by gen_codepages.py).
const NameCase kPythonNames[] = {
#include "CodePagePythonNames.inc"
};

TEST(EncodingCodePages, FindsWhatPythonsRegistryFinds)
{
    for (const NameCase &c : kPythonNames) {
        ExpectFinds(c);
    }
}

// Every code page of the list is found by its own table name, once.
TEST(EncodingCodePages, ListedOnceAndFoundByTableName)
{
    unsigned int count = 0;
    for (; sp81CodePageAt(count) != nullptr; ++count) {
        const tsp81_CodePage *cp = sp81CodePageAt(count);
        SCOPED_TRACE(cp->name);
        EXPECT_EQ(sp81FindCodePage(cp->name), cp);
        for (unsigned int k = 0; k < count; ++k) {
            EXPECT_STRNE(sp81CodePageAt(k)->name, cp->name);
        }
    }
    EXPECT_GE(count, 60u);
}

// Each byte of each code page goes to UCS-2 (both byte orders) and back. It
// comes back unchanged unless the code page has a second byte for the same
// character, in which case the character goes to the byte listed first.
TEST(EncodingCodePages, EveryByteThroughUcs2AndBack)
{
    unsigned char all[256];
    for (int i = 0; i < 256; ++i) {
        all[i] = static_cast<unsigned char>(i);
    }
    for (unsigned int i = 0; sp81CodePageAt(i) != nullptr; ++i) {
        const tsp81_CodePage *cp = sp81CodePageAt(i);
        SCOPED_TRACE(cp->name);
        ActiveCodePage active(cp);
        for (const EncodingDescriptor *wide : {sp77encodingUCS2, sp77encodingUCS2Swapped}) {
            unsigned char ucs2[512], back[256];
            unsigned int w = 0, p = 0;
            ASSERT_EQ(
                sp78convertBuffer(wide, ucs2, sizeof ucs2, &w, sp77encodingAscii, all, 256, &p), 0);
            ASSERT_EQ(w, 512u);
            ASSERT_EQ(
                sp78convertBuffer(sp77encodingAscii, back, sizeof back, &w, wide, ucs2, 512, &p),
                0);
            ASSERT_EQ(p, 512u);
            ASSERT_EQ(w, 256u);
            int changed = 0;
            for (int b = 0; b < 256; ++b) {
                if (back[b] != b) {
                    ++changed;
                    EXPECT_EQ(cp->toUCS2[back[b]], cp->toUCS2[b]) << "byte " << b;
                    EXPECT_LT(back[b], b) << "byte " << b;
                }
            }
            const bool twoBytesPerCharacter = std::strcmp(cp->name, "MAC-ARABIC") == 0 ||
                                              std::strcmp(cp->name, "MAC-FARSI") == 0 ||
                                              std::strcmp(cp->name, "CP875") == 0 ||
                                              std::strcmp(cp->name, "CP1006") == 0;
            EXPECT_EQ(changed != 0, twoBytesPerCharacter);
        }
    }
}

// Where two bytes stand for one character, the character goes back to the
// lower byte: plain ASCII text stays ASCII under MAC-ARABIC and MAC-FARSI,
// and the substitute character of CP875 is the EBCDIC one.
struct SharedUnitCase {
    const char *table;
    unsigned int unit;
    unsigned char byte;  // the byte it goes back to
};
const SharedUnitCase kSharedUnits[] = {
    {"MAC-ARABIC", 0x20, 0x20}, {"MAC-ARABIC", 0x28, 0x28}, {"MAC-ARABIC", 0x7D, 0x7D},
    {"MAC-FARSI", 0x20, 0x20},  {"MAC-FARSI", 0x5F, 0x5F},  {"CP875", 0x1A, 0x3F},
    {"CP1006", 0xFE8E, 0xB1},
};

TEST(EncodingCodePages, SharedCharacterGoesToLowerByte)
{
    for (const SharedUnitCase &c : kSharedUnits) {
        SCOPED_TRACE(c.table);
        const tsp81_CodePage *cp = sp81FindCodePage(c.table);
        ASSERT_NE(cp, nullptr);
        unsigned char byte = 0;
        ASSERT_EQ(sp81CodePageByte(cp, c.unit, &byte), 1) << "unit " << c.unit;
        EXPECT_EQ(byte, c.byte) << "unit " << c.unit;
    }
}

// The C library's iconv, where it knows a code page under the table's name,
// agrees on every byte that both define, except the few bytes listed, where
// the tables follow Python's codecs: newer mappings (the euro sign, U+2206
// for the increment sign, U+F8FF for the maker's logo) and control
// characters that iconv moves about in IBM and EBCDIC pages.
struct IconvDifference {
    const char *table;
    int byte;
};
const IconvDifference kIconvDifferences[] = {
    {"MACINTOSH", 0xC6}, {"MACINTOSH", 0xF0}, {"MAC-CYRILLIC", 0xFF}, {"CP856", 0x1A},
    {"CP856", 0x1C},     {"CP856", 0x7F},     {"CP856", 0xEE},        {"CP856", 0xFA},
    {"CP875", 0x74},     {"CP875", 0xDD},     {"IBM1026", 0x9D},      {"IBM1026", 0xBC},
    {"IBM273", 0xBC},    {"IBM424", 0x78},
};

bool KnownDifference(const char *table, int byte)
{
    for (const IconvDifference &d : kIconvDifferences) {
        if (std::strcmp(d.table, table) == 0 && d.byte == byte) {
            return true;
        }
    }
    return false;
}

TEST(EncodingCodePages, AgreesWithIconv)
{
    int compared = 0;
    for (unsigned int i = 0; sp81CodePageAt(i) != nullptr; ++i) {
        const tsp81_CodePage *cp = sp81CodePageAt(i);
        iconv_t cd = iconv_open("UCS-2BE", cp->name);
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            continue;
        }
        ++compared;
        SCOPED_TRACE(cp->name);
        for (int b = 0; b < 256; ++b) {
            char in[1] = {static_cast<char>(b)};
            unsigned char out[4] = {0, 0, 0, 0};
            char *inp = in;
            char *outp = reinterpret_cast<char *>(out);
            size_t inLeft = 1, outLeft = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1) ||
                outLeft != 2 || KnownDifference(cp->name, b)) {
                continue;  // undefined for iconv, or a listed difference
            }
            EXPECT_EQ(cp->toUCS2[b], (out[0] << 8) | out[1]) << "byte " << b;
        }
        iconv_close(cd);
    }
    if (compared == 0) {
        GTEST_SKIP() << "iconv knows none of the code pages here (no gconv modules)";
    }
}

// A character that a code page has no byte for stops the conversion to
// 8-bit text with result 2, after the characters before it.
TEST(EncodingCodePages, UnmappedCharacterIsSourceCorrupted)
{
    const unsigned char src[4] = {0x00, 0x41, 0x4E, 0x00};  // "A", then U+4E00
    for (unsigned int i = 0; sp81CodePageAt(i) != nullptr; ++i) {
        const tsp81_CodePage *cp = sp81CodePageAt(i);
        SCOPED_TRACE(cp->name);
        ActiveCodePage active(cp);
        unsigned char dest[4] = {0xA5, 0xA5, 0xA5, 0xA5};
        unsigned int w = 99, p = 99;
        EXPECT_EQ(sp78convertBuffer(sp77encodingAscii, dest, sizeof dest, &w, sp77encodingUCS2, src,
                                    sizeof src, &p),
                  2);
        EXPECT_EQ(p, 4u);
        EXPECT_EQ(w, 1u);
        EXPECT_EQ(dest[1], 0xA5);
    }
}

}  // namespace
