// Lengths near 2^31 and 2^32 bytes: every routine with a length or position
// runs once just below each wrap point, with k around the block sizes of its
// loops. Targets end right before a page without access and have a canary
// before them, so a write past either end is caught; sources end before such
// a page too and repeat a short pattern of text (the same pages of one memory
// file, so a 4 GiB source costs no memory): ASCII runs, Latin and CJK text,
// which keep the converters on their block paths. A case skips when the
// machine lacks the memory it writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "EncodingCodePages.h"
#include "KORVATrace_HexBuf.hpp"
#include "KORVA_OStream.hpp"
#include "KORVA_StreamBuffer.hpp"
#include "KORVA_UTF8Basis.hpp"
#include "RTECrypto_SHA1.hpp"
#include "RTESec_HMACMD5.h"
#include "RTESec_MD5.h"
#include "RTE_ServicesPlatform.h"
#include "encoding/EncodingByType.h"
#include "veo401.h"
#include "vsp42.h"
#include "vsp78_0.h"

#if defined(CLIENTRTE_HAVE_OPENSSL)
#include <openssl/evp.h>
#endif

namespace {

constexpr uint64_t kG2 = uint64_t{1} << 31;
constexpr uint64_t kG4 = uint64_t{1} << 32;
constexpr uint64_t kMiB = uint64_t{1} << 20;
constexpr std::size_t kCanaryBytes = 256;
constexpr unsigned char kCanary = 0xA5;
constexpr std::size_t kPeriod = 16;  // the source pattern repeats every 16 bytes

std::size_t PageSize() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

std::size_t RoundUp(uint64_t n, std::size_t unit)
{
    return static_cast<std::size_t>((n + unit - 1) / unit * unit);
}

// MemAvailable of /proc/meminfo in bytes; 0 when it cannot be read.
uint64_t MemAvailable()
{
    std::ifstream in("/proc/meminfo");
    std::string key;
    uint64_t kib = 0;
    std::string unit;
    while (in >> key >> kib >> unit) {
        if (key == "MemAvailable:") {
            return kib * 1024;
        }
    }
    return 0;
}

// Skips the running test unless `bytes` of memory (plus a reserve) are free.
#define REQUIRE_MEMORY(bytes)                                                              \
    do {                                                                                   \
        const uint64_t need_ = (bytes) + 512 * kMiB;                                       \
        const uint64_t have_ = MemAvailable();                                             \
        if (have_ < need_) {                                                               \
            GTEST_SKIP() << "needs " << need_ / kMiB << " MiB of memory, MemAvailable is " \
                         << have_ / kMiB << " MiB";                                        \
        }                                                                                  \
    } while (0)

// An area of `length` bytes that ends right before a page without access.
// A target is anonymous memory (pages cost memory only where written) with
// kCanaryBytes of kCanary before it; a source is read-only and repeats a
// 16-byte pattern that starts at the area's first byte.
class Area {
public:
    Area() = default;
    Area(const Area &) = delete;
    Area &operator=(const Area &) = delete;
    ~Area()
    {
        if (m_Base != MAP_FAILED) {
            munmap(m_Base, m_Size);
        }
    }

    bool MapTarget(uint64_t length)
    {
        const std::size_t page = PageSize();
        const std::size_t body = RoundUp(length + kCanaryBytes, page);
        if (!Reserve(body + page)) {
            return false;
        }
        if (mprotect(m_Base, body, PROT_READ | PROT_WRITE) != 0) {
            return false;
        }
        /* Huge pages, where the system has them, spare most page faults. */
        (void)madvise(m_Base, body, MADV_HUGEPAGE);
        m_Data = static_cast<unsigned char *>(m_Base) + body - length;
        m_Length = length;
        std::memset(m_Data - kCanaryBytes, kCanary, kCanaryBytes);
        return true;
    }

    bool MapSource(uint64_t length, const unsigned char (&pattern)[kPeriod])
    {
        return MapSource(length, pattern, kPeriod);
    }

    /* The same with a pattern of `period` bytes, a power of two. */
    bool MapSource(uint64_t length, const unsigned char *pattern, std::size_t period)
    {
        const std::size_t page = PageSize();
        const std::size_t chunk = std::max<std::size_t>(page, 2 * kMiB);
        const std::size_t body = RoundUp(length, page);
        if (!Reserve(body + page)) {
            return false;
        }
        m_Data = static_cast<unsigned char *>(m_Base) + body - length;
        m_Length = length;
        /* One chunk of the pattern, phased so that the area starts with
         * pattern[0], mapped over and over. */
        const int fd = static_cast<int>(memfd_create("large_source", 0));
        if (fd < 0 || ftruncate(fd, static_cast<off_t>(chunk)) != 0) {
            if (fd >= 0) {
                close(fd);
            }
            return false;
        }
        std::vector<unsigned char> bytes(chunk);
        const std::size_t phase = static_cast<std::size_t>(body - length) % period;
        for (std::size_t j = 0; j < chunk; ++j) {
            bytes[j] = pattern[(j + period - phase) % period];
        }
        bool ok = pwrite(fd, bytes.data(), chunk, 0) == static_cast<ssize_t>(chunk);
        for (std::size_t at = 0; ok && at < body; at += chunk) {
            const std::size_t n = std::min(chunk, body - at);
            ok = mmap(static_cast<unsigned char *>(m_Base) + at, n, PROT_READ,
                      MAP_PRIVATE | MAP_FIXED, fd, 0) != MAP_FAILED;
        }
        close(fd);
        return ok;
    }

