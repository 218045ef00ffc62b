// Hex dumps and line cutting through trace line buffers of every size: what
// the printer receives must be what putting the characters one by one gives,
// no piece may be longer than the area, and nothing is written past it. The
// dump's offset takes any 32-bit value: the area handed over lies that far
// before the bytes, and the lines show the low 16 bits of their positions,
// also for a dump that reaches past 4 GiB from the area's start.
//
// Input: byte 0 the line buffer's size less one, bytes 1-4 the offset (least
// significant first), byte 5 the prefix length (low three bits); the rest is
// the bytes dumped.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KORVATrace_HexBuf.hpp"
#include "KORVATrace_Stream.hpp"

#include "FuzzSupport.h"

namespace {

class Recorder : public KORVATrace_LinePrinter {
public:
    void PrintLn(const char *line, int length) override
    {
        lines.emplace_back(line, static_cast<std::size_t>(length));
    }
    std::vector<std::string> lines;
};

/* The dump line of the n bytes at `bytes`, shown at position p. */
std::string ReferenceLine(const std::uint8_t *bytes, std::uint64_t p, std::size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string line(56 + n, ' ');
    for (int k = 0; k < 4; ++k) {
        line[static_cast<std::size_t>(k)] = digits[(p >> (12 - 4 * k)) & 15];
    }
    for (std::size_t i = 0; i < n; ++i) {
        line[6 + 3 * i] = digits[bytes[i] >> 4];
        line[7 + 3 * i] = digits[bytes[i] & 15];
        line[55 + i] = bytes[i] < 32 ? '.' : static_cast<char>(bytes[i]);
    }
    line[54] = '|';
    line[55 + n] = '|';
    return line;
}

constexpr std::size_t kCanary = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 6) {
        return 0;
    }
    const std::size_t areaSize = 1 + data[0];
    const std::uint32_t offset = std::uint32_t{data[1]} | std::uint32_t{data[2]} << 8 |
                                 std::uint32_t{data[3]} << 16 | std::uint32_t{data[4]} << 24;
    const std::size_t prefixLength = data[5] & 7;
    const std::uint8_t *body = data + 6;
    const std::size_t bodySize = size - 6;
    /* The area whose bytes from `offset` on are the body; its start lies
     * outside the input and is never read. */
    const void *area0 = reinterpret_cast<const void *>(reinterpret_cast<std::uintptr_t>(body) -
                                                       offset);
    const std::uint64_t start = offset;
    const std::uint64_t stop = start + bodySize;
    const bool dumped = start < stop;

    std::vector<char> area(areaSize + kCanary, '\x5a');
    Recorder printer;
    {
        KORVATrace_Stream::LineBuffer buffer(area.data(), areaSize, printer);
        KORVA_OStream stream(buffer);
        const std::string prefix(prefixLength, 'p');
        stream << prefix.c_str()
               << KORVATrace_HexBuf(area0, offset, static_cast<unsigned int>(bodySize));

        // Every dump line, the prefix in front of the first, cut into pieces of the area's size.
        std::vector<std::string> expected;
        std::string pending = prefix;
        for (std::uint64_t p = start; p < stop; p += 16) {
            const std::size_t n = stop - p < 16 ? static_cast<std::size_t>(stop - p) : 16;
            const std::string segment = pending + ReferenceLine(body + (p - start), p, n);
            pending.clear();
            for (std::size_t at = 0; at < segment.size(); at += areaSize) {
                expected.push_back(segment.substr(at, areaSize));
            }
        }
        for (std::size_t at = 0; at + areaSize <= pending.size(); at += areaSize) {
            expected.push_back(
                pending.substr(at, areaSize)); /* no dump: only full areas went out */
        }
        Check(printer.lines == expected, "dump lines");
        // A dump of nothing leaves the prefix in the buffer, otherwise the buffer is empty.
        const std::size_t left = dumped ? 0 : prefixLength % areaSize;
        Check(static_cast<std::size_t>(buffer.m_Current - buffer.m_Begin) == left,
              "buffer after the dump");

        // The body as text: lines cut at newlines and at full areas.
        printer.lines.clear();
        buffer.m_Current = buffer.m_Begin;
        stream.Write(reinterpret_cast<const char *>(body), bodySize);
        stream.Flush();
        std::string joined;
        for (const std::string &line : printer.lines) {
            Check(line.size() <= areaSize && line.find('\n') == std::string::npos, "text lines");
            joined += line;
        }
        std::string withoutNewlines(reinterpret_cast<const char *>(body), bodySize);
        withoutNewlines.erase(std::remove(withoutNewlines.begin(), withoutNewlines.end(), '\n'),
                              withoutNewlines.end());
        Check(joined == withoutNewlines, "text delivered");
    }
    for (std::size_t i = areaSize; i < area.size(); ++i) {
        Check(area[i] == '\x5a', "nothing written past the area");
    }
    return 0;
}
