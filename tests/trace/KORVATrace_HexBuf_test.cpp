// KORVATrace_HexBuf: dump lines as a trace stream's printer receives them.
#include "KORVATrace_HexBuf.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "KORVATrace_Stream.hpp"
#include "RecordingPrinter.hpp"

namespace {

using Lines = std::vector<std::string>;

// Dumps through a trace stream (the area holds several whole lines).
Lines Dump(const KORVATrace_HexBuf &dump)
{
    // The inner block destroys the stream before the lines are read, since a trace stream delivers
    // what its area still holds at destruction. The printer stands outside the block and so
    // outlives it.
    RecordingPrinter printer;
    {
        KORVATrace_Stream stream(printer);
        stream << dump;
    }
    return printer.lines;
}

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

TEST(KORVATraceHexBuf, ShortLine)
{
    const unsigned char bytes[] = {0x61, 0x62, 0x63, 0x0a};
    const Lines lines = Dump(KORVATrace_HexBuf(bytes, 4));
    ASSERT_EQ(lines.size(), 1u);
    // A line keeps three characters for each of 16 bytes, so four bytes leave 12 * 3 = 36 blanks.
    // The first bar thus stays in column 54 (6 + 48), and the size is 54 + 1 + 4 + 1 = 60.
    EXPECT_EQ(lines[0], "0000  61 62 63 0a " + Blanks(36) + "|abc.|");
    EXPECT_EQ(lines[0].size(), 60u);
}

TEST(KORVATraceHexBuf, FullLineAndOneMore)
{
    unsigned char bytes[17];
    for (unsigned i = 0; i < sizeof bytes; ++i) {
        bytes[i] = static_cast<unsigned char>(0x40 + i);
    }
    const std::string full =
        "0000  40 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f |@ABCDEFGHIJKLMNO|";
    // Six characters for the offset and its blanks, 48 for the hex digits, 16 for the text and two
    // bars.
    EXPECT_EQ(full.size(), 72u);
    EXPECT_EQ(Dump(KORVATrace_HexBuf(bytes, 16)), Lines{full});

    const Lines lines = Dump(KORVATrace_HexBuf(bytes, 17));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], full);
    EXPECT_EQ(lines[1], "0010  50 " + Blanks(45) + "|P|");
    EXPECT_EQ(lines[1].size(), 57u);
}

TEST(KORVATraceHexBuf, OffsetShowsLow16Bits)
{
    // Only the displayed offset is cut to 16 bits; the bytes are read at the full one. The marks
    // 0x01 and 0x7a at the two line starts show this, as a read at 0x2345 would find just the
    // filler 0x2e.
    std::vector<unsigned char> area(0x12345 + 20, 0x2e);
    area[0x12345] = 0x01;
    area[0x12345 + 16] = 0x7a;
    const Lines lines = Dump(KORVATrace_HexBuf(area.data(), 0x12345, 18));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "2345  01 2e 2e 2e 2e 2e 2e 2e 2e 2e 2e 2e 2e 2e 2e 2e |................|");
    EXPECT_EQ(lines[1], "2355  7a 2e " + Blanks(42) + "|z.|");
}

TEST(KORVATraceHexBuf, CharacterColumn)
{
    // Values below 32 become dots, while 0x7f, 0x80 and 0xff pass unchanged. If the bytes were
    // compared as signed characters, 0x80 and 0xff would count as negative and become dots too.
    const unsigned char bytes[] = {0x1f, 0x20, 0x7f, 0xff, 0x80, 0x0a, 0x00, 0x41};
    const Lines lines = Dump(KORVATrace_HexBuf(bytes, sizeof bytes));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "0000  1f 20 7f ff 80 0a 00 41 " + Blanks(24) + "|. \x7f\xff\x80..A|");
}

TEST(KORVATraceHexBuf, EmptyDumpWritesNothingAndDoesNotFlush)
{
    RecordingPrinter printer;
    char area[64];
    KORVATrace_Stream::LineBuffer buffer(area, sizeof area, printer);
    KORVA_OStream stream(buffer);
    const unsigned char bytes[] = {1, 2, 3};
    // Both forms are tried with length 0: without an offset, and with offset 2. The text before
    // them must stay undelivered in the buffer.
    stream << "pending" << KORVATrace_HexBuf(bytes, 0) << KORVATrace_HexBuf(bytes, 2, 0);
    EXPECT_TRUE(printer.lines.empty());
    EXPECT_EQ(std::string(buffer.m_Begin, buffer.m_Current), "pending");
}