    /* Changes source bytes at `offset`: their page becomes a private copy,
     * so that the pattern elsewhere stays as it is. */
    bool Poke(uint64_t offset, const void *bytes, std::size_t n)
    {
        const std::size_t page = PageSize();
        unsigned char *const at = m_Data + offset;
        unsigned char *const first = static_cast<unsigned char *>(m_Base) +
                                     (at - static_cast<unsigned char *>(m_Base)) / page * page;
        const std::size_t span = RoundUp(static_cast<uint64_t>(at + n - first), page);
        if (mprotect(first, span, PROT_READ | PROT_WRITE) != 0) {
            return false;
        }
        std::memcpy(at, bytes, n);
        return mprotect(first, span, PROT_READ) == 0;
    }

    unsigned char *data() const { return m_Data; }
    uint64_t length() const { return m_Length; }

    bool CanaryIntact() const
    {
        for (std::size_t i = 1; i <= kCanaryBytes; ++i) {
            if (m_Data[-static_cast<std::ptrdiff_t>(i)] != kCanary) {
                return false;
            }
        }
        return true;
    }

private:
    bool Reserve(std::size_t size)
    {
        m_Size = size;
        m_Base = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        return m_Base != MAP_FAILED;
    }

    void *m_Base = MAP_FAILED;
    std::size_t m_Size = 0;
    unsigned char *m_Data = nullptr;
    uint64_t m_Length = 0;
};

// Under an emulator (the cross builds) a pass over gigabytes takes minutes:
// there only the cases that write little run, unless CLIENTRTE_LARGE_ALL is
// set in the environment.
#if defined(CLIENTRTE_EMULATED)
constexpr bool kEmulated = true;
#else
constexpr bool kEmulated = false;
#endif

#define NATIVE_ONLY()                                                                         \
    do {                                                                                      \
        if (kEmulated && std::getenv("CLIENTRTE_LARGE_ALL") == nullptr) {                     \
            GTEST_SKIP() << "runs in native builds only: under an emulator it takes minutes"; \
        }                                                                                     \
    } while (0)

#define MAP_OR_SKIP(call)                                  \
    do {                                                   \
        if (!(call)) {                                     \
            GTEST_SKIP() << "cannot map the area: " #call; \
        }                                                  \
    } while (0)

// Offsets where the content of a long area is compared: the first and last
// 256 bytes and one window per 256 MiB.
std::vector<uint64_t> Samples(uint64_t length)
{
    std::vector<uint64_t> at;
    for (uint64_t i = 0; i < length && i < 256; ++i) {
        at.push_back(i);
    }
    for (uint64_t w = 256 * kMiB; w + 64 < length; w += 256 * kMiB) {
        for (uint64_t i = w; i < w + 64; ++i) {
            at.push_back(i);
        }
    }
    for (uint64_t i = length > 256 ? length - 256 : 256; i < length; ++i) {
        at.push_back(i);
    }
    return at;
}

/* ---- encoding conversion --------------------------------------------- */

// The characters are ASCII letters from 'a' on, one 16-byte pattern of them
// in every encoding, so each character converts to one character of the
// target.
unsigned int UnitSize(unsigned int type)
{
    switch (type) {
        case 19:
        case 20: return 2;
        case 23:
        case 24: return 4;
        default: return 1;
    }
}

// Byte j of character q in the encoding of `type`, where the source repeats
// every `period` characters.
unsigned char CharByte(unsigned int type, uint64_t q, unsigned int j, unsigned int period = kPeriod)
{
    const unsigned char c = static_cast<unsigned char>('a' + q % period);
    switch (type) {
        case 20: return j == 1 ? c : 0;  // high byte first
        case 19: return j == 0 ? c : 0;  // low byte first
        case 23: return j == 3 ? c : 0;
        case 24: return j == 0 ? c : 0;
        default: return c;
    }
}

// The 16-byte source pattern of an encoding (16 is a multiple of every unit).
void PatternOf(unsigned int type, unsigned char (&pattern)[kPeriod])
{
    const unsigned int u = UnitSize(type);
    for (unsigned int i = 0; i < kPeriod; ++i) {
        pattern[i] = CharByte(type, i / u, i % u, kPeriod / u);
    }
}

const char *TypeName(unsigned int type)
{
    switch (type) {
        case 0: return "Ascii";
        case 19: return "UCS2Swapped";
        case 20: return "UCS2";
        case 22: return "UTF8";
        case 23: return "UCS4";
        case 24: return "UCS4Swapped";
        default: return "Other";
    }
}

enum Entry { kBuffer, kStringWithTerminator };

struct ConvertCase {
    unsigned int from, to;
    uint64_t srcLength, destLength;
    Entry entry;
    const char *tag;  // what the case aims at
};

std::string ConvertName(const ::testing::TestParamInfo<ConvertCase> &info)
{
    const ConvertCase &c = info.param;
    return std::string(TypeName(c.from)) + "To" + TypeName(c.to) + "_" + c.tag;
}

// The expected result and counts: each whole source character (up to what
// the target holds) is one target character.
struct Expected {
    int result;
    uint64_t parsed, written;
};

Expected Expect(const ConvertCase &c)
{
    const unsigned int in = UnitSize(c.from);
    const unsigned int out = UnitSize(c.to);
    const uint64_t chars = c.srcLength / in;
    const uint64_t room = c.destLength / out;
    const bool incomplete = c.srcLength % in != 0;
    Expected e{incomplete ? sp78_SourceExhausted : sp78_Ok, std::min(chars, room) * in,
               std::min(chars, room) * out};
    if (chars > room) {
        e.result = sp78_TargetExhausted;
    } else if (c.entry == kStringWithTerminator) {
        const unsigned int t = out;  // every terminator here is one character of zero bytes
        if (e.written + t <= c.destLength) {
            e.written += t;
        } else {
            e.result = sp78_TargetNotTerminated;
        }
    }
    return e;
}

class LargeConvert : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(LargeConvert, ConvertsUpToTheTargetsEnd)
{
    const ConvertCase &c = GetParam();
    if (Expect(c).written > 64 * kMiB) {
        NATIVE_ONLY();
    }
    REQUIRE_MEMORY(c.destLength);
    unsigned char pattern[kPeriod];
    PatternOf(c.from, pattern);
    Area src, dest;
    MAP_OR_SKIP(src.MapSource(c.srcLength, pattern));
    MAP_OR_SKIP(dest.MapTarget(c.destLength));

