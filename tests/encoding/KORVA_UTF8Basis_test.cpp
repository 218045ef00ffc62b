// The UTF-8 primitives: tables, the cases of data/utf8basis-cases.txt through
// every routine with a canary after the target, piecewise conversion, and
// the UTF-8 stress file.
#include "KORVA_UTF8Basis.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "support/VectorFile.h"
#include "vsp78_0.h"

namespace {

// Checks the conversion routines against expected values from a case file, against each other on
// random input, and against the sp78 conversion calls on a stress text. A conversion here takes
// the begin and end of source and target and reports through two position references how far it
// came. The tests subtract the begin pointers from those positions to get consumed and written
// counts, and check the ranges before reading any output. Targets are mostly `Target` buffers,
// whose trailing bytes must still hold their fill value after the call.
typedef KORVA_UTF8Basis B;
using testsupport::Bytes;

// A stray write shows only if it stores some other value than this one, so a fill that conversions
// commonly produce, such as zero, would hide errors.
const unsigned char kCanary = 0xA5;
// Counted in bytes, whatever the element type: room for 8 stray two-byte units but only 4
// four-byte ones. A write further out is not seen by the canary check.
const size_t kCanaryBytes = 16;

// Values of `digits` hex digits each, high digit first.
template <class T>
std::vector<T> Values(const std::string &hex, size_t digits)
{
    std::vector<T> out;
    // The bound drops an incomplete group at the end: with 4 digits, "00E9D8" yields the single
    // value 0x00E9.
    for (size_t i = 0; i + digits <= hex.size(); i += digits) {
        // `std::stoul` throws when a group does not start with a number, so a malformed case ends
        // the test with an exception instead of a wrong value.
        out.push_back(static_cast<T>(std::stoul(hex.substr(i, digits), nullptr, 16)));
    }
    return out;
}

// Prints the first `n` elements as lowercase hex, zero-padded to `digits` each: 0x1F600 with 8
// digits becomes "0001f600". `n` must not exceed `v.size()`. Working on values rather than stored
// bytes makes the text independent of the host's byte order.
template <class T>
std::string Hex(const std::vector<T> &v, size_t n, int digits)
{
    std::string out;
    char buf[16];
    for (size_t i = 0; i < n; ++i) {
        // The `*` takes the width from `digits`, and the cast matches `%lx` for every element
        // type. The width is a minimum, so a larger value would print longer rather than be cut.
        std::snprintf(buf, sizeof buf, "%0*lx", digits, static_cast<unsigned long>(v[i]));
        out += buf;
    }
    return out;
}

// A target of `room` elements followed by canary bytes.
template <class T>
struct Target {
    // The whole buffer, room included, starts as canary bytes. Since the canary part is never
    // empty, a room of 0 still gives a valid pointer with `Begin()` equal to `End()`, which lets a
    // case test a target without space.
    explicit Target(size_t room) : m_Room(room), m_Bytes(room * sizeof(T) + kCanaryBytes, kCanary)
    {}
    T *Begin() { return reinterpret_cast<T *>(m_Bytes.data()); }
    // Pointers from here stay valid only while `m_Bytes` is not resized, which nothing in the
    // struct does.
    T *End() { return Begin() + m_Room; }
    bool CanaryIntact() const
    {
        // The room is converted to bytes first: for 3 two-byte units the canary runs from index 6
        // to 21.
        for (size_t i = m_Room * sizeof(T); i < m_Bytes.size(); ++i) {
            if (m_Bytes[i] != kCanary) {
                return false;
            }
        }
        return true;
    }
    // Counted in elements of T, not in bytes.
    size_t m_Room;
    std::vector<unsigned char> m_Bytes;
};

// Runs one case of the vector file; returns the routine's result.
void RunCase(const testsupport::VectorCase &c)
{
    // The fields common to the cases are read here, and those only some routines have, such as
    // Swapped or Limit, in their own branch. `VectorCases` requires `Unread()` to be empty
    // afterwards, so a new field must be read on the path of its routine.
    const std::string routine = c.Text("Routine");
    const std::string src = c.Text("Src");
    // Counted in target elements, not bytes. Bytelen has no target, so the field may be missing.
    const size_t room = c.Has("Room") ? static_cast<size_t>(c.Int("Room")) : 0;
    const int result = static_cast<int>(c.Int("Result"));
    // The expected source position counts source units: a surrogate pair in FromUTF16 adds 2, a
    // character of three UTF-8 bytes in ToUTF16 adds 3.
    const long srcAt = c.Int("SrcAt");
    const std::string dest = c.Has("Dest") ? c.Text("Dest") : "";

    // The routines that write UTF-8 share one target type, so their results are checked together
    // after the inner branches. In the other direction the element type differs per routine, and
    // each branch checks its own target.
    if (routine == "FromUTF16" || routine == "FromUCS4" || routine == "FromASCII" ||
        routine == "KernelFromUTF16") {
        Target<B::UTF8> t(room);
        B::UTF8 *const db = t.Begin();
        B::UTF8 *const de = t.End();
        B::UTF8 *dAt = nullptr;
        long consumed = -1;
        int r = -1;
        if (routine == "FromUTF16") {
            // Src holds unit values of four digits here, so the same case works on a host of
            // either byte order.
            const std::vector<B::UTF16> s = Values<B::UTF16>(src, 4);
            const B::UTF16 *const sb = s.data();
            const B::UTF16 *const se = sb + s.size();
            const B::UTF16 *sAt = nullptr;
            r = B::ConvertFromUTF16(sb, se, sAt, db, de, dAt);
            consumed = sAt - sb;
        } else if (routine == "KernelFromUTF16") {
            // Unlike FromUTF16, Src holds bytes in storage order, and the Swapped field tells the
            // routine which byte of each pair is the high one.
            const Bytes s = testsupport::FromHex(src);
            const tsp81_UCS2Char *const sb = reinterpret_cast<const tsp81_UCS2Char *>(s.data());
            const tsp81_UCS2Char *sAt = nullptr;
            r = B::KernelConvertFromUTF16(sb, sb + s.size() / 2, sAt,
                                          static_cast<int>(c.Int("Swapped")), db, de, dAt);
            consumed = sAt - sb;
        } else if (routine == "FromUCS4") {
            const std::vector<B::UCS4> s = Values<B::UCS4>(src, 8);
            const B::UCS4 *const sb = s.data();
            const B::UCS4 *const se = sb + s.size();
            const B::UCS4 *sAt = nullptr;
            r = B::ConvertFromUCS4(sb, se, sAt, db, de, dAt);
            consumed = sAt - sb;
        } else {
            const Bytes s = testsupport::FromHex(src);
            const B::ASCII *const sb = reinterpret_cast<const B::ASCII *>(s.data());
            const B::ASCII *const se = sb + s.size();
            const B::ASCII *sAt = nullptr;
            r = B::ConvertFromASCII(sb, se, sAt, db, de, dAt);
            consumed = sAt - sb;
        }
        EXPECT_EQ(r, result);
        EXPECT_EQ(consumed, srcAt);
        // This must be fatal: the next line casts the distance to `size_t`, and a position before
        // `db` would turn into a huge length. It leaves only `RunCase`, so the loop in
        // `VectorCases` goes on with the next case.
        ASSERT_TRUE(dAt >= db && dAt <= de);
        EXPECT_EQ(testsupport::ToHex(db, static_cast<size_t>(dAt - db)), dest);
        EXPECT_TRUE(t.CanaryIntact());
        return;
    }

    // From here on the source is UTF-8. The branches share `sAt`, which is compared once at the
    // end of the function.
    const Bytes s = testsupport::FromHex(src);
    const B::UTF8 *const sb = s.data();
    const B::UTF8 *const se = sb + s.size();
    const B::UTF8 *sAt = nullptr;
    if (routine == "ToUTF16") {
        Target<B::UTF16> t(room);
        B::UTF16 *const db = t.Begin();
        B::UTF16 *const de = t.End();
        B::UTF16 *dAt = nullptr;
        EXPECT_EQ(B::ConvertToUTF16(sb, se, sAt, db, de, dAt), result);
        ASSERT_TRUE(dAt >= db && dAt <= de);
        std::vector<B::UTF16> out(db, dAt);
        EXPECT_EQ(Hex(out, out.size(), 4), dest);
        EXPECT_TRUE(t.CanaryIntact());
    } else if (routine == "KernelToUTF16") {
        Target<tsp81_UCS2Char> t(room);
        tsp81_UCS2Char *dAt = nullptr;
        EXPECT_EQ(B::KernelConvertToUTF16(sb, se, sAt, t.Begin(), t.End(), dAt,
                                          static_cast<int>(c.Int("Swapped"))),
                  result);
        ASSERT_TRUE(dAt >= t.Begin() && dAt <= t.End());
        // Compared as stored bytes, two per element, so the byte order itself is tested: U+00E9 is
        // 00 E9 unswapped and E9 00 swapped.
        EXPECT_EQ(testsupport::ToHex(t.Begin(), 2 * static_cast<size_t>(dAt - t.Begin())), dest);
        EXPECT_TRUE(t.CanaryIntact());
    } else if (routine == "ToUCS4") {
        Target<B::UCS4> t(room);
        B::UCS4 *const db = t.Begin();
        B::UCS4 *const de = t.End();
        B::UCS4 *dAt = nullptr;
        EXPECT_EQ(B::ConvertToUCS4(sb, se, sAt, db, de, dAt), result);
        ASSERT_TRUE(dAt >= db && dAt <= de);
        std::vector<B::UCS4> out(db, dAt);
        EXPECT_EQ(Hex(out, out.size(), 8), dest);
        EXPECT_TRUE(t.CanaryIntact());
    } else if (routine == "ToASCII") {
        Target<B::ASCII> t(room);
        B::ASCII *const db = t.Begin();
        B::ASCII *const de = t.End();
        B::ASCII *dAt = nullptr;
        // Replacement must hold at least one byte in hex, as the first one is read without a
        // check.
        const char replacement = static_cast<char>(testsupport::FromHex(c.Text("Replacement"))[0]);
        // Starting away from zero shows a routine that adds to the caller's counter, or leaves it
        // alone, instead of setting it. The counters for Bytelen start at 99 for the same reason.
        uint32_t replaced = 99;
        EXPECT_EQ(B::ConvertToASCII(sb, se, sAt, db, de, dAt, replacement, replaced), result);
        ASSERT_TRUE(dAt >= db && dAt <= de);
        EXPECT_EQ(testsupport::ToHex(db, static_cast<size_t>(dAt - db)), dest);
        EXPECT_EQ(replaced, static_cast<uint32_t>(c.Int("Replaced")));
        EXPECT_TRUE(t.CanaryIntact());
    } else if (routine == "Bytelen") {
        uint32_t chars = 99, bytes = 99;
        EXPECT_EQ(B::Bytelen(sb, se, sAt, static_cast<uint32_t>(c.Int("Limit")), chars, bytes),
                  result);
        EXPECT_EQ(chars, static_cast<uint32_t>(c.Int("Chars")));
        EXPECT_EQ(bytes, static_cast<uint32_t>(c.Int("Bytes")));
        // Bytelen only counts, so a case that gives it an expected output is itself a mistake and
        // fails here.
        EXPECT_EQ(dest, "");
    } else {
        ADD_FAILURE() << "unknown routine " << routine;
        // Returning here skips the position check below, which would subtract from a `sAt` that is
        // still null.
        return;
    }
    EXPECT_EQ(sAt - sb, srcAt);
}

TEST(KORVAUTF8Basis, Tables)
{
    for (int b = 0; b < 256; ++b) {
        // Bytes 0x80 to 0xBF can only continue a sequence, so their size is 0. The older five- and
        // six-byte forms count as sequences too, which gives even 0xFE and 0xFF the size 6.
        const int want = b < 0x80   ? 1
                         : b < 0xC0 ? 0
                         : b < 0xE0 ? 2
                         : b < 0xF0 ? 3
                         : b < 0xF8 ? 4
                         : b < 0xFC ? 5
                                    : 6;
        EXPECT_EQ(B::ElementSize[b], want) << b;
    }
    // The index is the sequence length. Lengths 0 and 1 have no marker bits, since a one-byte
    // character is stored as it is.
    const unsigned char marks[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    EXPECT_EQ(std::memcmp(B::LeadingByteMark, marks, 7), 0);
    // Each offset is what summing the markers of a sequence leaves.
    for (unsigned int n = 2; n <= 6; ++n) {
        // For n = 2 the sum is (0xC0 << 6) + 0x80 = 0x3080. A decoder adds up whole bytes and
        // subtracts this: C3 A9 gives 0x30C0 + 0xA9 = 0x3169, less 0x3080 is 0xE9.
        uint32_t sum = B::LeadingByteMark[n];
        for (unsigned int i = 1; i < n; ++i) {
            // For n = 6 the sum outgrows 32 bits and wraps to 0x82082080. The type must stay
            // `uint32_t` for the comparison with the table to hold.
            sum = (sum << 6) + 0x80;
        }
        EXPECT_EQ(B::UTF8Offsets[n], sum) << n;
    }
    EXPECT_EQ(B::UTF8Offsets[0], 0u);
    EXPECT_EQ(B::UTF8Offsets[1], 0u);
}

TEST(KORVAUTF8Basis, VectorCases)
{
    const auto cases = testsupport::ReadVectorFile(std::string(CLIENTRTE_TEST_DATA_OWN) +
                                                   "/utf8basis-cases.txt");
    // Without this, a file that yields no cases would let the loop below pass without testing
    // anything.
    ASSERT_FALSE(cases.empty());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Where());
        RunCase(c);
        EXPECT_TRUE(c.Unread().empty());
    }
}

