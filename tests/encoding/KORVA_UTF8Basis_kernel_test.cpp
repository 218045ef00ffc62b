// The UTF-16 routines at every instruction-set level this processor has,
// the portable method included, each forced in turn, against the reference
// model (support/Utf8Model.h): on random and malformed text of every kind,
// at every target room near the end of the output, in every unit storage.
// Result, both positions and every byte of the target must be the model's,
// the bytes after the output untouched, and the target ends at a page
// without access (or a byte before it), so that no kernel touches a byte
// past it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "KORVA_UTF8Basis.hpp"
#include "RTE_SimdLevel.h"
#include "support/GuardedArea.h"
#include "support/Utf8Model.h"

namespace {

typedef KORVA_UTF8Basis B;

// Appends the UTF-8 form of cp (up to six bytes, the lenient way).
void AppendUtf8(std::string &s, uint32_t cp)
{
    if (cp < 0x80) {
        s += static_cast<char>(cp);
        return;
    }
    const int n = cp < 0x800 ? 2 : cp < 0x10000 ? 3 : cp < 0x200000 ? 4 : cp < 0x4000000 ? 5 : 6;
    char buf[6];
    for (int i = n - 1; i > 0; --i) {
        buf[i] = static_cast<char>(0x80 | (cp & 0x3F));
        cp >>= 6;
    }
    buf[0] = static_cast<char>(B::LeadingByteMark[n] | cp);
    s.append(buf, static_cast<size_t>(n));
}

// Kinds of text, each a mix of runs; `damage` in percent of runs that get
// a malformed piece.
struct TextKind {
    const char *name;
    int ascii, two, three, four;  // weights of the run kinds
    int damage;
};

const TextKind kKinds[] = {
    {"Ascii", 1, 0, 0, 0, 0},
    {"Latin", 6, 3, 0, 0, 0},
    {"TwoByte", 1, 8, 0, 0, 0},
    {"Cjk", 1, 0, 8, 0, 0},
    {"Mixed", 3, 3, 3, 0, 0},
    {"Emoji", 4, 1, 1, 2, 0},
    {"MixedDamaged", 3, 3, 3, 1, 15},
    {"Broken", 2, 2, 2, 1, 60},
    // Blocks of one kind only, and pairs among ASCII, which have paths of their own.
    {"CjkOnly", 0, 0, 1, 0, 0},
    {"AsciiEmoji", 6, 0, 0, 1, 0},
    {"AsciiEmojiDamaged", 6, 0, 0, 1, 20},
};

// One malformed or lenient piece: what the routines accept in their own way
// or refuse.
void AppendOdd(std::string &s, std::mt19937 &rng)
{
    static const char *const kPieces[] = {
        "\x80",                      // stray continuation
        "\xC3",                      // lead without its continuation
        "\xC3\x41",                  // continuation replaced by ASCII
        "\xE4\xB8",                  // three-byte lead, one continuation
        "\xE4\x41\x80",              // three-byte lead, ASCII inside
        "\xC0\x80",                  // overlong zero
        "\xE0\x80\x80",              // overlong three-byte
        "\xED\xA0\x80",              // encoded high surrogate
        "\xED\xBF\xBF",              // encoded low surrogate
        "\xF0\x80\x80\x80",          // overlong four-byte: one unit
        "\xF4\x90\x80\x80",          // above 0x10FFFF: U+FFFD
        "\xF8\x88\x80\x80\x80",      // five bytes
        "\xFC\x84\x80\x80\x80\x80",  // six bytes
        "\xFE",                      // lead of six with nothing after
        "\xC3\xC3\xA9",              // lead, then a lead
        "\xE4\xB8\xE4\xB8\xAD",      // cut three-byte, then a whole one
    };
    s += kPieces[std::uniform_int_distribution<size_t>(0, std::size(kPieces) - 1)(rng)];
}

std::string MakeUtf8(const TextKind &k, std::mt19937 &rng, size_t length)
{
    std::uniform_int_distribution<int> pct(0, 99);
    const int total = k.ascii + k.two + k.three + k.four;
    std::string s;
    while (s.size() < length) {
        const int pick = std::uniform_int_distribution<int>(0, total - 1)(rng);
        const int run = 1 + pct(rng) % 24;
        for (int i = 0; i < run; ++i) {
            uint32_t cp;
            if (pick < k.ascii) {
                cp = static_cast<uint32_t>(0x20 + pct(rng) % 95);
            } else if (pick < k.ascii + k.two) {
                cp = 0x80 + static_cast<uint32_t>(pct(rng) * 19 + pct(rng) % 19);
            } else if (pick < k.ascii + k.two + k.three) {
                cp = 0x800 + static_cast<uint32_t>(pct(rng) * 650 + pct(rng) * 6);
            } else {
                cp = 0x10000 + static_cast<uint32_t>(pct(rng) * 10900 + pct(rng));
            }
            AppendUtf8(s, cp);
        }
        if (pct(rng) < k.damage) {
            AppendOdd(s, rng);
        }
    }
    return s;
}

std::vector<uint16_t> MakeUtf16(const TextKind &k, std::mt19937 &rng, size_t length)
{
    std::uniform_int_distribution<int> pct(0, 99);
    const int total = k.ascii + k.two + k.three + k.four;
    std::vector<uint16_t> u;
    while (u.size() < length) {
        const int pick = std::uniform_int_distribution<int>(0, total - 1)(rng);
        const int run = 1 + pct(rng) % 24;
        for (int i = 0; i < run; ++i) {
            if (pick < k.ascii) {
                u.push_back(static_cast<uint16_t>(pct(rng)));
            } else if (pick < k.ascii + k.two) {
                u.push_back(static_cast<uint16_t>(0x80 + pct(rng) * 19));
            } else if (pick < k.ascii + k.two + k.three) {
                u.push_back(static_cast<uint16_t>(0x800 + pct(rng) * 650 + pct(rng)));
            } else {
                u.push_back(static_cast<uint16_t>(0xD800 + pct(rng) * 10));
                u.push_back(static_cast<uint16_t>(0xDC00 + pct(rng) * 10));
            }
        }
        if (pct(rng) < k.damage) {
            // A lone high or low surrogate, or a high one before a non-low unit.
            static const uint16_t kOdd[] = {0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xFFFF, 0x0000};
            u.push_back(kOdd[pct(rng) % std::size(kOdd)]);
        }
    }
    return u;
}

// The outcome of one call: result, positions and the whole target buffer.
struct Outcome {
    int result;
    size_t srcAt, destAt;
    std::vector<unsigned char> buffer;
    bool operator==(const Outcome &o) const
    {
        return result == o.result && srcAt == o.srcAt && destAt == o.destAt && buffer == o.buffer;
    }
};

// The pattern that fills a target before a call.
unsigned char Pattern(size_t i) { return static_cast<unsigned char>(0xA0 + i * 7); }

// A target of `room` bytes whose end is `gap` (0 or 1) bytes before a page
// without access (see GuardedArea), target and gap filled with the pattern.
unsigned char *PlaceTarget(size_t room, size_t gap)
{
    static testsupport::GuardedArea area(1 << 16);
    EXPECT_LE(room + gap, area.Size());
    unsigned char *const begin = area.End() - gap - room;
    for (size_t i = 0; i < room + gap; ++i) {
        begin[i] = Pattern(i);
    }
    return begin;
}

// What the model says a call leaves in a target of `bytes` bytes (gap
// included): its result and positions, its output bytes, the pattern after.
template <typename T>
Outcome Expected(const utf8model::Outcome<T> &m, const std::vector<unsigned char> &out,
                 size_t bytes)
{
    Outcome o;
    o.result = m.result;
    o.srcAt = m.srcAt;
    o.destAt = m.out.size();
    static const std::vector<unsigned char> pattern = [] {
        std::vector<unsigned char> p(1 << 16);
        for (size_t i = 0; i < p.size(); ++i) {
            p[i] = Pattern(i);
        }
        return p;
    }();
    o.buffer.assign(pattern.begin(), pattern.begin() + static_cast<std::ptrdiff_t>(bytes));
    if (!out.empty()) {
        std::memcpy(o.buffer.data(), out.data(), out.size());
    }
    return o;
}

// The model of ToUtf16 below, for the same arguments.
Outcome ModelToUtf16(const std::string &src, size_t offset, int storage, size_t roomUnits)
{
    const utf8model::Outcome<uint16_t> m = utf8model::ToUTF16(
        reinterpret_cast<const uint8_t *>(src.data()) + offset, src.size() - offset, roomUnits);
    std::vector<unsigned char> out(2 * m.out.size());
    if (storage == 0) {
        if (!out.empty()) {  // an empty vector's data() may be null
            std::memcpy(out.data(), m.out.data(), out.size());
        }
    } else {
        out = utf8model::PairsOfUnits(m.out, storage == 2);
    }
    return Expected(m, out, 2 * roomUnits + (storage == 0 ? 0 : 1));
}

// The model of FromUtf16 below, for the same arguments.
Outcome ModelFromUtf16(const std::vector<uint16_t> &units, size_t offset, size_t room)
{
    const utf8model::Outcome<uint8_t> m = utf8model::FromUTF16(units.data() + offset,
                                                               units.size() - offset, room);
    return Expected(m, m.out, room + (offset & 1));
}

// UTF-8 to UTF-16: storage 0 native units, 1 high byte first, 2 low byte
// first (those one byte off the units' alignment).
Outcome ToUtf16(const std::string &src, size_t offset, int storage, size_t roomUnits)
{
    Outcome o;
    const size_t gap = storage == 0 ? 0 : 1;
    unsigned char *const area = PlaceTarget(2 * roomUnits, gap);
    const B::UTF8 *const sb = reinterpret_cast<const B::UTF8 *>(src.data()) + offset;
    const B::UTF8 *const se = reinterpret_cast<const B::UTF8 *>(src.data()) + src.size();
    const B::UTF8 *sAt = nullptr;
    if (storage == 0) {
        B::UTF16 *const db = reinterpret_cast<B::UTF16 *>(area);
        B::UTF16 *const de = db + roomUnits;
        B::UTF16 *dAt = nullptr;
        o.result = B::ConvertToUTF16(sb, se, sAt, db, de, dAt);
        o.destAt = static_cast<size_t>(dAt - db);
    } else {
        tsp81_UCS2Char *const db = reinterpret_cast<tsp81_UCS2Char *>(area);
        tsp81_UCS2Char *dAt = nullptr;
        o.result = B::KernelConvertToUTF16(sb, se, sAt, db, db + roomUnits, dAt, storage == 2);
        o.destAt = static_cast<size_t>(dAt - db);
    }
    o.srcAt = static_cast<size_t>(sAt - sb);
    o.buffer.assign(area, area + 2 * roomUnits + gap);
    return o;
}

// UTF-16 to UTF-8, storages as above; the target's end a byte off the guard
// page for odd offsets.
Outcome FromUtf16(const std::vector<uint16_t> &units, size_t offset, int storage, size_t room)
{
    Outcome o;
    const size_t gap = offset & 1;
    B::UTF8 *const db = PlaceTarget(room, gap);
    B::UTF8 *const de = db + room;
    B::UTF8 *dAt = nullptr;
    if (storage == 0) {
        const B::UTF16 *const sb = units.data() + offset;
        const B::UTF16 *const se = units.data() + units.size();
        const B::UTF16 *sAt = nullptr;
        o.result = B::ConvertFromUTF16(sb, se, sAt, db, de, dAt);
        o.srcAt = static_cast<size_t>(sAt - sb);
    } else {
        std::vector<unsigned char> bytes(2 * units.size() + 1);
        tsp81_UCS2Char *const stored = reinterpret_cast<tsp81_UCS2Char *>(bytes.data() + 1);
        for (size_t i = 0; i < units.size(); ++i) {
            stored[i].c[storage == 1 ? 0 : 1] = static_cast<unsigned char>(units[i] >> 8);
            stored[i].c[storage == 1 ? 1 : 0] = static_cast<unsigned char>(units[i]);
        }
        const tsp81_UCS2Char *sAt = nullptr;
        o.result = B::KernelConvertFromUTF16(stored + offset, stored + units.size(), sAt,
                                             storage == 2, db, de, dAt);
        o.srcAt = static_cast<size_t>(sAt - (stored + offset));
    }
    o.destAt = static_cast<size_t>(dAt - db);
    o.buffer.assign(db, db + room + gap);
    return o;
}

// Target rooms to try for an output of `full` elements: all near the end,
// a few small ones, and plenty.
std::vector<size_t> Rooms(size_t full)
{
    std::vector<size_t> rooms;
    for (size_t r = 0; r <= 4 && r < full; ++r) {
        rooms.push_back(r);
    }
    for (size_t r = full > 100 ? full - 100 : 5; r <= full + 2; ++r) {
        rooms.push_back(r);
    }
    rooms.push_back(full + 200);
    return rooms;
}

class UTF8BasisKernels : public testing::TestWithParam<int> {
protected:
    void TearDown() override { RTE_Simd::Force(-1); }
};

// A failure's report: the case and where got and want part.
std::string Report(int round, int storage, size_t room, const Outcome &got, const Outcome &want)
{
    std::string r = "round " + std::to_string(round) + " storage " + std::to_string(storage) +
                    " room " + std::to_string(room) + ": result " + std::to_string(got.result) +
                    "/" + std::to_string(want.result) + " srcAt " + std::to_string(got.srcAt) +
                    "/" + std::to_string(want.srcAt) + " destAt " + std::to_string(got.destAt) +
                    "/" + std::to_string(want.destAt);
    const auto diff = std::mismatch(got.buffer.begin(), got.buffer.end(), want.buffer.begin(),
                                    want.buffer.end());
    if (diff.first != got.buffer.end()) {
        r += ", first differing target byte " + std::to_string(diff.first - got.buffer.begin());
    }
    return r;
}

TEST_P(UTF8BasisKernels, ToUtf16AsTheModel)
{
    RTE_Simd::Force(GetParam());
    for (const TextKind &k : kKinds) {
        SCOPED_TRACE(k.name);
        std::mt19937 rng(11);
        for (int round = 0; round < 40; ++round) {
            const size_t length = round < 20 ? static_cast<size_t>(round) * 7 : 100 + round * 13;
            const std::string src = MakeUtf8(k, rng, length);
            const size_t offset = static_cast<size_t>(round % 3);
            for (int storage = 0; storage < 3; ++storage) {
                const size_t full = ModelToUtf16(src, offset, storage, 2 * src.size() + 8).destAt;
                for (size_t room : Rooms(full)) {
                    const Outcome want = ModelToUtf16(src, offset, storage, room);
                    const Outcome got = ToUtf16(src, offset, storage, room);
                    ASSERT_TRUE(got == want) << Report(round, storage, room, got, want);
                }
            }
        }
    }
}

// Three-byte text with one piece of another kind at every byte position of
// the first 50: where a three-byte step stops, what it takes before the stop
// and how the text goes on after it.
TEST_P(UTF8BasisKernels, ToUtf16ThreeByteTextInterrupted)
{
    RTE_Simd::Force(GetParam());
    static const char *const kPieces[] = {
        " ",                 // one ASCII byte between three-byte characters
        "  ",                // two of them
        "\xC3\xA9",          // a two-byte character
        "\xF0\x9F\x98\x80",  // a four-byte one
        "\xE4\x41\x80",      // three-byte lead, ASCII inside
        "\xE4\xB8 ",         // a cut three-byte character, then ASCII
        "\x80",              // stray continuation
    };
    std::string cjk;
    for (uint32_t i = 0; i < 70; ++i) {
        AppendUtf8(cjk, 0x4E00 + i * 37);
    }
    for (const char *piece : kPieces) {
        for (size_t at = 0; at <= 50; ++at) {
            const std::string src = cjk.substr(0, at) + piece + cjk.substr(at);
            for (int storage = 0; storage < 3; ++storage) {
                const size_t full = ModelToUtf16(src, 0, storage, 2 * src.size() + 8).destAt;
                for (size_t room : {full, full + 1, full + 40, full > 30 ? full - 30 : 0}) {
                    const Outcome want = ModelToUtf16(src, 0, storage, room);
                    const Outcome got = ToUtf16(src, 0, storage, room);
                    ASSERT_TRUE(got == want)
                        << "piece at " << at << ": " << Report(0, storage, room, got, want);
                }
            }
        }
    }
}

TEST_P(UTF8BasisKernels, FromUtf16AsTheModel)
{
    RTE_Simd::Force(GetParam());
    for (const TextKind &k : kKinds) {
        SCOPED_TRACE(k.name);
        std::mt19937 rng(12);
        for (int round = 0; round < 40; ++round) {
            const size_t length = round < 20 ? static_cast<size_t>(round) * 5 : 60 + round * 9;
            const std::vector<uint16_t> units = MakeUtf16(k, rng, length);
            const size_t offset = units.empty() ? 0 : static_cast<size_t>(round % 2);
            for (int storage = 0; storage < 3; ++storage) {
                const size_t full = ModelFromUtf16(units, offset, 3 * units.size() + 8).destAt;
                for (size_t room : Rooms(full)) {
                    const Outcome want = ModelFromUtf16(units, offset, room);
                    const Outcome got = FromUtf16(units, offset, storage, room);
                    ASSERT_TRUE(got == want) << Report(round, storage, room, got, want);
                }
            }
        }
    }
}

// ASCII with a surrogate pair at every position of the first blocks, alone
// or with something else nine units on: the cases that take a pair among
// ASCII without the general block.
TEST_P(UTF8BasisKernels, FromUtf16PairsAmongAscii)
{
    RTE_Simd::Force(GetParam());
    // What a second place holds: nothing else, a pair (1), a lone high or
    // low surrogate, a CJK character.
    const uint16_t kSecond[] = {0, 1, 0xD83D, 0xDC00, 0x4E2D};
    for (size_t length : {40, 70}) {
        for (size_t at = 0; at + 1 < length; ++at) {
            for (uint16_t second : kSecond) {
                std::vector<uint16_t> units(length);
                for (size_t i = 0; i < length; ++i) {
                    units[i] = static_cast<uint16_t>('a' + i % 26);
                }
                units[at] = 0xD83D;
                units[at + 1] = 0xDE00;
                const size_t other = (at + 9) % length;
                if (second != 0 && other != at && other != at + 1 && other + 1 != at) {
                    units[other] = second == 1 ? 0xD83E : second;
                    if (second == 1 && other + 1 < length) {
                        units[other + 1] = 0xDD10;
                    }
                }
                for (int storage = 0; storage < 3; ++storage) {
                    const size_t full = ModelFromUtf16(units, 0, 3 * length + 8).destAt;
                    for (size_t room : {full - 1, full, full + 64}) {
                        const Outcome want = ModelFromUtf16(units, 0, room);
                        const Outcome got = FromUtf16(units, 0, storage, room);
                        ASSERT_TRUE(got == want)
                            << Report(static_cast<int>(at), storage, room, got, want) << " second "
                            << second;
                    }
                }
            }
        }
    }
}

// Every level this processor runs, "scalar" first.
std::vector<int> Levels()
{
    std::vector<int> levels;
    for (int l = RTE_Simd::kScalar; l <= RTE_Simd::HardwareLevel(); ++l) {
        levels.push_back(l);
    }
    return levels;
}

INSTANTIATE_TEST_SUITE_P(Levels, UTF8BasisKernels, testing::ValuesIn(Levels()),
                         [](const testing::TestParamInfo<int> &info) {
                             std::string name = RTE_Simd::Name(info.param);
                             name.erase(std::remove(name.begin(), name.end(), '.'), name.end());
                             return name;
                         });

}  // namespace