    const EncodingDescriptor *from = encodingtest::StandardEncoding(c.from);
    const EncodingDescriptor *to = encodingtest::StandardEncoding(c.to);
    unsigned int parsed = 1, written = 1;
    const unsigned int srcLength = static_cast<unsigned int>(c.srcLength);
    const unsigned int destLength = static_cast<unsigned int>(c.destLength);
    const int r = c.entry == kBuffer
                      ? sp78convertBuffer(to, dest.data(), destLength, &written, from, src.data(),
                                          srcLength, &parsed)
                      : sp78convertString(to, dest.data(), destLength, &written, true, from,
                                          src.data(), srcLength, &parsed);
    const Expected e = Expect(c);
    EXPECT_EQ(r, e.result);
    EXPECT_EQ(parsed, e.parsed);
    EXPECT_EQ(written, e.written);
    EXPECT_TRUE(dest.CanaryIntact());

    const unsigned int out = UnitSize(c.to);
    const uint64_t text = std::min<uint64_t>(written, e.parsed / UnitSize(c.from) * out);
    for (const uint64_t i : Samples(text)) {
        ASSERT_EQ(dest.data()[i], CharByte(c.to, i / out, static_cast<unsigned int>(i % out),
                                           kPeriod / UnitSize(c.from)))
            << "target byte " << i;
    }
    for (uint64_t i = text; i < written; ++i) {
        EXPECT_EQ(dest.data()[i], 0) << "terminator byte " << i;
    }
    for (uint64_t i = written; i < c.destLength && i < written + 256; ++i) {
        ASSERT_EQ(dest.data()[i], 0) << "byte " << i << " beyond the output";
    }
}

constexpr ConvertCase kConvertCases[] = {
    /* The UCS-2 byte swap: 128-byte blocks (AVX2), 64-byte blocks (SSE2). */
    {20, 19, kG4 - 128, kG4 - 128, kBuffer, "Wrap128"},
    {19, 20, kG4 - 128, kG4 - 128, kBuffer, "Wrap128"},
    {20, 19, kG4 - 126, kG4 - 126, kBuffer, "Wrap128Less2"},
    {20, 19, kG4 - 130, kG4 - 130, kBuffer, "Wrap128More2"},
    {20, 19, kG4 - 64, kG4 - 64, kBuffer, "Wrap64"},
    {19, 20, kG4 - 66, kG4 - 66, kBuffer, "Wrap64More2"},
    {20, 19, kG4 - 2, kG4 - 2, kBuffer, "LastUnit"},
    {20, 19, kG4 - 1, kG4 - 1, kBuffer, "OddLength"},
    {20, 19, kG4 - 2, kG4 - 130, kBuffer, "TargetEndsFirst"},
    {20, 19, kG2 - 128, kG2 - 128, kBuffer, "Half128"},
    /* Every routine with a source near 4 GiB and a short target: the length
     * arithmetic without the pass over gigabytes. */
    {0, 0, kG4 - 1, 4097, kBuffer, "ShortTarget"},
    {22, 22, kG4 - 1, 4097, kBuffer, "ShortTarget"},
    {20, 20, kG4 - 2, 4099, kBuffer, "ShortTarget"},
    {20, 19, kG4 - 2, 4098, kBuffer, "ShortTarget"},
    {0, 22, kG4 - 1, 4097, kBuffer, "ShortTarget"},
    {22, 0, kG4 - 1, 4097, kBuffer, "ShortTarget"},
    {22, 20, kG4 - 1, 4098, kBuffer, "ShortTarget"},
    {20, 22, kG4 - 2, 4097, kBuffer, "ShortTarget"},
    {0, 19, kG4 - 1, 4098, kBuffer, "ShortTarget"},
    {20, 23, kG4 - 2, 4100, kBuffer, "ShortTarget"},
    {23, 20, kG4 - 4, 4098, kBuffer, "ShortTarget"},
    /* Copies within one encoding and the terminator step. */
    {0, 0, kG4 - 1, kG4 - 1, kBuffer, "Full"},
    {22, 22, kG4 - 1, kG4 - 17, kBuffer, "TargetEndsFirst"},
    {20, 20, kG4 - 1, kG4 - 1, kBuffer, "OddLength"},
    {0, 0, kG4 - 2, kG4 - 1, kStringWithTerminator, "TerminatorFits"},
    {0, 0, kG4 - 1, kG4 - 1, kStringWithTerminator, "NoRoomForTerminator"},
    {20, 20, kG4 - 4, kG4 - 2, kStringWithTerminator, "TerminatorFits"},
    {20, 20, kG4 - 2, kG4 - 2, kStringWithTerminator, "NoRoomForTerminator"},
    /* 8-bit text to UTF-8 and back: 16-byte ASCII blocks. */
    {0, 22, kG4 - 1, kG4 - 1, kBuffer, "Wrap1"},
    {0, 22, kG4 - 16, kG4 - 16, kBuffer, "Wrap16"},
    {0, 22, kG4 - 17, kG4 - 17, kBuffer, "Wrap17"},
    {22, 0, kG4 - 1, kG4 - 1, kBuffer, "Wrap1"},
    {22, 0, kG4 - 15, kG4 - 15, kBuffer, "Wrap15"},
    {22, 0, kG4 - 1, kG4 - 33, kBuffer, "TargetEndsFirst"},
    /* UTF-8 to UCS-2: 32- and 16-byte blocks, the target ends first. */
    {22, 20, kG4 - 1, kG4 - 2, kBuffer, "Wrap2"},
    {22, 19, kG4 - 1, kG4 - 32, kBuffer, "Wrap32"},
    {22, 20, kG4 - 1, kG4 - 66, kBuffer, "Wrap66"},
    {22, 19, kG2 - 17, kG4 - 1, kBuffer, "HalfSource"},
    /* UCS-2 to UTF-8: 16-unit blocks; to 8-bit text (a loop by character),
     * a short target. */
    {20, 22, kG4 - 2, kG2 - 1, kBuffer, "Wrap1"},
    {19, 22, kG4 - 2, kG2 - 16, kBuffer, "Wrap16"},
    {20, 22, kG4 - 34, kG4 - 1, kBuffer, "WholeSource"},
    {20, 0, kG4 - 2, 4097, kBuffer, "ShortTarget"},
    {19, 0, kG4 - 32, 4096, kBuffer, "ShortTarget"},
    /* 8-bit text to UCS-2: 16-byte blocks of the widening; to UCS-4 (a loop
     * by character), a short target. */
    {0, 20, kG2 - 1, kG4 - 2, kBuffer, "Fits"},
    {0, 19, kG2 - 17, kG4 - 2, kBuffer, "Wrap16"},
    {0, 20, kG4 - 1, kG4 - 1, kBuffer, "TargetEndsFirst"},
    {0, 23, kG4 - 1, 4099, kBuffer, "ShortTarget"},
    {0, 24, kG4 - 4, 65536, kBuffer, "ShortTarget"},
    /* UCS-2 and UCS-4 of one byte order. */
    {20, 23, kG4 - 2, kG4 - 1, kBuffer, "TargetEndsFirst"},
    {19, 24, kG2 - 2, kG4 - 4, kBuffer, "Fits"},
    {23, 20, kG4 - 4, kG4 - 1, kBuffer, "WholeSource"},
    {24, 19, kG4 - 4, kG2 - 4, kBuffer, "TargetEndsFirst"},
};

INSTANTIATE_TEST_SUITE_P(Near4GiB, LargeConvert, ::testing::ValuesIn(kConvertCases), ConvertName);

/* ---- UTF-8 and UCS-2 of Latin and CJK text ------------------------------ */

// Characters of two and three UTF-8 bytes take the converters' other block
// paths. One 64-byte period of the source holds whole characters.
enum TextKind { kLatin, kCjk };

std::vector<uint32_t> TextPeriod(TextKind kind, unsigned int type)
{
    std::vector<uint32_t> chars;
    if (type == 22) {
        for (int i = 0; i < 16 && kind == kLatin; ++i) {
            chars.insert(chars.end(), {'a', 'b', 0xE9});  // 4 bytes
        }
        if (kind == kCjk) {
            chars.push_back('a');
            chars.insert(chars.end(), 21, 0x4E2D);  // 1 + 63 bytes
        }
    } else {
        for (int i = 0; i < 16 && kind == kLatin; ++i) {
            chars.insert(chars.end(), {'a', 0xE9});
        }
        if (kind == kCjk) {
            chars.insert(chars.end(), 32, 0x4E2D);
        }
    }
    return chars;
}

// The character as the bytes of an encoding (UTF-8, UCS-2 either order).
std::vector<unsigned char> Encode(uint32_t c, unsigned int type)
{
    if (type == 22) {
        if (c < 0x80) {
            return {static_cast<unsigned char>(c)};
        }
        if (c < 0x800) {
            return {static_cast<unsigned char>(0xC0 | (c >> 6)),
                    static_cast<unsigned char>(0x80 | (c & 0x3F))};
        }
        return {static_cast<unsigned char>(0xE0 | (c >> 12)),
                static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)),
                static_cast<unsigned char>(0x80 | (c & 0x3F))};
    }
    const unsigned char hi = static_cast<unsigned char>(c >> 8);
    const unsigned char lo = static_cast<unsigned char>(c);
    return type == 20 ? std::vector<unsigned char>{hi, lo} : std::vector<unsigned char>{lo, hi};
}

