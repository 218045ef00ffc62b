// Hex digits of arbitrary bytes through trace line buffers of every size:
// what the printer receives is what putting the text "0123456789abcdef"
// digits, two per byte, first byte first, one by one gives; the digits come
// with nothing around them and no flush of their own; nothing is read past
// the bytes or written past the area.
//
// Input: byte 0 the area size less one, byte 1 the length of a text written
// before the digits (low four bits; it may hold newlines); then that text,
// then the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "KORVATrace_Hex.hpp"
#include "KORVATrace_Stream.hpp"

namespace {

class Recorder : public KORVATrace_LinePrinter {
public:
    void PrintLn(const char *line, int length) override
    {
        lines.emplace_back(line, static_cast<std::size_t>(length));
    }
    std::vector<std::string> lines;
};

/* What one delivery of the buffered text `text` hands to the printer: the
 * pieces between newlines, and what follows the last one unless empty. */
void Deliver(const std::string &text, std::vector<std::string> &lines)
{
    std::size_t s = 0;
    for (std::size_t q = text.find('\n'); q != std::string::npos; q = text.find('\n', s)) {
        lines.push_back(text.substr(s, q - s));
        s = q + 1;
    }
    if (s < text.size()) {
        lines.push_back(text.substr(s));
    }
}

constexpr std::size_t kCanary = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    const std::size_t areaSize = 1 + data[0];
    std::size_t prefixLength = data[1] & 15;
    if (prefixLength > size - 2) {
        prefixLength = size - 2;
    }
    const std::string prefix(reinterpret_cast<const char *>(data + 2), prefixLength);
    const std::size_t n = size - 2 - prefixLength;
    /* The bytes in a block of exactly their size, so that an over-read is caught. */
    std::uint8_t *bytes = static_cast<std::uint8_t *>(std::malloc(n > 0 ? n : 1));
    if (n > 0) {
        std::memcpy(bytes, data + 2 + prefixLength, n);
    }

    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < n; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }

    std::vector<char> area(areaSize + kCanary, '\x5a');
    Recorder printer;
    {
        KORVATrace_Stream::LineBuffer buffer(area.data(), areaSize, printer);
        KORVA_OStream stream(buffer);
        stream.Write(prefix.data(), prefix.size());
        const std::size_t before = printer.lines.size();
        const char *const at = buffer.m_Current;
        Check(&(stream << KORVATrace_Hex(bytes, 0)) == &stream, "returns the stream");
        Check(printer.lines.size() == before && buffer.m_Current == at, "no bytes, no output");
        Check(&(stream << KORVATrace_Hex(bytes, static_cast<unsigned int>(n))) == &stream,
              "returns the stream");

        /* Full areas went out as they filled; the rest waits for the flush. */
        const std::string text = prefix + hex;
        std::vector<std::string> expected;
        std::size_t cut = 0;
        for (; text.size() - cut >= areaSize; cut += areaSize) {
            Deliver(text.substr(cut, areaSize), expected);
        }
        Check(printer.lines == expected, "full areas delivered");
        Check(static_cast<std::size_t>(buffer.m_Current - buffer.m_Begin) == text.size() - cut &&
                  std::memcmp(buffer.m_Begin, text.data() + cut, text.size() - cut) == 0,
              "the rest stays in the buffer");
        stream.Flush();
        Deliver(text.substr(cut), expected);
        Check(printer.lines == expected, "the flush delivers the rest");
        Check(buffer.m_Current == buffer.m_Begin, "flushed buffer is empty");
    }
    for (std::size_t i = areaSize; i < area.size(); ++i) {
        Check(area[i] == '\x5a', "nothing written past the area");
    }
    std::free(bytes);
    return 0;
}
