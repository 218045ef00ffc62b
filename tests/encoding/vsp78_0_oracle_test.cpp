// Differential tests of the conversions against iconv (everywhere) and ICU
// (where the build found it): seeded random text of ASCII, Latin-1, BMP and
// astral characters through every pair of the six encodings, comparing
// bytes, counters and result codes; and every target size for short texts,
// with a canary after the buffer.
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "KORVA_UTF8Basis.hpp"
#include "encoding/EncodingByType.h"
#include "vsp78_0.h"

#if defined(CLIENTRTE_HAVE_ICU)
#include <unicode/ustring.h>
#endif

namespace {

typedef std::vector<uint32_t> CodePoints;

enum Kind { kAscii, kLatin1, kBmp, kAstral };
const char *const kKindNames[] = {"ascii", "latin1", "bmp", "astral"};

// Random text of the kind; BMP text avoids the surrogate range, astral text
// mixes all ranges.
CodePoints RandomText(Kind kind, size_t n, std::mt19937 &rng)
{
    CodePoints cps;
    std::uniform_int_distribution<uint32_t> pick(0, 99);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = pick(rng);
        uint32_t cp;
        if (kind == kAscii || p < 30) {
            cp = std::uniform_int_distribution<uint32_t>(1, 0x7F)(rng);
        } else if (kind == kLatin1 || p < 55) {
            cp = std::uniform_int_distribution<uint32_t>(0x80, 0xFF)(rng);
        } else if (kind == kBmp || p < 80) {
            cp = std::uniform_int_distribution<uint32_t>(0x100, 0xFFFD - 0x800)(rng);
            if (cp >= 0xD800) {
                cp += 0x800;
            }
        } else {
            cp = std::uniform_int_distribution<uint32_t>(0x10000, 0x10FFFF)(rng);
        }
        cps.push_back(cp);
    }
    return cps;
}

std::string Ucs4Be(const CodePoints &cps)
{
    std::string s;
    for (uint32_t cp : cps) {
        s += static_cast<char>(cp >> 24);
        s += static_cast<char>(cp >> 16);
        s += static_cast<char>(cp >> 8);
        s += static_cast<char>(cp);
    }
    return s;
}

// iconv of the whole input; false when iconv cannot or does not convert all.
bool Iconv(const char *from, const char *to, const std::string &in, std::string &out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    out.assign(in.size() * 2 + 16, '\0');
    char *ip = const_cast<char *>(in.data());
    size_t il = in.size();
    char *op = &out[0];
    size_t ol = out.size();
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || il != 0) {
        return false;
    }
    out.resize(out.size() - ol);
    return true;
}

const unsigned int kTypes[] = {0, 20, 19, 22, 23, 24};

const EncodingDescriptor *Encoding(unsigned int type)
{
    return encodingtest::StandardEncoding(type);
}

// iconv's name of each encoding; 8-bit text without code page is Latin-1.
const char *IconvName(unsigned int type)
{
    switch (type) {
        case 0: return "ISO-8859-1";
        case 19: return "UTF-16LE";
        case 20: return "UTF-16BE";
        case 22: return "UTF-8";
        case 23: return "UCS-4BE";
        default: return "UCS-4LE";
    }
}

// What a conversion should give: result, bytes consumed, output.
struct Expected {
    int rc;
    size_t parsed;
    std::string out;
};

// Text in `type` by iconv from the code points; false when iconv cannot.
bool Render(const CodePoints &cps, unsigned int type, std::string &out)
{
    if (type == 0) {
        // Latin-1 is the code points' low bytes; iconv confirms it where it can.
        out.clear();
        for (uint32_t cp : cps) {
            if (cp > 0xFF) {
                return false;
            }
            out += static_cast<char>(cp);
        }
        std::string viaIconv;
        if (Iconv("UCS-4BE", "ISO-8859-1", Ucs4Be(cps), viaIconv)) {
            EXPECT_EQ(viaIconv, out);
        }
        return true;
    }
    if (Iconv("UCS-4BE", IconvName(type), Ucs4Be(cps), out)) {
        return true;
    }
    if (type != 19 && type != 20) {
        return false;
    }
    // The C library of some targets has UTF-16 only as a loadable module
    // that an emulated run does not find: there, UCS-2 text comes from
    // iconv's built-in UCS-2 where it can, else from the surrogate rule.
    std::vector<uint32_t> units;
    bool bmp = true;
    for (uint32_t cp : cps) {
        if (cp > 0xFFFF) {
            units.push_back(0xD800 + ((cp - 0x10000) >> 10));
            units.push_back(0xDC00 + ((cp - 0x10000) & 0x3FF));
            bmp = false;
        } else {
            units.push_back(cp);
        }
    }
    if (bmp && Iconv("UCS-4BE", type == 20 ? "UCS-2BE" : "UCS-2LE", Ucs4Be(cps), out)) {
        return true;
    }
    out.clear();
    for (uint32_t u : units) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u);
        out += type == 20 ? hi : lo;
        out += type == 20 ? lo : hi;
    }
    return true;
}

