// The trace line buffer, the trace stream around it, the stream's text
// output and the printer that writes to a C stream.
#include "KORVATrace_Stream.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "KORVATrace_FilePrinter.hpp"
#include "RecordingPrinter.hpp"

namespace {

using Lines = std::vector<std::string>;

TEST(KORVATraceStreamLineBuffer, OverflowCutsAtNewlines)
{
    // A newline ends a line rather than separating two: "abc\n" is one line and "\n\n" is two
    // empty ones. Text after the last newline forms a line of its own.
    const struct {
        const char *name;
        std::string text;
        Lines lines;
    } cases[] = {
        {"EmptyLineBetween", "a\n\nb", {"a", "", "b"}},
        {"NewlineAtEndGivesNoExtraLine", "abc\n", {"abc"}},
        {"TrailingText", "a\nbc", {"a", "bc"}},
        {"OnlyNewlines", "\n\n", {"", ""}},
        {"NoNewline", "ab", {"ab"}},
        {"NullCharactersKept", std::string("a\0b\n", 4), {std::string("a\0b", 3)}},
        {"Empty", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPrinter printer;
        char area[16];
        KORVATrace_Stream::LineBuffer buffer(area, sizeof area, printer);
        // The explicit length carries the null character through; a write that stopped at it would
        // lose "b".
        KORVA_OStream(buffer).Write(c.text.data(), c.text.size());
        // Overflow delivers the text but leaves m_Current where it was. Emptying the buffer is the
        // caller's part, as Flush does; after a bare call the same text is still held.
        char *const current = buffer.m_Current;
        buffer.Overflow();
        EXPECT_EQ(printer.lines, c.lines);
        EXPECT_EQ(buffer.m_Current, current);
    }
}

TEST(KORVATraceStreamLineBuffer, FullAreaGoesOutInPieces)
{
    RecordingPrinter printer;
    char area[4];
    KORVATrace_Stream::LineBuffer buffer(area, sizeof area, printer);
    KORVA_OStream stream(buffer);
    // Of the 11 characters, two full areas go out at once and "ij\n" waits for the flush. The cut
    // pieces look like lines of their own to the printer.
    stream << "abcdefghij\n";
    EXPECT_EQ(printer.lines, (Lines{"abcd", "efgh"}));
    stream.Flush();
    EXPECT_EQ(printer.lines, (Lines{"abcd", "efgh", "ij"}));

    // A newline that fills the area ends its line there; the flush after it has nothing left.
    printer.lines.clear();
    stream << "xyz\n";
    stream.Flush().Flush();
    EXPECT_EQ(printer.lines, Lines{"xyz"});
    EXPECT_EQ(buffer.m_Current, buffer.m_Begin);
}

TEST(KORVATraceStreamLineBuffer, DestructionDeliversNothing)
{
    RecordingPrinter printer;
    char area[16];
    {
        // The five characters neither fill the area nor get flushed. The line buffer does not
        // deliver them when it ends, unlike the trace stream, which does so in its own
        // destruction.
        KORVATrace_Stream::LineBuffer buffer(area, sizeof area, printer);
        KORVA_OStream(buffer) << "lost\n";
    }
    EXPECT_TRUE(printer.lines.empty());
}

TEST(KORVATraceStream, DeliversOnFlushAndAtDestruction)
{
    RecordingPrinter printer;
    {
        KORVATrace_Stream stream(printer);
        // Separate outputs join into one line: only a newline, a full area or a flush cuts the
        // text.
        stream << "first\nsec"
               << "ond";
        EXPECT_TRUE(printer.lines.empty());
        stream.Flush();
        EXPECT_EQ(printer.lines, (Lines{"first", "second"}));
        stream << "last\n";
    }
    EXPECT_EQ(printer.lines, (Lines{"first", "second", "last"}));
}

TEST(KORVATraceStream, LongTextFillsTheArea)
{
    RecordingPrinter printer;
    // The area goes out once when full; the other ten characters and the newline follow at
    // destruction.
    const std::string text(KORVATrace_Stream::AreaSize + 10, 'x');
    {
        KORVATrace_Stream stream(printer);
        stream << text.c_str() << "\n";
    }
    EXPECT_EQ(printer.lines, (Lines{std::string(KORVATrace_Stream::AreaSize, 'x'), "xxxxxxxxxx"}));
}

TEST(KORVAOStream, TextCharactersAndIntegers)
{
    RecordingPrinter printer;
    {
        KORVATrace_Stream stream(printer);
        const char *none = nullptr;
        // The extreme values matter because the magnitude of INT_MIN, 2147483648, does not fit in
        // an int; the same holds for LLONG_MIN in its type.
        stream << 0 << ' ' << -1 << ' ' << INT_MIN << ' ' << UINT_MAX << '\n';
        stream << LLONG_MIN << ' ' << ULLONG_MAX << ' ' << 42L << ' ' << 7UL << '\n';
        stream << none << ' ' << "" << 'c' << '\n';
    }
    EXPECT_EQ(printer.lines, (Lines{"0 -1 -2147483648 4294967295",
                                    "-9223372036854775808 18446744073709551615 42 7", "(null) c"}));
}

TEST(KORVATraceFilePrinter, WritesEachLineWithNewline)
{
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        KORVATrace_FilePrinter printer(file);
        KORVATrace_Stream stream(printer);
        stream << "one\n\ntwo";
        stream.Flush();
        // With length -1 the printer writes just the newline and not the "x", which accounts for
        // the second newline at the end of the expected text.
        printer.PrintLn("x", -1);
    }
    // The file is still open here, after the printer is gone: the printer does not close it, so
    // the test must.
    std::rewind(file);
    char text[64] = {};
    const std::size_t n = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    EXPECT_EQ(std::string(text, n), "one\n\ntwo\n\n");
}

}  // namespace
