/*
 * Stand-in for the stream library's output stream and its abstract buffer:
 * text, characters and decimal integers written under the buffer's put rule,
 * and a flush. It leaves out formatting options (width, base, fill).
 */
#include "KORVA_OStream.hpp"

#include <cstring>

namespace {

/* Stores one character; a full buffer goes to Overflow and starts afresh. */
void Put(KORVA_StreamBuffer &buffer, char c)
{
    *buffer.m_Current++ = c;
    if (buffer.m_Current == buffer.m_End) {
        buffer.Overflow();
        buffer.m_Current = buffer.m_Begin;
    }
}

/* Writes `magnitude` in decimal, after a minus sign when `negative`. */
void PutDecimal(KORVA_OStream &stream, unsigned long long magnitude, bool negative)
{
    char digits[24];
    char *p = digits + sizeof digits;
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) {
        *--p = '-';
    }
    stream.Write(p, static_cast<std::size_t>(digits + sizeof digits - p));
}

/* The magnitude of a signed value, LLONG_MIN included. */
unsigned long long Magnitude(long long value)
{
    return value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                     : static_cast<unsigned long long>(value);
}

}  // namespace

KORVA_StreamBuffer::~KORVA_StreamBuffer() {}

KORVA_OStream &KORVA_OStream::Write(const char *text, std::size_t length)
{
    KORVA_StreamBuffer &buffer = *m_Buffer;
    for (std::size_t i = 0; i < length; ++i) {
        Put(buffer, text[i]);
    }
    return *this;
}

KORVA_OStream &KORVA_OStream::operator<<(const char *text)
{
    if (text == nullptr) {
        text = "(null)";
    }
    return Write(text, std::strlen(text));
}

KORVA_OStream &KORVA_OStream::operator<<(char c)
{
    Put(*m_Buffer, c);
    return *this;
}

KORVA_OStream &KORVA_OStream::operator<<(int value)
{
    return *this << static_cast<long long>(value);
}

KORVA_OStream &KORVA_OStream::operator<<(unsigned int value)
{
    return *this << static_cast<unsigned long long>(value);
}

KORVA_OStream &KORVA_OStream::operator<<(long value)
{
    return *this << static_cast<long long>(value);
}

KORVA_OStream &KORVA_OStream::operator<<(unsigned long value)
{
    return *this << static_cast<unsigned long long>(value);
}

KORVA_OStream &KORVA_OStream::operator<<(long long value)
{
    PutDecimal(*this, Magnitude(value), value < 0);
    return *this;
}

KORVA_OStream &KORVA_OStream::operator<<(unsigned long long value)
{
    PutDecimal(*this, value, false);
    return *this;
}

KORVA_OStream &KORVA_OStream::Flush()
{
    m_Buffer->Overflow();
    m_Buffer->m_Current = m_Buffer->m_Begin;
    return *this;
}