size_t UnitsOf(unsigned int type)
{
    return type == 0 || type == 22 ? 1 : type == 23 || type == 24 ? 4 : 2;
}

// The expected outcome of converting text `cps` from `from` to `to`, or false
// when the pair cannot take the text in full and the rule for the rest is
// not one of the cases below.
bool Expect(const CodePoints &cps, unsigned int from, unsigned int to, Expected &e)
{
    std::string src;
    if (!Render(cps, from, src)) {
        return false;
    }
    const bool bmp = [&] {
        for (uint32_t cp : cps) {
            if (cp > 0xFFFF) {
                return false;
            }
        }
        return true;
    }();
    // Unsupported pairs.
    if (from == 23 || from == 24) {
        if (to == 0 || to == 22 || to == 23 || to == 24) {
            e = {5, 0, ""};
            return true;
        }
        if ((from == 23) != (to == 20)) {
            e = {6, 0, ""};
            return true;
        }
    }
    if (from == 22 && (to == 23 || to == 24)) {
        e = {6, 0, ""};
        return true;
    }
    if ((from == 20 || from == 19) && (to == 23 || to == 24) && (from == 20) != (to == 23)) {
        e = {6, 0, ""};
        return true;
    }
    // UCS-2 and UCS-4 take BMP text only; a character above U+FFFF stops
    // them (in UCS-2 its high surrogate may be D800 to D8FF or beyond; the
    // test leaves those texts to the tables).
    if ((from == 23 || from == 24) && !bmp) {
        size_t i = 0;
        while (cps[i] <= 0xFFFF) {
            ++i;
        }
        CodePoints prefix(cps.begin(), cps.begin() + static_cast<long>(i));
        std::string out;
        if (!Render(prefix, to, out)) {
            return false;
        }
        e = {5, 4 * i, out};
        return true;
    }
    if ((from == 20 || from == 19) && (to == 23 || to == 24) && !bmp) {
        return false;
    }
    // 8-bit targets: from UCS-2 the first character above U+00FF stops the
    // conversion, counted as parsed; from UTF-8 it becomes "?".
    if (to == 0) {
        std::string out;
        size_t i = 0;
        for (; i < cps.size(); ++i) {
            if (cps[i] > 0xFF) {
                if (from == 22) {
                    out += '?';
                    continue;
                }
                break;
            }
            out += static_cast<char>(cps[i]);
        }
        if (i == cps.size()) {
            e = {0, src.size(), out};
        } else {
            // Bytes of the characters before the first one above U+00FF,
            // plus that one: one unit, as the routine counts.
            e = {2, 2 * (i + 1), out};
            if (!bmp) {
                CodePoints prefix(cps.begin(), cps.begin() + static_cast<long>(i));
                std::string p16;
                Render(prefix, from, p16);
                e.parsed = p16.size() + 2;
            }
        }
        return true;
    }
    std::string out;
    if (!Render(cps, to, out)) {
        return false;
    }
    e = {0, src.size(), out};
    return true;
}