struct TextCase {
    TextKind kind;
    unsigned int from, to;
    uint64_t srcLength, destLength;
    const char *tag;
};

std::string TextName(const ::testing::TestParamInfo<TextCase> &info)
{
    const TextCase &c = info.param;
    return std::string(c.kind == kLatin ? "Latin" : "Cjk") + TypeName(c.from) + "To" +
           TypeName(c.to) + "_" + c.tag;
}

class LargeConvertText : public ::testing::TestWithParam<TextCase> {};

TEST_P(LargeConvertText, ConvertsUpToTheTargetsEnd)
{
    const TextCase &c = GetParam();
    if (c.destLength > 64 * kMiB) {
        NATIVE_ONLY();
    }
    REQUIRE_MEMORY(c.destLength);
    const std::vector<uint32_t> chars = TextPeriod(c.kind, c.from);
    std::vector<unsigned char> in, out;
    for (const uint32_t ch : chars) {
        const std::vector<unsigned char> a = Encode(ch, c.from), b = Encode(ch, c.to);
        in.insert(in.end(), a.begin(), a.end());
        out.insert(out.end(), b.begin(), b.end());
    }
    ASSERT_EQ(in.size(), 64u);

    /* Whole periods, then character by character: how far source and
     * target go, and why they stop. */
    const uint64_t periods = std::min(c.srcLength / in.size(), c.destLength / out.size());
    uint64_t parsed = periods * in.size(), written = periods * out.size();
    int result = sp78_Ok;
    for (std::size_t i = 0;; i = (i + 1) % chars.size()) {
        const uint64_t a = Encode(chars[i], c.from).size(), b = Encode(chars[i], c.to).size();
        if (c.srcLength - parsed < a) {
            result = parsed != c.srcLength ? sp78_SourceExhausted : sp78_Ok;
            break;
        }
        if (c.destLength - written < b) {
            result = sp78_TargetExhausted;
            break;
        }
        parsed += a;
        written += b;
    }

    Area src, dest;
    MAP_OR_SKIP(src.MapSource(c.srcLength, in.data(), in.size()));
    MAP_OR_SKIP(dest.MapTarget(c.destLength));
    unsigned int srcParsed = 1, destWritten = 1;
    EXPECT_EQ(sp78convertBuffer(encodingtest::StandardEncoding(c.to), dest.data(),
                                static_cast<unsigned int>(c.destLength), &destWritten,
                                encodingtest::StandardEncoding(c.from), src.data(),
                                static_cast<unsigned int>(c.srcLength), &srcParsed),
              result);
    EXPECT_EQ(srcParsed, parsed);
    EXPECT_EQ(destWritten, written);
    EXPECT_TRUE(dest.CanaryIntact());
    for (const uint64_t i : Samples(written)) {
        ASSERT_EQ(dest.data()[i], out[i % out.size()]) << "target byte " << i;
    }
    for (uint64_t i = written; i < c.destLength && i < written + 256; ++i) {
        ASSERT_EQ(dest.data()[i], 0) << "byte " << i << " beyond the output";
    }
}

