/* KORVA_OStream.hpp -- text output stream over a KORVA_StreamBuffer (stream library). */
#ifndef KORVA_OSTREAM_HPP
#define KORVA_OSTREAM_HPP

#include <cstddef>

#include "KORVA_StreamBuffer.hpp"

/* KORVA_OStream writes text into a KORVA_StreamBuffer, character by character
 * under the buffer's put rule; it allocates nothing. The stream refers to its
 * buffer (its first and only member) and does not own it. Hex output comes
 * from KORVATrace_Hex and KORVATrace_HexBuf (stream << KORVATrace_Hex(p, n)). */
class KORVA_OStream {
public:
    explicit KORVA_OStream(KORVA_StreamBuffer &buffer) : m_Buffer(&buffer) {}
    KORVA_OStream(const KORVA_OStream &) = delete;
    KORVA_OStream &operator=(const KORVA_OStream &) = delete;

    /* GetBuffer returns the buffer the stream writes into. */
    KORVA_StreamBuffer &GetBuffer() const { return *m_Buffer; }

    /* Write puts `length` characters from `text`, newlines and nulls included. */
    KORVA_OStream &Write(const char *text, std::size_t length);

    /* A null-terminated text; a null pointer writes "(null)". */
    KORVA_OStream &operator<<(const char *text);
    KORVA_OStream &operator<<(char c);

    /* Integers in decimal, a minus sign in front of negative values. */
    KORVA_OStream &operator<<(int value);
    KORVA_OStream &operator<<(unsigned int value);
    KORVA_OStream &operator<<(long value);
    KORVA_OStream &operator<<(unsigned long value);
    KORVA_OStream &operator<<(long long value);
    KORVA_OStream &operator<<(unsigned long long value);

    /* Flush hands the buffered text to the buffer's consumer (its Overflow)
     * and starts the buffer afresh. */
    KORVA_OStream &Flush();

private:
    KORVA_StreamBuffer *m_Buffer;
};

#endif /* KORVA_OSTREAM_HPP */