TEST(KORVAUTF8Basis, PositionsMayAliasBegin)
{
    // The caller may pass the same pointer variable as begin and position.
    const B::UTF8 text[] = {0x61, 0xC3, 0xA9, 0x62};
    const B::UTF8 *s = text;
    const B::UTF8 *const se = text + sizeof text;
    // Room for two of the three characters, so the call must stop before the last letter: one byte
    // for the first character and two for the second leave `s` at offset 3.
    B::UTF16 out[2];
    B::UTF16 *d = out;
    B::UTF16 *const de = out + 2;
    EXPECT_EQ(B::ConvertToUTF16(s, se, s, d, de, d), B::TargetExhausted);
    EXPECT_EQ(s, text + 3);
    EXPECT_EQ(d, out + 2);
    EXPECT_EQ(out[1], 0x00E9);
    // With no room left, a second call must move nothing and still report the full target, as a
    // source byte remains.
    EXPECT_EQ(B::ConvertToUTF16(s, se, s, d, de, d), B::TargetExhausted);
    EXPECT_EQ(s, text + 3);
}

// Converting piecewise, with every target room per call from 1 unit up,
// gives the whole conversion; a pair that needs two units when only one is
// offered is taken with two.
TEST(KORVAUTF8Basis, PiecewiseMatchesWhole)
{
    // One-, two-, three- and four-byte characters, then a five-byte form whose value 0x200000 lies
    // beyond Unicode. The letter after an escape must not be a hex digit, or the compiler would
    // read it as part of the escape.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z\xF8\x88\x80\x80\x80q";
    const B::UTF8 *const sb = reinterpret_cast<const B::UTF8 *>(text.data());
    const B::UTF8 *const se = sb + text.size();
    // The text has 17 bytes and no character yields more units than it has bytes, so 32 units hold
    // the whole conversion.
    std::vector<B::UTF16> whole(32);
    const B::UTF8 *sAt = nullptr;
    B::UTF16 *const wb = whole.data();
    B::UTF16 *const we = wb + whole.size();
    B::UTF16 *wAt = nullptr;
    ASSERT_EQ(B::ConvertToUTF16(sb, se, sAt, wb, we, wAt), B::Success);
    const size_t units = static_cast<size_t>(wAt - wb);
    for (size_t room = 1; room <= units; ++room) {
        SCOPED_TRACE(room);
        std::vector<B::UTF16> out(units);
        B::UTF16 *const outEnd = out.data() + units;
        const B::UTF8 *s = sb;
        B::UTF16 *d = out.data();
        while (s < se) {
            // The call below overwrites `s`, which is both begin and position, so the old value is
            // needed to tell whether anything was consumed.
            const B::UTF8 *const before = s;
            B::UTF16 *const db = d;
            B::UTF16 *const de = std::min(d + room, outEnd);
            B::ConversionResult r = B::ConvertToUTF16(s, se, s, db, de, d);
            ASSERT_TRUE(r == B::Success || r == B::TargetExhausted);
            // Only a surrogate pair facing a single free unit may stall, hence a room of exactly
            // 1. The retry offers two units; without it the loop would repeat the same call
            // forever.
            if (s == before) {
                ASSERT_EQ(room, 1u);
                B::UTF16 *const de2 = std::min(db + 2, outEnd);
                r = B::ConvertToUTF16(s, se, s, db, de2, d);
                ASSERT_NE(s, before);
            }
        }
        EXPECT_EQ(out, std::vector<B::UTF16>(wb, wAt));
    }
}