// Blocks of these paths: 16 source bytes for 8 units (Latin UTF-8), 8 units
// for 16 or 24 target bytes (Latin and CJK UCS-2). A pass over 4 GiB takes
// 10 to 30 seconds here in a debug build: one per path; the ends of the
// blocks come with short targets, whose ends are the same code.
constexpr TextCase kTextCases[] = {
    {kLatin, 22, 19, kG4 - 1, kG2 - 2, "Half2"},       {kCjk, 22, 19, kG4 - 2, kG2 - 8, "Wrap8"},
    {kLatin, 20, 22, kG2 + 2, kG4 - 1, "WholeSource"}, {kCjk, 20, 22, kG4 - 2, kG2 - 24, "Half24"},
    {kLatin, 22, 20, kG4 - 1, 4098, "Short2"},         {kLatin, 22, 19, kG4 - 1, 4112, "Short16"},
    {kLatin, 22, 20, kG4 - 1, 4114, "Short18"},        {kCjk, 22, 20, kG4 - 1, 4098, "Short2"},
    {kLatin, 20, 22, kG4 - 2, 4097, "Short1"},         {kLatin, 19, 22, kG4 - 2, 4111, "Short15"},
    {kLatin, 20, 22, kG4 - 2, 4112, "Short16"},        {kLatin, 20, 22, kG4 - 2, 4113, "Short17"},
    {kCjk, 19, 22, kG4 - 2, 4119, "Short23"},          {kCjk, 20, 22, kG4 - 2, 4120, "Short24"},
    {kCjk, 19, 22, kG4 - 2, 4121, "Short25"},
};

INSTANTIATE_TEST_SUITE_P(Near4GiB, LargeConvertText, ::testing::ValuesIn(kTextCases), TextName);

/* ---- the encoding component's 8-bit converters, called directly -------- */

// Their counts are characters: a count near 2^32 means a target near 8 GiB.
struct WidenCase {
    const char *name;
    uint64_t chars;
    bool codePage;
};

class LargeWiden : public ::testing::TestWithParam<WidenCase> {};

TEST_P(LargeWiden, WritesEveryUnitOnce)
{
    const WidenCase &c = GetParam();
    NATIVE_ONLY();
    REQUIRE_MEMORY(2 * c.chars);
    unsigned char pattern[kPeriod];
    PatternOf(0, pattern);
    Area src, dest;
    MAP_OR_SKIP(src.MapSource(c.chars, pattern));
    MAP_OR_SKIP(dest.MapTarget(2 * c.chars));
    const unsigned int n = static_cast<unsigned int>(c.chars);
    unsigned int written = 0;
    const unsigned int parsed = c.codePage
                                    ? sp81AnyASCIItoUCS2(dest.data(), n, 1, &written, src.data(), n,
                                                         sp81FindCodePage("WINDOWS-1252"))
                                    : sp81ASCIItoUCS2(dest.data(), n, 0, &written, src.data(), n);
    EXPECT_EQ(parsed, n);
    EXPECT_EQ(written, n);
    EXPECT_TRUE(dest.CanaryIntact());
    const unsigned int type = c.codePage ? 19 : 20;
    for (const uint64_t i : Samples(2 * c.chars)) {
        ASSERT_EQ(dest.data()[i], CharByte(type, i / 2, static_cast<unsigned int>(i % 2)))
            << "target byte " << i;
    }
}

constexpr WidenCase kWidenCases[] = {
    {"Wrap1", kG4 - 1, false},   {"Wrap15", kG4 - 15, false}, {"Wrap16", kG4 - 16, false},
    {"Wrap17", kG4 - 17, false}, {"Half", kG2 + 1, false},    {"CodePageHalf", kG2 + 1, true},
};

INSTANTIATE_TEST_SUITE_P(Near4GiB, LargeWiden, ::testing::ValuesIn(kWidenCases),
                         [](const ::testing::TestParamInfo<WidenCase> &info) {
                             return std::string(info.param.name);
                         });

// Past 2^31 units the source offset 2 * i no longer fits 32 bits. Unit
// 2^31 + 5 is U+0100, which has no byte: the conversion stops there.
TEST(LargeNarrow, UCS2ToASCIIPast2GiUnits)
{
    const uint64_t units = kG2 + 17;
    const uint64_t stop = kG2 + 5;
    NATIVE_ONLY();
    REQUIRE_MEMORY(units);
    unsigned char pattern[kPeriod];
    PatternOf(19, pattern);
    Area src, dest;
    MAP_OR_SKIP(src.MapSource(2 * units, pattern));
    MAP_OR_SKIP(dest.MapTarget(units));
    const unsigned char u0100[2] = {0x00, 0x01};
    MAP_OR_SKIP(src.Poke(2 * stop, u0100, 2));
    unsigned int written = 0;
    const unsigned int n = static_cast<unsigned int>(units);
    EXPECT_EQ(sp81UCS2toASCII(dest.data(), n, &written, src.data(), n, 1), stop + 1);
    EXPECT_EQ(written, stop);
    EXPECT_TRUE(dest.CanaryIntact());
    for (const uint64_t i : Samples(stop)) {
        ASSERT_EQ(dest.data()[i], CharByte(0, i, 0, kPeriod / 2)) << "target byte " << i;
    }
    EXPECT_EQ(dest.data()[stop], 0);
}

