/* KORVATrace_HexBuf.hpp -- a memory area as hex dump lines. */
#ifndef KORVATRACE_HEXBUF_HPP
#define KORVATRACE_HEXBUF_HPP

#include "KORVA_OStream.hpp"

/* KORVATrace_HexBuf dumps a memory area, one line per 16 bytes:
 *
 *     0010  61 62 63 0a 00 ff                                |abc..\xff|
 *
 * columns 0-3: the line's position from the start of the buffer as four hex
 * digits (its low 16 bits); two blanks; from column 6 each byte as two
 * lower-case hex digits and a blank, blanks for missing bytes up to column
 * 53; "|" in column 54; the bytes as characters from column 55, a byte below
 * 32 as "." and every other byte (127 to 255 too) unchanged; a closing "|".
 * A line of n bytes is 56 + n characters long (72 when full). Each line is
 * put into the stream's buffer and the buffer is flushed after it, so a trace
 * stream delivers every dump line as a line of its own.
 *
 * The object refers to the caller's memory without copying it; it must stay
 * valid until the dump is written. A length of 0 writes nothing and does not
 * flush. */
class KORVATrace_HexBuf {
public:
    /* `length` bytes from the start of `buffer`. */
    KORVATrace_HexBuf(const void *buffer, unsigned int length)
        : m_Buffer(buffer), m_Offset(0), m_Length(length)
    {}

    /* `length` bytes from `buffer` + `offset`; the offset column counts from
     * `buffer`, so the first line shows `offset`. */
    KORVATrace_HexBuf(const void *buffer, unsigned int offset, unsigned int length)
        : m_Buffer(buffer), m_Offset(offset), m_Length(length)
    {}

    /* Print writes the dump lines into the stream; returns `stream`. */
    KORVA_OStream &Print(KORVA_OStream &stream) const;

private:
    const void *m_Buffer;
    unsigned int m_Offset;
    unsigned int m_Length;
};

inline KORVA_OStream &operator<<(KORVA_OStream &stream, const KORVATrace_HexBuf &dump)
{
    return dump.Print(stream);
}

#endif /* KORVATRACE_HEXBUF_HPP */