// Random bytes, mostly of Latin text and malformed on purpose: the UTF-16
// routines (whose block paths take runs of one- and two-byte characters)
// agree with the character-wise UCS-4 routine on every result, position
// and value.
TEST(KORVAUTF8Basis, Utf16AgreesWithUcs4OnRandomBytes)
{
    // The fixed seed makes a failing round repeatable with the same standard library.
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> pick(0, 99);
    for (int round = 0; round < 1500; ++round) {
        SCOPED_TRACE(round);
        std::vector<B::UTF8> text;
        // A lower bound for the loop below: a two-byte step may take the text one byte past it.
        const size_t n = std::uniform_int_distribution<size_t>(0, 80)(rng);
        const int wellFormed = pick(rng);  // how much of the text is well formed
        while (text.size() < n) {
            const int p = pick(rng);
            if (p < 50) {
                // Mostly ASCII, but picks of 96 to 99 give 0x80 to 0x83, which are stray
                // continuation bytes.
                text.push_back(static_cast<B::UTF8>(0x20 + pick(rng)));
            } else if (p < 80 || pick(rng) < wellFormed) {
                // The lead byte may be 0xC0 or 0xC1, so these pairs include overlong forms of
                // ASCII characters.
                text.push_back(static_cast<B::UTF8>(0xC0 + pick(rng) % 32));
                text.push_back(static_cast<B::UTF8>(0x80 + pick(rng) % 64));
            } else {
                const int q = pick(rng);
                text.push_back(static_cast<B::UTF8>(q < 50   ? 0x80 + pick(rng) % 64
                                                    : q < 75 ? 0xC0 + pick(rng) % 32
                                                             : 0xE0 + pick(rng) % 32));
            }
        }
        const B::UTF8 *const sb = text.data();
        const B::UTF8 *const se = sb + text.size();
        // Each value uses up at least one byte, so this always suffices. The extra element keeps
        // the buffer non-empty when the text is empty.
        std::vector<B::UCS4> u4(text.size() + 1);
        const B::UTF8 *s4 = nullptr;
        B::UCS4 *const u4b = u4.data();
        B::UCS4 *const u4e = u4b + u4.size();
        B::UCS4 *u4At = nullptr;
        const B::ConversionResult r4 = B::ConvertToUCS4(sb, se, s4, u4b, u4e, u4At);
        std::vector<uint32_t> want;
        for (const B::UCS4 *p = u4b; p < u4At; ++p) {
            // Builds the UTF-16 expected from the UCS-4 values. Surrogate values pass through
            // unchanged, and values above 0x10FFFF become 0xFFFD. The rest split into a pair:
            // 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D and lower bits 0x200
            // give DE00.
            if (*p <= 0xFFFF || *p > 0x10FFFF) {
                want.push_back(*p <= 0xFFFF ? *p : 0xFFFD);
            } else {
                want.push_back(0xD800 + ((*p - 0x10000) >> 10));
                want.push_back(0xDC00 + ((*p - 0x10000) & 0x3FF));
            }
        }
        for (int swapped = 0; swapped < 2; ++swapped) {
            // Large enough that the target cannot run out; otherwise the result could differ from
            // `r4` for lack of room alone.
            Target<tsp81_UCS2Char> t(2 * text.size() + 2);
            const B::UTF8 *s2 = nullptr;
            tsp81_UCS2Char *dAt = nullptr;
            ASSERT_EQ(B::KernelConvertToUTF16(sb, se, s2, t.Begin(), t.End(), dAt, swapped), r4);
            ASSERT_EQ(s2, s4);
            ASSERT_EQ(static_cast<size_t>(dAt - t.Begin()), want.size());
            for (size_t i = 0; i < want.size(); ++i) {
                const tsp81_UCS2Char &c = t.Begin()[i];
                // The value is put together from its two bytes, so the check does not depend on
                // the host's byte order.
                ASSERT_EQ(swapped ? c.c[1] << 8 | c.c[0] : c.c[0] << 8 | c.c[1], want[i]) << i;
            }
            EXPECT_TRUE(t.CanaryIntact());
        }
        std::vector<B::UTF16> native(2 * text.size() + 2);
        const B::UTF8 *sn = nullptr;
        B::UTF16 *const nb = native.data();
        B::UTF16 *const ne = nb + native.size();
        B::UTF16 *nAt = nullptr;
        ASSERT_EQ(B::ConvertToUTF16(sb, se, sn, nb, ne, nAt), r4);
        ASSERT_EQ(sn, s4);
        ASSERT_EQ(std::vector<uint32_t>(nb, nAt), want);
    }
}