/* ---- UTF-8 primitives beyond 4 GiB: positions are pointers ------------- */

TEST(LargeUTF8Basis, BytelenCountsPast4GiB)
{
    // "é" eight times: two bytes a character.
    const unsigned char pattern[kPeriod] = {0xC3, 0xA9, 0xC3, 0xA9, 0xC3, 0xA9, 0xC3, 0xA9,
                                            0xC3, 0xA9, 0xC3, 0xA9, 0xC3, 0xA9, 0xC3, 0xA9};
    const uint64_t length = kG4 + 32;
    NATIVE_ONLY();
    Area src;
    MAP_OR_SKIP(src.MapSource(length, pattern));
    const KORVA_UTF8Basis::UTF8 *const beg = src.data();
    const KORVA_UTF8Basis::UTF8 *const end = src.data() + length;
    const KORVA_UTF8Basis::UTF8 *at = nullptr;
    uint32_t chars = 0, bytes = 0;
    EXPECT_EQ(KORVA_UTF8Basis::Bytelen(beg, end, at, UINT32_MAX, chars, bytes),
              KORVA_UTF8Basis::Success);
    EXPECT_EQ(at, end);
    EXPECT_EQ(chars, length / 2);
    // byteCount is the byte count modulo 2^32; srcAt - srcBeg is the count.
    EXPECT_EQ(bytes, static_cast<uint32_t>(length));
}

TEST(LargeUTF8Basis, ConvertFromASCIIPast4GiB)
{
    const uint64_t length = kG4 + 17;
    NATIVE_ONLY();
    REQUIRE_MEMORY(length);
    unsigned char pattern[kPeriod];
    PatternOf(0, pattern);
    Area src, dest;
    MAP_OR_SKIP(src.MapSource(length, pattern));
    MAP_OR_SKIP(dest.MapTarget(length - 1));
    typedef KORVA_UTF8Basis B;
    const B::ASCII *const beg = reinterpret_cast<const B::ASCII *>(src.data());
    const B::ASCII *const end = beg + length;
    const B::ASCII *at = nullptr;
    B::UTF8 *const dBeg = dest.data();
    B::UTF8 *const dEnd = dest.data() + dest.length();
    B::UTF8 *dAt = nullptr;
    EXPECT_EQ(B::ConvertFromASCII(beg, end, at, dBeg, dEnd, dAt), B::TargetExhausted);
    EXPECT_EQ(at, end - 1);
    EXPECT_EQ(dAt, dEnd);
    EXPECT_TRUE(dest.CanaryIntact());
    for (const uint64_t i : Samples(dest.length())) {
        ASSERT_EQ(dest.data()[i], CharByte(0, i, 0)) << "target byte " << i;
    }
}

/* ---- MD5 and SHA-1 updates of almost 4 GiB and 2 GiB ------------------- */

// Bytes as lower-case hex digits.
std::string HexOf(const unsigned char *p, std::size_t n)
{
    std::string s;
    char two[3];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02x", p[i]);
        s += two;
    }
    return s;
}

#if defined(CLIENTRTE_HAVE_OPENSSL)
// libcrypto's digest of the prefix followed by `n` bytes of data.
void OpenSslDigest(const EVP_MD *md, const unsigned char *prefix, std::size_t prefixLength,
                   const unsigned char *data, uint64_t n, unsigned char *digest)
{
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, md, nullptr);
    EVP_DigestUpdate(ctx, prefix, prefixLength);
    EVP_DigestUpdate(ctx, data, n);
    EVP_DigestFinal_ex(ctx, digest, nullptr);
    EVP_MD_CTX_free(ctx);
}
#endif

// The digest of the prefix and `n` bytes of the area by another way:
// libcrypto where the build has it, else the same routine in 1 MiB pieces.
std::string ReferenceMD5(const unsigned char *prefix, std::size_t prefixLength,
                         const unsigned char *data, uint64_t n)
{
    unsigned char digest[16];
#if defined(CLIENTRTE_HAVE_OPENSSL)
    OpenSslDigest(EVP_md5(), prefix, prefixLength, data, n, digest);
#else
    RTESec_MD5Context ctx;
    RTESec_MD5Init(&ctx);
    RTESec_MD5Update(&ctx, prefix, static_cast<uint32_t>(prefixLength));
    for (uint64_t at = 0; at < n; at += kMiB) {
        RTESec_MD5Update(&ctx, data + at, static_cast<uint32_t>(std::min(kMiB, n - at)));
    }
    RTESec_MD5Final(digest, &ctx);
#endif
    return HexOf(digest, sizeof digest);
}

struct DigestCase {
    const char *name;
    uint32_t prefix;  // bytes fed first, so that the block is partly filled
    uint64_t length;  // then one update of this many bytes
};

std::string DigestName(const ::testing::TestParamInfo<DigestCase> &info) { return info.param.name; }

class LargeMD5 : public ::testing::TestWithParam<DigestCase> {};

