// Hex dumps and line cutting through trace line buffers of every size: what
// the printer receives must be what putting the characters one by one gives,
// no piece may be longer than the area, and nothing is written past it.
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

std::string ReferenceLine(const std::uint8_t *area, std::size_t p, std::size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string line(56 + n, ' ');
    for (int k = 0; k < 4; ++k) {
        line[static_cast<std::size_t>(k)] = digits[(p >> (12 - 4 * k)) & 15];
    }
    for (std::size_t i = 0; i < n; ++i) {
        line[6 + 3 * i] = digits[area[p + i] >> 4];
        line[7 + 3 * i] = digits[area[p + i] & 15];
        line[55 + i] = area[p + i] < 32 ? '.' : static_cast<char>(area[p + i]);
    }
    line[54] = '|';
    line[55 + n] = '|';
    return line;
}

constexpr std::size_t kCanary = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3) {
        return 0;
    }
    const std::size_t areaSize = 1 + data[0];
    std::size_t offset = data[1] & 31;
    const std::size_t prefixLength = data[2] & 7;
    const std::uint8_t *body = data + 3;
    const std::size_t bodySize = size - 3;
    if (offset > bodySize) {
        offset = bodySize;
    }

    std::vector<char> area(areaSize + kCanary, '\x5a');
    Recorder printer;
    {
        KORVATrace_Stream::LineBuffer buffer(area.data(), areaSize, printer);
        KORVA_OStream stream(buffer);
        const std::string prefix(prefixLength, 'p');
        stream << prefix.c_str()
               << KORVATrace_HexBuf(body, static_cast<unsigned int>(offset),
                                    static_cast<unsigned int>(bodySize - offset));

        // Every dump line, the prefix in front of the first, cut into pieces of the area's size.
        std::vector<std::string> expected;
        std::string pending = prefix;
        for (std::size_t p = offset; p < bodySize; p += 16) {
            const std::size_t n = bodySize - p < 16 ? bodySize - p : 16;
            const std::string segment = pending + ReferenceLine(body, p, n);
            pending.clear();
            for (std::size_t at = 0; at < segment.size(); at += areaSize) {
                expected.push_back(segment.substr(at, areaSize));
            }
        }
        for (std::size_t at = 0; at + areaSize <= pending.size(); at += areaSize) {
            expected.push_back(pending.substr(at, areaSize)); /* no dump: only full areas went out */
        }
        Check(printer.lines == expected);
        // A dump of nothing leaves the prefix in the buffer, otherwise the buffer is empty.
        const std::size_t left = offset < bodySize ? 0 : prefixLength % areaSize;
        Check(static_cast<std::size_t>(buffer.m_Current - buffer.m_Begin) == left);

        // The body as text: lines cut at newlines and at full areas.
        printer.lines.clear();
        buffer.m_Current = buffer.m_Begin;
        stream.Write(reinterpret_cast<const char *>(body), bodySize);
        stream.Flush();
        std::string joined;
        for (const std::string &line : printer.lines) {
            Check(line.size() <= areaSize && line.find('\n') == std::string::npos);
            joined += line;
        }
        std::string withoutNewlines(reinterpret_cast<const char *>(body), bodySize);
        withoutNewlines.erase(std::remove(withoutNewlines.begin(), withoutNewlines.end(), '\n'),
                              withoutNewlines.end());
        Check(joined == withoutNewlines);
    }
    for (std::size_t i = areaSize; i < area.size(); ++i) {
        Check(area[i] == '\x5a');
    }
    return 0;
}
