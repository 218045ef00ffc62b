// The conversions at every instruction-set level this processor has, the
// byte-wise method ("scalar") included, each forced in turn, against the
// reference models (support/Sp78Model.h, support/Utf8Model.h): every pair
// with a vector kernel and the UTF-8 routines that no pair reaches with
// every argument, on random, plain and malformed text, at every target size
// near the end of the output, with and without a code page. Result, both
// counters and every byte of the target (also those past the output) must
// be the model's, and the target ends at a page without access, so that no
// kernel touches a byte past it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "EncodingByType.h"
#include "EncodingCodePages.h"
#include "KORVA_UTF8Basis.hpp"
#include "RTE_SimdLevel.h"
#include "support/GuardedArea.h"
#include "support/Sp78Model.h"
#include "support/Utf8Model.h"
#include "vsp78_0.h"

namespace {

using encodingtest::StandardEncoding;

// What one conversion leaves behind.
struct Outcome {
    int result;
    unsigned int parsed, written;
    std::vector<unsigned char> dest;  // the whole buffer, slack included

    bool operator==(const Outcome &o) const
    {
        return result == o.result && parsed == o.parsed && written == o.written && dest == o.dest;
    }
};

// The conversion into a target whose end touches a page without access (a
// kernel that so much as reads past the target faults), at the given offset
// of the source from a 64-byte boundary; the target's start moves with its
// length.
Outcome Convert(unsigned int from, const std::string &src, std::size_t srcOffset, unsigned int to,
                unsigned int destLength)
{
    alignas(64) static unsigned char srcArea[1 << 15];
    static testsupport::GuardedArea destArea(1 << 16);
    EXPECT_LE(destLength, destArea.Size());
    unsigned char *const dest = destArea.End() - destLength;
    std::memset(dest, 0xA5, destLength);
    std::memcpy(srcArea + srcOffset, src.data(), src.size());
    Outcome o{};
    o.parsed = o.written = 0xDEAD;
    o.result = sp78convertBuffer(StandardEncoding(to), dest, destLength, &o.written,
                                 StandardEncoding(from), srcArea + srcOffset,
                                 static_cast<unsigned int>(src.size()), &o.parsed);
    o.dest.assign(dest, dest + destLength);
    return o;
}

// A pair and the text it is fed.
struct PairCase {
    const char *name;
    unsigned int from, to;
    bool codePage;
};

void PrintTo(const PairCase &c, std::ostream *os) { *os << c.name; }

const PairCase kPairs[] = {
    {"Ucs2ToAscii", 20, 0, false},
    {"Ucs2SwappedToAscii", 19, 0, false},
    {"Ucs2ToAsciiCodePage", 20, 0, true},
    {"Ucs2SwappedToAsciiCodePage", 19, 0, true},
    {"AsciiToUcs2", 0, 20, false},
    {"AsciiToUcs2Swapped", 0, 19, false},
    {"AsciiToUcs2CodePage", 0, 20, true},
    {"AsciiToUcs4", 0, 23, false},
    {"AsciiToUcs4SwappedCodePage", 0, 24, true},
    {"Utf8ToAscii", 22, 0, false},
    {"AsciiToUtf8", 0, 22, false},
    {"Ucs2ToUcs4", 20, 23, false},
    {"Ucs2SwappedToUcs4Swapped", 19, 24, false},
    {"Ucs4ToUcs2", 23, 20, false},
    {"Ucs4SwappedToUcs2Swapped", 24, 19, false},
    {"Ucs2ToUcs2Swapped", 20, 19, false},
    {"Ucs2SwappedToUcs2", 19, 20, false},
    {"Ucs2ToUtf8", 20, 22, false},
    {"Ucs2SwappedToUtf8", 19, 22, false},
    {"Utf8ToUcs2", 22, 20, false},
    {"Utf8ToUcs2Swapped", 22, 19, false},
};

// Code points that the kernels must treat apart from plain text.
const unsigned int kSpecial[] = {0x80,   0x9F,   0xA4,   0xC9,   0xFF,   0x100,   0x20AC,
                                 0x7FF,  0xD800, 0xD8FF, 0xDC00, 0xFFFF, 0x10000, 0x1F600,
                                 0x00FF, 0x0000, 0x007F, 0x0A,   0xD7FF, 0xD900};

// Raw UTF-8 bytes that start no character, cut one short or are lenient forms.
const char *const kUtf8Oddities[] = {
    "\x80", "\xC0\x80", "\xC1\x81",     "\xC3\x41",         "\xE2\x82", "\xFE",    "\xFF",
    "\xC3", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC2\x80", "\xC3\xBF"};

void PutUnit(std::string &s, unsigned int u, unsigned int type)
{
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u);
    if (type == 20) {
        s += hi, s += lo;
    } else {
        s += lo, s += hi;
    }
}

void PutValue(std::string &s, unsigned int v, unsigned int type)
{
    const char b[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
    for (int k = 0; k < 4; ++k) {
        s += b[type == 23 ? k : 3 - k];
    }
}

void PutUtf8(std::string &s, unsigned int cp)
{
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// `chars` characters of the source encoding: plain ASCII letters with, at
// the rate `oddPerMille`, a special code point (or odd UTF-8 bytes).
std::string MakeText(std::mt19937 &rng, unsigned int type, unsigned int chars, int oddPerMille)
{
    std::uniform_int_distribution<int> mille(0, 999);
    std::uniform_int_distribution<unsigned int> letter(0x20, 0x7E);
    std::string s;
    for (unsigned int i = 0; i < chars; ++i) {
        const bool odd = mille(rng) < oddPerMille;
        unsigned int cp = letter(rng);
        if (odd) {
            cp = kSpecial[static_cast<std::size_t>(mille(rng)) %
                          (sizeof kSpecial / sizeof kSpecial[0])];
        }
        switch (type) {
            case 0: s += static_cast<char>(odd ? mille(rng) % 256 : static_cast<int>(cp)); break;
            case 19:
            case 20: PutUnit(s, cp & 0xFFFF, type); break;
            case 23:
            case 24: PutValue(s, cp, type); break;
            default:
                if (odd && mille(rng) % 2 == 0) {
                    s += kUtf8Oddities[static_cast<std::size_t>(mille(rng)) %
                                       (sizeof kUtf8Oddities / sizeof kUtf8Oddities[0])];
                } else {
                    PutUtf8(s, cp);
                }
        }
    }
    return s;
}

// Target sizes worth trying for a source whose full output has `need` bytes:
// the small ones and every size near the end.
std::vector<unsigned int> DestSizes(unsigned int need)
{
    std::vector<unsigned int> sizes;
    for (unsigned int n = 1; n <= 9; ++n) {
        sizes.push_back(n);
    }
    for (unsigned int n = need > 70 ? need - 70 : 10; n <= need + 3; ++n) {
        if (n >= 10) {
            sizes.push_back(n);
        }
    }
    return sizes;
}

// What the model says Convert leaves: result, counters and the target with
// the fill after the output.
Outcome Model(const PairCase &c, const std::string &src, unsigned int destLength)
{
    const sp78model::Outcome m = sp78model::ConvertBuffer(
        c.from, c.to, reinterpret_cast<const uint8_t *>(src.data()),
        static_cast<unsigned int>(src.size()), destLength, sp81CodePage);
    Outcome o{m.result, m.parsed, m.written, std::vector<unsigned char>(destLength, 0xA5)};
    std::copy(m.out.begin(), m.out.end(), o.dest.begin());
    return o;
}

class Sp78SimdKernels : public testing::TestWithParam<PairCase> {
protected:
    void TearDown() override
    {
        RTE_Simd::Force(-1);
        sp81CodePage = nullptr;
    }
};

TEST_P(Sp78SimdKernels, EveryLevelAsTheModel)
{
    const PairCase &c = GetParam();
    const int hardware = RTE_Simd::HardwareLevel();
    sp81CodePage = c.codePage ? &sp81CodePageWindows1252 : nullptr;
    const unsigned int outWidth = c.to == 0 ? 1 : c.to == 22 ? 2 : c.to <= 20 ? 2 : 4;
    const unsigned int inWidth = c.from == 0 || c.from == 22 ? 1 : c.from <= 20 ? 2 : 4;
    std::mt19937 rng(2024 + c.from * 31 + c.to);
    std::vector<unsigned int> lengths;
    for (unsigned int n = 0; n <= 70; ++n) {
        lengths.push_back(n);
    }
    for (unsigned int n : {95u, 127u, 128u, 129u, 200u, 1021u, 4099u}) {
        lengths.push_back(n);
    }
    const int rates[] = {0, 8, 60, 400};
    for (unsigned int chars : lengths) {
        for (int rate : rates) {
            const std::string src = MakeText(rng, c.from, chars, rate);
            const unsigned int need = static_cast<unsigned int>(src.size() / inWidth * outWidth +
                                                                4);
            const std::size_t srcOffset = rng() % 64;
            for (unsigned int destLength : DestSizes(need)) {
                const Outcome want = Model(c, src, destLength);
                for (int level = RTE_Simd::kScalar; level <= hardware; ++level) {
                    RTE_Simd::Force(level);
                    const Outcome got = Convert(c.from, src, srcOffset, c.to, destLength);
                    ASSERT_TRUE(got == want)
                        << "level " << RTE_Simd::Name(level) << ", " << chars
                        << " characters, rate " << rate << ", target " << destLength << ": result "
                        << got.result << "/" << want.result << ", parsed " << got.parsed << "/"
                        << want.parsed << ", written " << got.written << "/" << want.written;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, Sp78SimdKernels, testing::ValuesIn(kPairs),
                         [](const testing::TestParamInfo<PairCase> &info) {
                             return std::string(info.param.name);
                         });

// Conversions whose output is no longer than their input, in place (target
// over the source, as a caller may convert a buffer into itself): the
// kernels read no byte they wrote themselves, so every level gives what the
// model makes of the source. Half the characters are U+0000, so a block
// that read converted bytes back would pass for plain.
TEST(Sp78SimdKernelsInPlace, OutputOverItsOwnSource)
{
    const struct {
        unsigned int from, to;
    } pairs[] = {{20, 0}, {19, 0}, {22, 0}, {23, 20}, {24, 19}, {20, 19}};
    const int hardware = RTE_Simd::HardwareLevel();
    std::mt19937 rng(7);
    for (const auto &p : pairs) {
        for (unsigned int trial = 0; trial < 560; ++trial) {
            const unsigned int chars = 1 + trial % 140;
            std::string src;
            for (unsigned int i = 0; i < chars; ++i) {
                const unsigned int cp = rng() % 2 == 0 ? 0 : 0x41 + rng() % 0x3E;
                if (p.from == 22) {
                    PutUtf8(src, cp);
                } else if (p.from >= 23) {
                    PutValue(src, cp, p.from);
                } else {
                    PutUnit(src, cp, p.from);
                }
            }
            // The model's output over the start of the source.
            const sp78model::Outcome m = sp78model::ConvertBuffer(
                p.from, p.to, reinterpret_cast<const uint8_t *>(src.data()),
                static_cast<unsigned int>(src.size()), static_cast<unsigned int>(src.size()),
                nullptr);
            std::vector<unsigned char> want(src.begin(), src.end());
            std::copy(m.out.begin(), m.out.end(), want.begin());
            for (int level = RTE_Simd::kScalar; level <= hardware; ++level) {
                RTE_Simd::Force(level);
                std::vector<unsigned char> buf(src.begin(), src.end());
                unsigned int written = 0, parsed = 0;
                const int rc = sp78convertBuffer(StandardEncoding(p.to), buf.data(),
                                                 static_cast<unsigned int>(buf.size()), &written,
                                                 StandardEncoding(p.from), buf.data(),
                                                 static_cast<unsigned int>(buf.size()), &parsed);
                ASSERT_EQ(rc, 0);
                ASSERT_EQ(parsed, src.size());
                ASSERT_EQ(written, m.written);
                ASSERT_EQ(buf, want) << RTE_Simd::Name(level) << ", " << p.from << " to " << p.to
                                     << ", " << chars << " characters";
            }
        }
    }
    RTE_Simd::Force(-1);
}

// The KORVA_UTF8Basis routines that no table entry reaches with every
// argument: UTF-8 to and from UCS-4 values, and UTF-8 to 8 bits with a zero
// replacement (refusing what 8 bits cannot hold).
struct BasisOutcome {
    int result;
    std::ptrdiff_t srcAt, destAt;
    std::vector<unsigned char> dest;
    uint32_t replaced;

    bool operator==(const BasisOutcome &o) const
    {
        return result == o.result && srcAt == o.srcAt && destAt == o.destAt && dest == o.dest &&
               replaced == o.replaced;
    }
};

enum BasisRoutine { kToUCS4, kFromUCS4, kToAsciiRefusing, kBasisRoutines };

// The routine into a target of `room` elements against the guard page, as
// in Convert.
BasisOutcome RunBasis(BasisRoutine routine, const std::string &utf8,
                      const std::vector<uint32_t> &values, std::size_t room)
{
    typedef KORVA_UTF8Basis B;
    static testsupport::GuardedArea destArea(1 << 14);
    const std::size_t bytes = room * (routine == kToUCS4 ? 4 : 1);
    EXPECT_LE(bytes, destArea.Size());
    unsigned char *const area = destArea.End() - bytes;
    std::memset(area, 0xA5, bytes);
    BasisOutcome o{};
    if (routine == kFromUCS4) {
        const B::UCS4 *const sBeg = values.data(), *const sEnd = sBeg + values.size();
        const B::UCS4 *sAt = nullptr;
        B::UTF8 *const dBeg = area, *const dEnd = dBeg + room;
        B::UTF8 *dAt = nullptr;
        o.result = B::ConvertFromUCS4(sBeg, sEnd, sAt, dBeg, dEnd, dAt);
        o.srcAt = sAt - sBeg;
        o.destAt = dAt - dBeg;
    } else {
        const B::UTF8 *const sBeg = reinterpret_cast<const B::UTF8 *>(utf8.data());
        const B::UTF8 *const sEnd = sBeg + utf8.size();
        const B::UTF8 *sAt = nullptr;
        if (routine == kToUCS4) {
            B::UCS4 *const dBeg = reinterpret_cast<B::UCS4 *>(area), *const dEnd = dBeg + room;
            B::UCS4 *dAt = nullptr;
            o.result = B::ConvertToUCS4(sBeg, sEnd, sAt, dBeg, dEnd, dAt);
            o.destAt = dAt - dBeg;
        } else {
            B::ASCII *const dBeg = reinterpret_cast<B::ASCII *>(area), *const dEnd = dBeg + room;
            B::ASCII *dAt = nullptr;
            o.result = B::ConvertToASCII(sBeg, sEnd, sAt, dBeg, dEnd, dAt, 0, o.replaced);
            o.destAt = dAt - dBeg;
        }
        o.srcAt = sAt - sBeg;
    }
    o.dest.assign(area, area + bytes);
    return o;
}

// What the model says RunBasis gives.
BasisOutcome ModelBasis(BasisRoutine routine, const std::string &utf8,
                        const std::vector<uint32_t> &values, std::size_t room)
{
    const uint8_t *const bytes = reinterpret_cast<const uint8_t *>(utf8.data());
    BasisOutcome o{};
    std::vector<unsigned char> out;
    if (routine == kToUCS4) {
        const utf8model::Outcome<uint32_t> m = utf8model::ToUCS4(bytes, utf8.size(), room);
        o.result = m.result;
        o.srcAt = static_cast<std::ptrdiff_t>(m.srcAt);
        o.destAt = static_cast<std::ptrdiff_t>(m.out.size());
        out.resize(4 * m.out.size());
        if (!out.empty()) {
            std::memcpy(out.data(), m.out.data(), out.size());
        }
    } else {
        const utf8model::Outcome<uint8_t> m =
            routine == kFromUCS4 ? utf8model::FromUCS4(values.data(), values.size(), room)
                                 : utf8model::ToASCII(bytes, utf8.size(), room, 0);
        o.result = m.result;
        o.srcAt = static_cast<std::ptrdiff_t>(m.srcAt);
        o.destAt = static_cast<std::ptrdiff_t>(m.out.size());
        o.replaced = m.replaced;
        out = m.out;
    }
    o.dest.assign(room * (routine == kToUCS4 ? 4 : 1), 0xA5);
    std::copy(out.begin(), out.end(), o.dest.begin());
    return o;
}

TEST(Sp78SimdKernelsBasis, EveryLevelAsTheModel)
{
    const int hardware = RTE_Simd::HardwareLevel();
    std::mt19937 rng(99);
    const unsigned int odd[] = {0x80,   0xE9,    0x7FF,      0x20AC,
                                0xFFFF, 0x10000, 0x7FFFFFFF, 0x80000000u};
    for (int r = 0; r < kBasisRoutines; ++r) {
        const BasisRoutine routine = static_cast<BasisRoutine>(r);
        for (unsigned int chars = 0; chars <= 100; ++chars) {
            for (int rate : {0, 10, 100}) {
                std::string utf8;
                std::vector<uint32_t> values;
                for (unsigned int i = 0; i < chars; ++i) {
                    const bool isOdd = static_cast<int>(rng() % 1000) < rate;
                    values.push_back(isOdd ? odd[rng() % 8] : 0x20 + rng() % 0x5F);
                }
                if (routine != kFromUCS4) {
                    utf8 = MakeText(rng, 22, chars, rate);
                }
                const std::size_t need = routine == kFromUCS4 ? 6 * values.size() : utf8.size();
                for (std::size_t room = need > 40 ? need - 40 : 0; room <= need + 2; ++room) {
                    const BasisOutcome want = ModelBasis(routine, utf8, values, room);
                    for (int level = RTE_Simd::kScalar; level <= hardware; ++level) {
                        RTE_Simd::Force(level);
                        ASSERT_TRUE(RunBasis(routine, utf8, values, room) == want)
                            << "routine " << r << ", level " << RTE_Simd::Name(level) << ", "
                            << chars << " characters, rate " << rate << ", room " << room;
                    }
                }
            }
        }
    }
    RTE_Simd::Force(-1);
}

}  // namespace