TEST_P(LargeMD5, OneUpdateEqualsTheReference)
{
    const DigestCase &c = GetParam();
    NATIVE_ONLY();
    unsigned char pattern[kPeriod];
    PatternOf(0, pattern);
    Area src;
    MAP_OR_SKIP(src.MapSource(c.length, pattern));
    const std::vector<unsigned char> prefix(c.prefix, 'x');
    RTESec_MD5Context ctx;
    RTESec_MD5Init(&ctx);
    RTESec_MD5Update(&ctx, prefix.data(), c.prefix);
    RTESec_MD5Update(&ctx, src.data(), static_cast<uint32_t>(c.length));
    const uint64_t total = c.prefix + c.length;
    EXPECT_EQ(ctx.byteCount[0], static_cast<uint32_t>(total));
    EXPECT_EQ(ctx.byteCount[1], static_cast<uint32_t>(total >> 32));
    unsigned char digest[16];
    RTESec_MD5Final(digest, &ctx);
    EXPECT_EQ(HexOf(digest, sizeof digest),
              ReferenceMD5(prefix.data(), prefix.size(), src.data(), c.length));
}

// An MD5 of 4 GiB takes most of a minute in a debug build: one case, whose
// byte count carries into the high word with a partly filled block.
constexpr DigestCase kMD5Cases[] = {
    {"CarryWrap65", 65, kG4 - 1},
};

INSTANTIATE_TEST_SUITE_P(Near4GiB, LargeMD5, ::testing::ValuesIn(kMD5Cases), DigestName);

std::string ReferenceSHA1(const unsigned char *prefix, std::size_t prefixLength,
                          const unsigned char *data, uint64_t n)
{
    unsigned char digest[20];
#if defined(CLIENTRTE_HAVE_OPENSSL)
    OpenSslDigest(EVP_sha1(), prefix, prefixLength, data, n, digest);
#else
    RTECrypto_SHA1 sha;
    sha.update(prefix, static_cast<int>(prefixLength));
    for (uint64_t at = 0; at < n; at += kMiB) {
        sha.update(data + at, static_cast<int>(std::min(kMiB, n - at)));
    }
    sha.final(digest, sizeof digest);
#endif
    return HexOf(digest, sizeof digest);
}

class LargeSHA1 : public ::testing::TestWithParam<DigestCase> {};

TEST_P(LargeSHA1, OneUpdateEqualsTheReference)
{
    const DigestCase &c = GetParam();
    NATIVE_ONLY();
    unsigned char pattern[kPeriod];
    PatternOf(0, pattern);
    Area src;
    MAP_OR_SKIP(src.MapSource(c.length, pattern));
    const std::vector<unsigned char> prefix(c.prefix, 'x');
    RTECrypto_SHA1 sha;
    sha.update(prefix.data(), static_cast<int>(c.prefix));
    sha.update(src.data(), static_cast<int>(c.length));
    unsigned char digest[20];
    sha.final(digest, sizeof digest);
    EXPECT_EQ(HexOf(digest, sizeof digest),
              ReferenceSHA1(prefix.data(), prefix.size(), src.data(), c.length));
}

// The update's length is an int: at most 2^31 - 1 bytes a call, here after
// one pending byte. A minute in a debug build, so one case.
constexpr DigestCase kSHA1Cases[] = {
    {"PendingMax", 1, kG2 - 1},
};

INSTANTIATE_TEST_SUITE_P(Near2GiB, LargeSHA1, ::testing::ValuesIn(kSHA1Cases), DigestName);

// A string key of 2 GiB or more is hashed like any key above 64 bytes.
TEST(LargeHMACMD5, StringKeyOfMoreThan2GiB)
{
    const uint64_t length = kG2 + 5;
    NATIVE_ONLY();
    REQUIRE_MEMORY(length);
    Area key;
    MAP_OR_SKIP(key.MapTarget(length + 1));
    std::memset(key.data(), 'k', length);
    key.data()[length] = 0;
    unsigned char state[32];
    HMACMD5Precalc(state, key.data(), 0);

    unsigned char hashed[16];
    const std::string hex = ReferenceMD5(nullptr, 0, key.data(), length);
    for (std::size_t i = 0; i < sizeof hashed; ++i) {
        hashed[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    }
    unsigned char expected[32];
    HMACMD5Precalc(expected, hashed, sizeof hashed);
    EXPECT_EQ(HexOf(state, sizeof state), HexOf(expected, sizeof expected));
}

/* ---- hex dump of positions that pass 4 GiB ------------------------------ */

// Collects what is flushed; a small area, so lines also go through the
// stack line and the put rule.
class CollectingBuffer : public KORVA_StreamBuffer {
public:
    CollectingBuffer() : KORVA_StreamBuffer(m_Area, m_Area + sizeof m_Area) {}
    void Overflow() override
    {
        text.append(m_Begin, m_Current);
        text += '\n';
    }
    std::string text;

private:
    char m_Area[40];
};

TEST(LargeHexBuf, OffsetsPast4GiB)
{
    // The bytes dumped are the last 40 before a page without access, at an
    // offset from `buffer` that crosses 4 GiB.
    unsigned char pattern[kPeriod];
    PatternOf(0, pattern);
    const uint64_t offset = kG4 - 24;
    Area area;
    MAP_OR_SKIP(area.MapSource(offset + 40, pattern));
    CollectingBuffer buffer;
    KORVA_OStream stream(buffer);
    stream << KORVATrace_HexBuf(area.data(), static_cast<unsigned int>(offset), 40);
    // Overflow adds a line end each time the 40-character area fills, too.
    std::string text;
    for (const char ch : buffer.text) {
        if (ch != '\n') {
            text += ch;
        }
    }
    const std::string cells = "69 6a 6b 6c 6d 6e 6f 70 ";
    const std::string full = cells + "61 62 63 64 65 66 67 68 |ijklmnopabcdefgh|";
    EXPECT_EQ(text, "ffe8  " + full + "fff8  " + full + "0008  " + cells + std::string(24, ' ') +
                        "|ijklmnop|");
}

/* ---- decimal numbers at positions near 2^31 ---------------------------- */

TEST(LargeDecimal, PositionsNearIntMax)
{
    // 123.45 as C3 12 34 50 at the last bytes before a page without access.
    Area num, dest;
    MAP_OR_SKIP(num.MapTarget(kG2 - 1));
    MAP_OR_SKIP(dest.MapTarget(kG2 - 1));
    const unsigned char number[] = {0xC3, 0x12, 0x34, 0x50};
    const int numPos = INT_MAX - 3;
    std::memcpy(num.data() + numPos - 1, number, sizeof number);

    struct Format {
        int len, frac, width;
        const char *text;
    };
    const Format formats[] = {{5, 2, 7, " 123.45"}, {5, -1, 11, " 1.2345E+02"}, {4, 0, 5, "  123"}};
    for (const Format &f : formats) {
        const int destPos = INT_MAX - f.width + 1;
        int destLen = -1;
        ConvResult result = 9;
        s42gstr(num.data(), numPos, f.len, f.frac, 5, reinterpret_cast<char *>(dest.data()),
                destPos, &destLen, &result);
        EXPECT_EQ(result, f.frac == 0 ? convTruncated : convOk) << f.text;
        ASSERT_EQ(destLen, f.width);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(dest.data()) + destPos - 1, f.width),
                  f.text);
    }
    // The same moved to the left end of its field.
    {
        const int destPos = INT_MAX - 6;
        int destLen = -1;
        ConvResult result = 9;
        s42gchr(num.data(), numPos, 5, 2, 5, reinterpret_cast<char *>(dest.data()), destPos,
                &destLen, &result);
        EXPECT_EQ(result, convOk);
        ASSERT_EQ(destLen, 6);
        EXPECT_EQ(std::string(reinterpret_cast<char *>(dest.data()) + destPos - 1, 7), "123.45 ");
    }
    // The free format reads 20 bytes and needs 41 characters.
    const int freePos = INT_MAX - 19;
    std::memset(num.data() + freePos - 1, 0, 20);
    std::memcpy(num.data() + freePos - 1, number, sizeof number);
    int destLen = -1;
    ConvResult result = 9;
    s42gostr(num.data(), freePos, reinterpret_cast<char *>(dest.data()), INT_MAX - 40, &destLen,
             &result);
    EXPECT_EQ(result, convOk);
    ASSERT_EQ(destLen, 7);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(dest.data()) + INT_MAX - 41, 7), " 123.45");
    EXPECT_TRUE(num.CanaryIntact());
    EXPECT_TRUE(dest.CanaryIntact());
}