// Random UTF-16 in runs of one kind (ASCII, below 0x800, three-byte units,
// surrogates paired and alone): the UTF-16 routines (whose block paths take
// such runs) write what the character-wise UCS-4 routine writes for the
// same values, with every target room.
TEST(KORVAUTF8Basis, Utf16ToUtf8AgreesWithUcs4)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, 99);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::vector<uint32_t> units;
        const size_t n = std::uniform_int_distribution<size_t>(0, 60)(rng);
        while (units.size() < n) {
            const int kind = pick(rng) % 5;
            const int run = 1 + pick(rng) % 20;
            for (int i = 0; i < run; ++i) {
                switch (kind) {
                    case 0: units.push_back(static_cast<uint32_t>(pick(rng))); break;
                    // The largest value is 0x80 + 99 * 19 = 0x7D9, just inside the two-byte range.
                    case 1: units.push_back(static_cast<uint32_t>(0x80 + pick(rng) * 19)); break;
                    // Reaches 0xF008, and picks of 89 to 92 land among the surrogates, for example
                    // 0xD898 for 89.
                    case 2: units.push_back(0x800 + static_cast<uint32_t>(pick(rng) * 600)); break;
                    case 3:
                        units.push_back(0xD800 + static_cast<uint32_t>(pick(rng) * 10));
                        units.push_back(0xDC00 + static_cast<uint32_t>(pick(rng) * 10));
                        break;
                    // Runs from 0xD800 to 0xDFBC, so both high and low surrogates occur, and
                    // neighbours may form a pair by chance. That is why the values below are
                    // derived from the units themselves and not from `kind`.
                    default: units.push_back(0xD800 + static_cast<uint32_t>(pick(rng) * 20)); break;
                }
            }
        }
        // The values: a high surrogate with a low one after it is one.
        std::vector<B::UCS4> values;
        // Ends as the number of units a converter should consume, given enough room.
        size_t used = 0;
        bool cut = false;
        while (used < units.size()) {
            const uint32_t u = units[used];
            if (u >= 0xD800 && u <= 0xDBFF) {
                // A high surrogate as the last unit may still be waiting for its partner. It is
                // not consumed, so `used` stays in front of it and the expected result becomes
                // `SourceExhausted`.
                if (used + 1 == units.size()) {
                    cut = true;
                    break;
                }
                const uint32_t w = units[used + 1];
                if (w >= 0xDC00 && w <= 0xDFFF) {
                    // For D83D DE00 this is 0xF400 + 0x200 + 0x10000 = 0x1F600.
                    values.push_back(((u - 0xD800) << 10) + (w - 0xDC00) + 0x10000);
                    used += 2;
                    continue;
                }
            }
            // A surrogate without a partner counts as a value of its own and is expected in the
            // output like any other unit.
            values.push_back(u);
            ++used;
        }
        // No value here exceeds 0x10FFFF, so four bytes each are enough.
        std::vector<B::UTF8> want(4 * values.size() + 1);
        const B::UCS4 *const vb = values.data();
        const B::UCS4 *const ve = vb + values.size();
        const B::UCS4 *vAt = nullptr;
        B::UTF8 *const wb = want.data();
        B::UTF8 *const we = wb + want.size();
        B::UTF8 *wAt = nullptr;
        ASSERT_EQ(B::ConvertFromUCS4(vb, ve, vAt, wb, we, wAt), B::Success);
        want.resize(static_cast<size_t>(wAt - wb));

        std::vector<B::UTF16> native(units.begin(), units.end());
        // 0 and 1 select the kernel routine with that byte order. 2 is never passed on as a flag:
        // it selects `ConvertFromUTF16` on units in host order.
        for (int swapped = 0; swapped < 3; ++swapped) {
            std::vector<tsp81_UCS2Char> stored(units.size());
            for (size_t i = 0; i < units.size(); ++i) {
                stored[i].c[swapped == 1 ? 1 : 0] = static_cast<unsigned char>(units[i] >> 8);
                stored[i].c[swapped == 1 ? 0 : 1] = static_cast<unsigned char>(units[i]);
            }
            // Every room from the whole output down to a few bytes short of it.
            for (size_t room = want.size() + 1; room + 40 > want.size() + 1 && room > 0; --room) {
                SCOPED_TRACE(room);
                Target<B::UTF8> t(room);
                B::UTF8 *const db = t.Begin();
                B::UTF8 *const de = t.End();
                B::UTF8 *dAt = nullptr;
                B::ConversionResult r;
                size_t consumed;
                if (swapped == 2) {
                    const B::UTF16 *const sb = native.data();
                    const B::UTF16 *const se = sb + native.size();
                    const B::UTF16 *sAt = nullptr;
                    r = B::ConvertFromUTF16(sb, se, sAt, db, de, dAt);
                    consumed = static_cast<size_t>(sAt - sb);
                } else {
                    const tsp81_UCS2Char *sAt = nullptr;
                    r = B::KernelConvertFromUTF16(stored.data(), stored.data() + stored.size(), sAt,
                                                  swapped, db, de, dAt);
                    consumed = static_cast<size_t>(sAt - stored.data());
                }
                const size_t written = static_cast<size_t>(dAt - db);
                ASSERT_TRUE(t.CanaryIntact());
                ASSERT_EQ(std::memcmp(db, want.data(), written), 0);
                if (room >= want.size()) {
                    ASSERT_EQ(r, cut ? B::SourceExhausted : B::Success);
                    ASSERT_EQ(written, want.size());
                    ASSERT_EQ(consumed, used);
                } else {
                    // A target that is too small must win over a cut surrogate at the end of the
                    // source, because the conversion never gets that far.
                    ASSERT_EQ(r, B::TargetExhausted);
                    ASSERT_LT(consumed, used);
                }
            }
        }
    }
}

