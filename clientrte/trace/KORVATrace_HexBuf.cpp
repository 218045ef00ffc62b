/*
 * KORVATrace_HexBuf -- hex dump lines of a memory area. Each line goes into
 * the stream's buffer under the put rule and the buffer is flushed after it,
 * so that a trace stream delivers it as a line of its own. A line is built
 * right in the buffer when it fits there, otherwise in an 80-character area
 * on the stack and put from there; nothing is allocated. A dump line holds
 * no newline (bytes below 32 show as dots), so a trace stream's own line
 * buffer, when it held nothing before the line, gets the line straight as
 * the one line its Overflow would find there.
 */
#include "KORVATrace_HexBuf.hpp"

#include <cstdint>
#include <cstring>
#include <typeinfo>

#include "KORVATrace_Stream.hpp"
#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(KORVATrace_HexBuf, "KORVATrace_HexBuf", "KORVATrace_HexBuf.cpp")

namespace {

constexpr char kDigits[] = "0123456789abcdef";

constexpr unsigned int kBytesPerLine = 16;
constexpr unsigned int kHexColumn = 6;  /* first digit of the first byte */
constexpr unsigned int kBarColumn = 54; /* "|" before the characters */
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

/* Per byte value: its two hex digits and its character in the dump, both
 * derived from kDigits at compile time so that a line is built without a
 * branch per byte. */
struct ByteTable {
    char cell[256][4]; /* two digits and two blanks */
    char shown[256];
};

constexpr ByteTable MakeByteTable()
{
    ByteTable t{};
    for (unsigned int b = 0; b < 256; ++b) {
        t.cell[b][0] = kDigits[b >> 4];
        t.cell[b][1] = kDigits[b & 0x0f];
        t.cell[b][2] = ' ';
        t.cell[b][3] = ' ';
        t.shown[b] = b < 32 ? '.' : static_cast<char>(b);
    }
    return t;
}

constexpr ByteTable kBytes = MakeByteTable();

/* Writes the four offset digits (the low 16 bits of p) and the two blanks. */
inline void PutOffset(char *line, std::uint64_t p)
{
    line[0] = kDigits[(p >> 12) & 0x0f];
    line[1] = kDigits[(p >> 8) & 0x0f];
    line[2] = kDigits[(p >> 4) & 0x0f];
    line[3] = kDigits[p & 0x0f];
    line[4] = ' ';
    line[5] = ' ';
}

/* Builds a line of 16 bytes into `line` (72 characters). Every column is
 * written, so no blank fill is needed: each byte's cell of digits and blank
 * is stored four characters wide, the fourth overwritten by the next cell
 * and, after the last, by the bar. The bytes are copied first, so that
 * stores into the line cannot make the compiler read them again. */
inline void BuildFullLine(char *line, std::uint64_t p, const unsigned char *bytes)
{
    unsigned char b[kBytesPerLine];
    std::memcpy(b, bytes, kBytesPerLine);
    PutOffset(line, p);
    char *hex = line + kHexColumn;
    char shown[kBytesPerLine];
    for (unsigned int i = 0; i < kBytesPerLine; ++i) {
        std::memcpy(hex + 3 * i, kBytes.cell[b[i]], 4);
        shown[i] = kBytes.shown[b[i]];
    }
    line[kBarColumn] = '|';
    std::memcpy(line + kBarColumn + 1, shown, kBytesPerLine);
    line[kBarColumn + 1 + kBytesPerLine] = '|';
}

/* Builds a line of n (1 to 15) bytes into `line`: blanks first, then the
 * digits and characters of the bytes there are. The bytes are copied before
 * the first store, as they may lie where the line goes (a dump of the
 * buffer's own free area). */
inline void BuildShortLine(char *line, std::uint64_t p, const unsigned char *source, unsigned int n)
{
    unsigned char bytes[kBytesPerLine];
    std::memcpy(bytes, source, n);
    std::memset(line, ' ', kBarColumn);
    PutOffset(line, p);
    char *hex = line + kHexColumn;
    char *chars = line + kBarColumn + 1;
    for (unsigned int i = 0; i < n; ++i) {
        hex[3 * i] = kBytes.cell[bytes[i]][0];
        hex[3 * i + 1] = kBytes.cell[bytes[i]][1];
        chars[i] = kBytes.shown[bytes[i]];
    }
    line[kBarColumn] = '|';
    line[kBarColumn + 1 + n] = '|';
}

/* Builds the dump line of `n` bytes at position p into `line`, which has
 * room for its 56 + n characters; returns the line's length. */
inline std::size_t BuildLine(char *line, std::uint64_t p, const unsigned char *bytes,
                             unsigned int n)
{
    if (n == kBytesPerLine) {
        BuildFullLine(line, p, bytes);
    } else {
        BuildShortLine(line, p, bytes, n);
    }
    return kBarColumn + 2 + n;
}

}  // namespace

KORVA_OStream &KORVATrace_HexBuf::Print(KORVA_OStream &stream) const
{
    /* Positions are kept in 64 bits: a dump that reaches past 4 GiB from the
     * buffer's start neither wraps to an empty dump nor loops forever. */
    const std::uint64_t stop = std::uint64_t{m_Offset} + m_Length;
    const unsigned char *area = static_cast<const unsigned char *>(m_Buffer);
    KORVA_StreamBuffer &buffer = stream.GetBuffer();
    /* Only the exact class: a class derived from it may deliver otherwise. */
    KORVATrace_Stream::LineBuffer *const lines =
        typeid(buffer) == typeid(KORVATrace_Stream::LineBuffer)
            ? static_cast<KORVATrace_Stream::LineBuffer *>(&buffer)
            : nullptr;
    for (std::uint64_t p = m_Offset; p < stop; p += kBytesPerLine) {
        const unsigned int n = stop - p < kBytesPerLine ? static_cast<unsigned int>(stop - p)
                                                        : kBytesPerLine;
        const unsigned char *bytes = area + p;
        const std::size_t room = static_cast<std::size_t>(buffer.m_End - buffer.m_Current);
        if (lines != nullptr && buffer.m_Current == buffer.m_Begin && room >= kBarColumn + 2 + n) {
            /* Built where it would be put; the flush after it would deliver
             * exactly this line and set m_Current back to m_Begin. */
            lines->DeliverLine(buffer.m_Begin,
                               static_cast<int>(BuildLine(buffer.m_Begin, p, bytes, n)));
            continue;
        }
        if (room >= kBarColumn + 2 + n) {
            /* The line fits: built where its characters would be put, which
             * is what putting them one by one leaves in the buffer. */
            buffer.m_Current += BuildLine(buffer.m_Current, p, bytes, n);
            if (buffer.m_Current == buffer.m_End) {
                buffer.Overflow();
                buffer.m_Current = buffer.m_Begin;
            }
        } else {
            char line[kLineArea];
            PutRun(buffer, line, BuildLine(line, p, bytes, n));
        }
        buffer.Overflow();
        buffer.m_Current = buffer.m_Begin;
    }
    return stream;
}
