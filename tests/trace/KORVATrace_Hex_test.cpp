// KORVATrace_Hex: bytes as hex digits, straight into the stream's buffer.
#include "KORVATrace_Hex.hpp"

#include <gtest/gtest.h>

#include <string>

#include "KORVATrace_Stream.hpp"
#include "RecordingPrinter.hpp"

namespace {

// The characters a buffer holds but has not delivered.
std::string Pending(const KORVA_StreamBuffer &buffer)
{
    return std::string(buffer.m_Begin, buffer.m_Current);
}

TEST(KORVATraceHex, DigitsOnlyNoFlush)
{
    RecordingPrinter printer;
    char area[32];
    KORVATrace_Stream::LineBuffer buffer(area, sizeof area, printer);
    KORVA_OStream stream(buffer);
    const unsigned char bytes[] = {0x00, 0xff, 0x10, 0xa5, 0x5a};

    EXPECT_EQ(&(stream << KORVATrace_Hex(bytes, 3)), &stream);
    EXPECT_EQ(Pending(buffer), "00ff10");
    stream << KORVATrace_Hex(bytes, 0) << KORVATrace_Hex(bytes + 3, 2);
    EXPECT_EQ(Pending(buffer), "00ff10a55a");
    EXPECT_TRUE(printer.lines.empty());
}

TEST(KORVATraceHex, FullBufferGoesOutBetweenDigits)
{
    // A 3-character area is full after every third digit, also inside a byte.
    RecordingPrinter printer;
    char area[3];
    KORVATrace_Stream::LineBuffer buffer(area, sizeof area, printer);
    KORVA_OStream stream(buffer);
    const unsigned char bytes[] = {0x01, 0x23, 0x45, 0x67};
    stream << KORVATrace_Hex(bytes, sizeof bytes);
    EXPECT_EQ(printer.lines, (std::vector<std::string>{"012", "345"}));
    EXPECT_EQ(Pending(buffer), "67");
}

}  // namespace