// The lines of the UTF-8 stress file, each between its quotes.
struct StressLine {
    std::string id;
    // Raw bytes, often malformed UTF-8; the string serves only as a container.
    std::string bytes;
};

std::vector<StressLine> StressLines(const std::string &path)
{
    // Binary mode keeps the bytes free of newline translation, which matters for a file of
    // deliberately odd sequences.
    std::ifstream in(path, std::ios::binary);
    std::vector<StressLine> out;
    std::string line;
    const std::regex numbered("^([0-9]+\\.[0-9]+(\\.[0-9]+)?) ");
    while (std::getline(in, line)) {
        std::smatch m;
        const size_t first = line.find('"');
        const size_t last = line.rfind('"');
        // Taking the outermost quotes keeps any quote inside the text. A line with a single quote
        // is left out, while an empty pair of quotes gives a line with no bytes.
        if (std::regex_search(line, m, numbered) && first != std::string::npos && last > first) {
            out.push_back({m[1].str(), line.substr(first + 1, last - first - 1)});
        }
    }
    return out;
}

// Every routine over every line: positions inside the ranges, canaries
// intact, the output of UCS-4 re-encoded and read again unchanged, and
// sp78convertString giving what the primitive gives.
TEST(KORVAUTF8Basis, StressFile)
{
    CLIENTRTE_REQUIRE_TESTDATA(path, "UTF-8-test.txt");
    const std::vector<StressLine> lines = StressLines(path);
    ASSERT_GT(lines.size(), 60u);
    int seen = 0;
    for (const StressLine &l : lines) {
        SCOPED_TRACE(l.id);
        const B::UTF8 *const sb = reinterpret_cast<const B::UTF8 *>(l.bytes.data());
        const B::UTF8 *const se = sb + l.bytes.size();
        // Generous for each target type used below, so running out of room would be an error and
        // not a property of the line.
        const size_t room = l.bytes.size() * 2 + 2;

        Target<B::UCS4> u4(room);
        B::UCS4 *const u4b = u4.Begin();
        B::UCS4 *const u4e = u4.End();
        B::UCS4 *u4At = nullptr;
        const B::UTF8 *sAt = nullptr;
        const B::ConversionResult r4 = B::ConvertToUCS4(sb, se, sAt, u4b, u4e, u4At);
        ASSERT_TRUE(sAt >= sb && sAt <= se);
        ASSERT_TRUE(u4At >= u4b && u4At <= u4e);
        EXPECT_TRUE(u4.CanaryIntact());
        EXPECT_NE(r4, B::TargetExhausted);
        // Values are compared, not bytes: an overlong form is written back in its shortest form,
        // so the bytes may differ. Six bytes per value cover the longest form.
        if (r4 == B::Success) {
            // Re-encoded and read again, the values stay the same.
            Target<B::UTF8> re(6 * static_cast<size_t>(u4At - u4b));
            B::UTF8 *const rb = re.Begin();
            B::UTF8 *const rEnd = re.End();
            B::UTF8 *rAt = nullptr;
            const B::UCS4 *const cb = u4b;
            const B::UCS4 *const ce = u4At;
            const B::UCS4 *cAt = nullptr;
            ASSERT_EQ(B::ConvertFromUCS4(cb, ce, cAt, rb, rEnd, rAt), B::Success);
            EXPECT_TRUE(re.CanaryIntact());
            std::vector<B::UCS4> again(static_cast<size_t>(u4At - u4b) + 1);
            const B::UTF8 *const rcb = rb;
            const B::UTF8 *const rce = rAt;
            const B::UTF8 *rsAt = nullptr;
            B::UCS4 *const ab = again.data();
            B::UCS4 *const ae = ab + again.size();
            B::UCS4 *aAt = nullptr;
            ASSERT_EQ(B::ConvertToUCS4(rcb, rce, rsAt, ab, ae, aAt), B::Success);
            for (size_t i = 0; i < static_cast<size_t>(u4At - u4b); ++i) {
                const B::UCS4 want = u4b[i];
                EXPECT_EQ(ab[i], want) << i;
            }
        }

        for (int swapped = 0; swapped < 2; ++swapped) {
            Target<tsp81_UCS2Char> u2(room);
            tsp81_UCS2Char *u2At = nullptr;
            const B::ConversionResult r2 = B::KernelConvertToUTF16(sb, se, sAt, u2.Begin(),
                                                                   u2.End(), u2At, swapped);
            ASSERT_TRUE(sAt >= sb && sAt <= se);
            ASSERT_TRUE(u2At >= u2.Begin() && u2At <= u2.End());
            EXPECT_TRUE(u2.CanaryIntact());
            EXPECT_EQ(r2, r4);

            // The dispatch gives the same, up to the whole characters.
            std::vector<unsigned char> viaDispatch(2 * room + 2);
            // The dispatch counts in bytes while the primitive's positions count two-byte
            // elements, hence the factors of 2 here and below.
            unsigned int written = 0, parsed = 0;
            const int rc = sp78convertBuffer(
                swapped ? sp77encodingUCS2Swapped : sp77encodingUCS2, viaDispatch.data(),
                static_cast<unsigned int>(2 * room), &written, sp77encodingUTF8, sb,
                static_cast<unsigned int>(l.bytes.size()), &parsed);
            ASSERT_LE(parsed, l.bytes.size());
            ASSERT_LE(written, 2 * room);
            if (r2 == B::Success) {
                EXPECT_EQ(rc, 0);
                EXPECT_EQ(std::memcmp(viaDispatch.data(), u2.Begin(), written), 0);
                EXPECT_EQ(written, 2 * static_cast<size_t>(u2At - u2.Begin()));
            } else {
                // After a failed conversion only the prefix the dispatch reports as written is
                // compared, since its length is not required to match the primitive's.
                EXPECT_TRUE(rc == 1 || rc == 2) << rc;
                EXPECT_EQ(std::memcmp(viaDispatch.data(), u2.Begin(), written), 0);
            }
        }

        Target<B::ASCII> a(room);
        B::ASCII *const ab = a.Begin();
        B::ASCII *const ae = a.End();
        B::ASCII *aAt = nullptr;
        uint32_t replaced = 0;
        B::ConvertToASCII(sb, se, sAt, ab, ae, aAt, '?', replaced);
        ASSERT_TRUE(sAt >= sb && sAt <= se);
        ASSERT_TRUE(aAt >= ab && aAt <= ae);
        // Each replacement puts one character into the output, so there cannot be more of them
        // than bytes written.
        EXPECT_LE(replaced, static_cast<uint32_t>(aAt - ab));
        EXPECT_TRUE(a.CanaryIntact());

        uint32_t chars = 0, bytes = 0;
        B::Bytelen(sb, se, sAt, 1000, chars, bytes);
        EXPECT_EQ(static_cast<long>(bytes), sAt - sb);
        EXPECT_LE(chars, bytes);
        ++seen;

        // Lines whose values the lenient rules fix.
        if (l.id == "4.1.1") {
            // The overlong form C0 AF is decoded, not rejected: 0x3000 + 0xAF less the offset
            // 0x3080 is 0x2F.
            ASSERT_EQ(r4, B::Success);
            ASSERT_GE(u4At - u4b, 1);
            EXPECT_EQ(u4b[0], 0x2Fu);
        }
        if (l.id == "5.1.1") {
            // ED A0 80 sums to 0xEF880, and less the three-byte offset 0xE2080 that is 0xD800: a
            // lone surrogate passes as a value.
            ASSERT_EQ(r4, B::Success);
            ASSERT_GE(u4At - u4b, 1);
            EXPECT_EQ(u4b[0], 0xD800u);
        }
    }
    EXPECT_GT(seen, 60);
}

