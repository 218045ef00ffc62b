/*
 * KORVATrace_HexBuf -- hex dump lines of a memory area. Each line is built in
 * an 80-character area on the stack, put into the stream's buffer and
 * flushed, so that a trace stream delivers it as a line of its own.
 */
#include "KORVATrace_HexBuf.hpp"

#include <cstdint>
#include <cstring>

#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(KORVATrace_HexBuf, "KORVATrace_HexBuf", "KORVATrace_HexBuf.cpp")

namespace {

const char kDigits[] = "0123456789abcdef";

constexpr unsigned int kBytesPerLine = 16;
constexpr unsigned int kHexColumn = 6;   /* first digit of the first byte */
constexpr unsigned int kBarColumn = 54;  /* "|" before the characters */
constexpr unsigned int kLineArea = 80;

/* Puts `count` characters under the put rule: whenever the buffer becomes
 * full it goes to Overflow and starts afresh. Copying the run that fits at
 * once gives the same calls as putting the characters one by one. */
void PutRun(KORVA_StreamBuffer &buffer, const char *text, std::size_t count)
{
    while (count > 0) {
        std::size_t room = static_cast<std::size_t>(buffer.m_End - buffer.m_Current);
        if (room > count) {
            room = count;
        }
        std::memcpy(buffer.m_Current, text, room);
        buffer.m_Current += room;
        text += room;
        count -= room;
        if (buffer.m_Current == buffer.m_End) {
            buffer.Overflow();
            buffer.m_Current = buffer.m_Begin;
        }
    }
}

}  // namespace

KORVA_OStream &KORVATrace_HexBuf::Print(KORVA_OStream &stream) const
{
    /* Positions are kept in 64 bits: a dump that reaches past 4 GiB from the
     * buffer's start neither wraps to an empty dump nor loops forever. */
    const std::uint64_t stop = std::uint64_t{m_Offset} + m_Length;
    const unsigned char *area = static_cast<const unsigned char *>(m_Buffer);
    KORVA_StreamBuffer &buffer = stream.GetBuffer();
    char line[kLineArea];
    for (std::uint64_t p = m_Offset; p < stop; p += kBytesPerLine) {
        const unsigned int n =
            stop - p < kBytesPerLine ? static_cast<unsigned int>(stop - p) : kBytesPerLine;
        const unsigned char *bytes = area + p;
        std::memset(line, ' ', kLineArea - 1);
        line[0] = kDigits[(p >> 12) & 0x0f];
        line[1] = kDigits[(p >> 8) & 0x0f];
        line[2] = kDigits[(p >> 4) & 0x0f];
        line[3] = kDigits[p & 0x0f];
        char *hex = line + kHexColumn;
        char *chars = line + kBarColumn + 1;
        for (unsigned int i = 0; i < n; ++i) {
            const unsigned char b = bytes[i];
            hex[3 * i] = kDigits[b >> 4];
            hex[3 * i + 1] = kDigits[b & 0x0f];
            chars[i] = b < 32 ? '.' : static_cast<char>(b);
        }
        line[kBarColumn] = '|';
        line[kBarColumn + 1 + n] = '|';
        PutRun(buffer, line, kBarColumn + 2 + n);
        buffer.Overflow();
        buffer.m_Current = buffer.m_Begin;
    }
    return stream;
}