TEST(KORVATraceHexBuf, LineLongerThanBufferArrivesInTwoPieces)
{
    RecordingPrinter printer;
    // The line has 60 characters, so 50 go out when the area is full and the last 10 with the
    // flush that ends the dump line.
    char area[50];
    KORVATrace_Stream::LineBuffer buffer(area, sizeof area, printer);
    KORVA_OStream stream(buffer);
    const unsigned char bytes[] = {0x61, 0x62, 0x63, 0x0a};
    stream << KORVATrace_HexBuf(bytes, 4);
    const std::string line = "0000  61 62 63 0a " + Blanks(36) + "|abc.|";
    EXPECT_EQ(printer.lines, (Lines{line.substr(0, 50), line.substr(50)}));
    EXPECT_EQ(buffer.m_Current, buffer.m_Begin);
}

TEST(KORVATraceHexBuf, DumpOfTheBufferItselfShowsTheBytesBeforeTheLine)
{
    // The dumped bytes lie where the line goes: the line shows them as they
    // were, not the line's own characters written over them.
    const struct {
        unsigned int length;
        std::string line;
    } cases[] = {
        {4, "0000  41 42 43 44 " + Blanks(36) + "|ABCD|"},
        {16, "0000  41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50 |ABCDEFGHIJKLMNOP|"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        RecordingPrinter printer;
        // The area holds the longest line (72 characters) whole, so no early delivery hides an
        // overwrite. Writing "0000" first and reading the bytes afterwards would show 30 instead
        // of 41.
        char area[128];
        for (unsigned int i = 0; i < sizeof area; ++i) {
            area[i] = static_cast<char>('A' + i % 26);
        }
        KORVATrace_Stream::LineBuffer buffer(area, sizeof area, printer);
        KORVA_OStream stream(buffer);
        stream << KORVATrace_HexBuf(area, c.length);
        EXPECT_EQ(printer.lines, Lines{c.line});
    }
}

// The line's text written as one string from its definition, column by column.
std::string ReferenceLine(const unsigned char *area, unsigned int p, unsigned int n)
{
    static const char digits[] = "0123456789abcdef";
    // The fixed part is 6 + 48 + 2 bars = 56 characters. Filling with blanks first means that the
    // gaps and the columns of missing bytes need no further work.
    std::string line(56 + n, ' ');
    for (int k = 0; k < 4; ++k) {
        // The mask drops the bits above the low 16: for p = 0x12345 the first shift gives 0x12,
        // shown as 2.
        line[static_cast<std::size_t>(k)] = digits[(p >> (12 - 4 * k)) & 15];
    }
    for (unsigned int i = 0; i < n; ++i) {
        line[6 + 3 * i] = digits[area[p + i] >> 4];
        line[7 + 3 * i] = digits[area[p + i] & 15];
        line[55 + i] = area[p + i] < 32 ? '.' : static_cast<char>(area[p + i]);
    }
    line[54] = '|';
    line[55 + n] = '|';
    return line;
}

// What a printer receives when `segments` go through an area of `size`
// characters one by one, the buffer flushed after each: a piece whenever the
// area is full, the rest at the flush (nothing when nothing is left).
Lines ReferencePieces(const Lines &segments, std::size_t size)
{
    Lines pieces;
    for (const std::string &segment : segments) {
        // The last piece may be shorter, as substr stops at the end of the segment. A segment of
        // 60 with size 30 gives two pieces and no empty third one.
        for (std::size_t at = 0; at < segment.size(); at += size) {
            pieces.push_back(segment.substr(at, size));
        }
    }
    return pieces;
}

TEST(KORVATraceHexBuf, MatchesCharacterByCharacterOutputForEveryAreaSize)
{
    unsigned char data[48];
    for (unsigned int i = 0; i < sizeof data; ++i) {
        // The factor is odd, so the 48 values differ even after the cut to 8 bits, and a byte
        // taken from a wrong position shows up.
        data[i] = static_cast<unsigned char>(i * 37 + 5);
    }
    const char *const prefixes[] = {"", "x", "pending: "};
    // Each pair is an offset and a length. They cover short, full and several lines, and a dump of
    // the last byte alone.
    const unsigned int dumps[][2] = {{0, 1}, {0, 15}, {3, 16}, {5, 17}, {0, 48}, {47, 1}};
    for (std::size_t size = 1; size <= 160; ++size) {
        for (const char *prefix : prefixes) {
            for (const auto &d : dumps) {
                SCOPED_TRACE(testing::Message() << "area " << size << ", prefix \"" << prefix
                                                << "\", offset " << d[0] << ", length " << d[1]);
                Lines segments;
                // Lines start at the dump's own offset, not at multiples of 16: offset 5 with
                // length 17 gives 16 bytes at 5 and one at 21.
                for (unsigned int p = d[0]; p < d[0] + d[1]; p += 16) {
                    const unsigned int n = d[0] + d[1] - p < 16 ? d[0] + d[1] - p : 16;
                    segments.push_back(ReferenceLine(data, p, n));
                }
                // The prefix has no newline, so it shares the first dump line and shifts the
                // places where the area fills up.
                segments[0].insert(0, prefix);

                RecordingPrinter printer;
                std::vector<char> area(size);
                KORVATrace_Stream::LineBuffer buffer(area.data(), size, printer);
                KORVA_OStream stream(buffer);
                stream << prefix << KORVATrace_HexBuf(data, d[0], d[1]);
                // An assertion ends the test at the first mismatch; otherwise one fault could be
                // reported for up to 160 * 3 * 6 = 2880 combinations.
                ASSERT_EQ(printer.lines, ReferencePieces(segments, size));
                ASSERT_EQ(buffer.m_Current, buffer.m_Begin);
            }
        }
    }
}

TEST(KORVATraceHexBuf, TextBeforeTheDumpIsCutAtItsNewlines)
{
    const unsigned char bytes[17] = {0x41};
    RecordingPrinter printer;
    {
        KORVATrace_Stream stream(printer);
        // The "b" after the newline is still pending when the dump starts, so it comes out in
        // front of the first dump line.
        stream << "a\nb" << KORVATrace_HexBuf(bytes, 17);
    }
    std::string second = "b";
    second += ReferenceLine(bytes, 0, 16);
    EXPECT_EQ(printer.lines, (Lines{"a", second, ReferenceLine(bytes, 16, 1)}));
}

// A buffer derived from the trace stream's one still gets every flush.
class CountingLineBuffer : public KORVATrace_Stream::LineBuffer {
public:
    using LineBuffer::LineBuffer;
    void Overflow() override
    {
        ++m_Overflows;
        // The base version does the delivery; without this call the lines would be counted but
        // never reach the printer.
        LineBuffer::Overflow();
    }
    int m_Overflows = 0;
};

TEST(KORVATraceHexBuf, DerivedBufferSeesEveryFlush)
{
    const unsigned char bytes[40] = {0};
    RecordingPrinter printer;
    char area[256];
    CountingLineBuffer buffer(area, sizeof area, printer);
    KORVA_OStream stream(buffer);
    stream << KORVATrace_HexBuf(bytes, sizeof bytes);
    // 40 bytes make lines of 16, 16 and 8. The area holds each of them whole, so the count is one
    // flush per line.
    EXPECT_EQ(buffer.m_Overflows, 3);
    EXPECT_EQ(printer.lines.size(), 3u);
}

TEST(KORVATraceHexBuf, DumpPastFourGiBDoesNotWrap)
{
    // Offset and length whose 32-bit sum wraps: both lines still come, the
    // second showing the low 16 bits of 0x100000000.
    unsigned char bytes[32];
    for (unsigned i = 0; i < sizeof bytes; ++i) {
        bytes[i] = static_cast<unsigned char>(0x30 + i);
    }
    // The base is chosen so that base plus offset is the address of `bytes` again. A 32-bit end
    // would be 0xfffffff0 + 32 = 0x10, below the start, and a loop up to it would print nothing.
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(bytes) - 0xfffffff0u;
    const Lines lines = Dump(
        KORVATrace_HexBuf(reinterpret_cast<const void *>(base), 0xfffffff0u, 32));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "fff0  30 31 32 33 34 35 36 37 38 39 3a 3b 3c 3d 3e 3f |0123456789:;<=>?|");
    EXPECT_EQ(lines[1], "0000  40 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f |@ABCDEFGHIJKLMNO|");
}

}  // namespace