// The whole file through sp78convertString to UCS-2 and to ASCII, going on
// one byte past each place that stops the conversion: every step consumes,
// the counters stay inside the buffers, and the pieces add up to the file.
TEST(KORVAUTF8Basis, StressFileThroughDispatch)
{
    CLIENTRTE_REQUIRE_TESTDATA(path, "UTF-8-test.txt");
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(text.size(), 20000u);
    for (const EncodingDescriptor *target :
         {sp77encodingUCS2, sp77encodingUCS2Swapped, sp77encodingAscii}) {
        SCOPED_TRACE(target->name);
        std::vector<unsigned char> out(2 * text.size() + 2 + kCanaryBytes, kCanary);
        // Leaves the canary bytes outside the size the conversion is told. Two bytes per source
        // byte cover the UCS-2 targets.
        const unsigned int room = static_cast<unsigned int>(2 * text.size() + 2);
        size_t at = 0, outAt = 0;
        int stops = 0;
        while (at < text.size()) {
            unsigned int parsed = 0, written = 0;
            const int rc = sp78convertString(target, out.data() + outAt,
                                             static_cast<unsigned int>(room - outAt), &written,
                                             true, sp77encodingUTF8, text.data() + at,
                                             static_cast<unsigned int>(text.size() - at), &parsed);
            // Inside the loop `at` is below the text size, so this subtraction cannot wrap.
            ASSERT_LE(parsed, text.size() - at);
            ASSERT_LE(written, room - outAt);
            ASSERT_TRUE(rc == 0 || rc == 1 || rc == 2) << rc;
            at += parsed;
            if (rc == 0) {
                break;
            }
            // Guarantees progress even when nothing was parsed. If everything was parsed but the
            // call still failed, `at` ends one past the size, which the loop condition handles.
            at += 1;  // past the byte that stopped it
            outAt += written;
            ++stops;
        }
        // Each target must be stopped at least once, or the restart path above would go untested.
        EXPECT_GT(stops, 0);
        for (size_t i = room; i < out.size(); ++i) {
            ASSERT_EQ(out[i], kCanary);
        }
    }
}

}  // namespace