TEST(Sp78Oracle, RandomTextEveryPair)
{
    std::mt19937 rng(20261218);
    int compared = 0;
    for (int round = 0; round < 3; ++round) {
        for (Kind kind : {kAscii, kLatin1, kBmp, kAstral}) {
            const size_t n = std::uniform_int_distribution<size_t>(1, 400)(rng);
            const CodePoints cps = RandomText(kind, n, rng);
            for (unsigned int from : kTypes) {
                std::string src;
                if (!Render(cps, from, src)) {
                    continue;
                }
                for (unsigned int to : kTypes) {
                    SCOPED_TRACE(std::string(kKindNames[kind]) + " " + std::to_string(from) +
                                 " to " + std::to_string(to) + " round " + std::to_string(round));
                    Expected e;
                    if (!Expect(cps, from, to, e)) {
                        continue;
                    }
                    std::vector<unsigned char> dest(src.size() * 4 + 16, 0xA5);
                    unsigned int written = 99, parsed = 99;
                    const int rc = sp78convertBuffer(
                        Encoding(to), dest.data(), static_cast<unsigned int>(dest.size() - 8),
                        &written, Encoding(from), src.data(), static_cast<unsigned int>(src.size()),
                        &parsed);
                    EXPECT_EQ(rc, e.rc) << sp78errString(rc);
                    EXPECT_EQ(parsed, e.parsed);
                    ASSERT_EQ(std::string(reinterpret_cast<char *>(dest.data()), written), e.out);
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 300);
}

// Every target size from 0 to the full output, a canary after the buffer:
// what is written is exactly the oracle's conversion of what is consumed.
TEST(Sp78Oracle, EveryTargetSize)
{
    std::mt19937 rng(4);
    for (Kind kind : {kAscii, kLatin1, kBmp, kAstral}) {
        // ASCII text long enough for the block paths of 16 and 32 bytes.
        const CodePoints cps = RandomText(kind, kind == kAscii ? 75 : 24, rng);
        for (unsigned int from : {0u, 20u, 19u, 22u}) {
            std::string src;
            if (!Render(cps, from, src)) {
                continue;
            }
            for (unsigned int to : {0u, 20u, 19u, 22u}) {
                SCOPED_TRACE(std::string(kKindNames[kind]) + " " + std::to_string(from) + " to " +
                             std::to_string(to));
                Expected full;
                if (!Expect(cps, from, to, full) || full.rc != 0) {
                    continue;
                }
                for (size_t size = 0; size <= full.out.size(); ++size) {
                    SCOPED_TRACE(size);
                    std::vector<unsigned char> dest(size + 8, 0xA5);
                    unsigned int written = 99, parsed = 99;
                    const int rc = sp78convertBuffer(
                        Encoding(to), dest.data(), static_cast<unsigned int>(size), &written,
                        Encoding(from), src.data(), static_cast<unsigned int>(src.size()), &parsed);
                    ASSERT_EQ(rc, size == full.out.size() ? 0 : 3);
                    ASSERT_LE(written, size);
                    ASSERT_EQ(parsed % UnitsOf(from), 0u);
                    for (size_t i = size; i < dest.size(); ++i) {
                        ASSERT_EQ(dest[i], 0xA5) << "byte " << i;
                    }
                    // The consumed source, converted whole, is what was written.
                    unsigned int w2 = 0, p2 = 0;
                    std::vector<unsigned char> again(full.out.size() + 8);
                    if (parsed != 0) {
                        ASSERT_EQ(sp78convertBuffer(Encoding(to), again.data(),
                                                    static_cast<unsigned int>(again.size()), &w2,
                                                    Encoding(from), src.data(), parsed, &p2),
                                  0);
                    }
                    ASSERT_EQ(w2, written);
                    ASSERT_EQ(std::memcmp(again.data(), dest.data(), written), 0);
                    ASSERT_EQ(std::memcmp(full.out.data(), dest.data(), written), 0);
                }
            }
        }
    }
}

#if defined(CLIENTRTE_HAVE_ICU)

// UTF-8 and native UTF-16 against ICU's u_strFromUTF8 and u_strToUTF8.
TEST(Sp78Oracle, Utf16AgainstIcu)
{
    typedef KORVA_UTF8Basis B;
    std::mt19937 rng(77);
    for (int round = 0; round < 4; ++round) {
        for (Kind kind : {kAscii, kLatin1, kBmp, kAstral}) {
            SCOPED_TRACE(kKindNames[kind]);
            std::string utf8;
            ASSERT_TRUE(Render(RandomText(kind, 300, rng), 22, utf8));
            std::vector<UChar> icu16(utf8.size() + 1);
            int32_t icuLen = 0;
            UErrorCode err = U_ZERO_ERROR;
            u_strFromUTF8(icu16.data(), static_cast<int32_t>(icu16.size()), &icuLen, utf8.data(),
                          static_cast<int32_t>(utf8.size()), &err);
            ASSERT_TRUE(U_SUCCESS(err));

            std::vector<B::UTF16> ours(utf8.size() + 1);
            const B::UTF8 *const sb = reinterpret_cast<const B::UTF8 *>(utf8.data());
            const B::UTF8 *const se = sb + utf8.size();
            const B::UTF8 *sAt = nullptr;
            B::UTF16 *const db = ours.data();
            B::UTF16 *const de = db + ours.size();
            B::UTF16 *dAt = nullptr;
            ASSERT_EQ(B::ConvertToUTF16(sb, se, sAt, db, de, dAt), B::Success);
            ASSERT_EQ(dAt - db, icuLen);
            ASSERT_EQ(std::memcmp(db, icu16.data(), 2 * static_cast<size_t>(icuLen)), 0);

            std::string icu8(utf8.size() + 1, '\0');
            int32_t icu8Len = 0;
            err = U_ZERO_ERROR;
            u_strToUTF8(&icu8[0], static_cast<int32_t>(icu8.size()), &icu8Len, icu16.data(), icuLen,
                        &err);
            ASSERT_TRUE(U_SUCCESS(err));
            std::vector<B::UTF8> back(utf8.size() + 1);
            const B::UTF16 *const cb = db;
            const B::UTF16 *const ce = dAt;
            const B::UTF16 *cAt = nullptr;
            B::UTF8 *const bb = back.data();
            B::UTF8 *const be = bb + back.size();
            B::UTF8 *bAt = nullptr;
            ASSERT_EQ(B::ConvertFromUTF16(cb, ce, cAt, bb, be, bAt), B::Success);
            ASSERT_EQ(bAt - bb, icu8Len);
            EXPECT_EQ(std::memcmp(bb, icu8.data(), static_cast<size_t>(icu8Len)), 0);
        }
    }
}

#endif

}  // namespace