TEST(LargeDecimal, ComplementOfIntMaxBytes)
{
    REQUIRE_MEMORY(kG2);
    NATIVE_ONLY();
    Area num;
    MAP_OR_SKIP(num.MapTarget(kG2 - 1));
    unsigned char *const p = num.data();
    p[0] = 0xC3;
    p[1] = 0x12;
    p[kG2 - 2] = 0x50;
    sp42complement(p, INT_MAX);
    EXPECT_EQ(p[0], 0xC3);
    EXPECT_EQ(p[1], 0x87);
    EXPECT_EQ(p[kMiB], 0x99);
    EXPECT_EQ(p[kG2 - 2], 0x50);
    EXPECT_TRUE(num.CanaryIntact());
}

/* ---- router strings longer than 4 GiB ---------------------------------- */

TEST(LargeRouter, LastHopPast4GiB)
{
    const std::string tail = "/H/server/S/7210";
    NATIVE_ONLY();
    const uint64_t length = kG4 + 5;  // without the null
    REQUIRE_MEMORY(length);
    Area str;
    MAP_OR_SKIP(str.MapTarget(length + 1));
    char *const s = reinterpret_cast<char *>(str.data());
    std::memset(s, 'r', length - tail.size());
    std::memcpy(s, "/H/", 3);
    std::memcpy(s + length - tail.size(), tail.data(), tail.size());
    s[length] = '\0';
    char node[68];
    short service = -1;
    EXPECT_EQ(eo40NiExtractDBNodeFromHopbridgeSring(s, node), 1);
    EXPECT_STREQ(node, "server");
    EXPECT_EQ(eo40NiExtractServiceFromHopbridgeSring(s, &service), 1);
    EXPECT_EQ(service, 7210);

    // One hop whose name is the whole string: cut to 67 characters.
    s[length - tail.size()] = 'r';
    EXPECT_EQ(eo40NiExtractDBNodeFromHopbridgeSring(s, node), 1);
    EXPECT_EQ(std::string(node), std::string(67, 'r'));
    EXPECT_TRUE(str.CanaryIntact());
}

/* ---- fixed-length fields of INT_MAX characters -------------------------- */

TEST(LargeFields, FieldsOfIntMaxCharacters)
{
    const uint64_t length = INT_MAX;
    REQUIRE_MEMORY(2 * length);
    Area field, text;
    MAP_OR_SKIP(field.MapTarget(length));
    MAP_OR_SKIP(text.MapTarget(length + 1));
    char *const f = reinterpret_cast<char *>(field.data());
    eo46CtoP(f, "abc", INT_MAX);
    EXPECT_EQ(std::string(f, 4), "abc ");
    EXPECT_EQ(f[length - 1], ' ');
    EXPECT_EQ(f[length / 2], ' ');

    // A field of non-blanks with seven blanks at its end.
    std::memset(f, 'x', length - 7);
    char *const t = reinterpret_cast<char *>(text.data());
    eo46PtoC(t, f, INT_MAX);
    EXPECT_EQ(t[length - 8], 'x');
    EXPECT_EQ(t[length - 7], '\0');
    EXPECT_EQ(t[0], 'x');
    EXPECT_TRUE(field.CanaryIntact());
    EXPECT_TRUE(text.CanaryIntact());
}

}  // namespace
