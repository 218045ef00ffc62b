/* KORVA_StreamBuffer.hpp -- the character buffer behind an output stream (stream library). */
#ifndef KORVA_STREAMBUFFER_HPP
#define KORVA_STREAMBUFFER_HPP

/* KORVA_StreamBuffer is the character area that a KORVA_OStream writes into.
 * Writers work on the three pointers directly and follow two rules:
 *   put a character: store it at m_Current and advance; when m_Current has
 *     reached m_End, call Overflow and set m_Current back to m_Begin;
 *   flush: call Overflow, then set m_Current back to m_Begin, whether or not
 *     the buffer holds anything.
 * Overflow consumes the characters from m_Begin up to m_Current and leaves
 * m_Current alone. The area belongs to whoever set the buffer up and holds at
 * least one character; between writes m_Begin <= m_Current < m_End. */
class KORVA_StreamBuffer {
public:
    /* The area runs from `begin` up to just before `end` (end > begin). */
    KORVA_StreamBuffer(char *begin, char *end) : m_Begin(begin), m_End(end), m_Current(begin) {}
    KORVA_StreamBuffer(const KORVA_StreamBuffer &) = delete;
    KORVA_StreamBuffer &operator=(const KORVA_StreamBuffer &) = delete;

    /* The destructor does nothing: buffered text that nobody flushed is lost. */
    virtual ~KORVA_StreamBuffer();

    /* Overflow consumes the characters in [m_Begin, m_Current). */
    virtual void Overflow() = 0;

    char *m_Begin;   /* first character of the area */
    char *m_End;     /* just past the last character of the area */
    char *m_Current; /* where the next character goes */
};

#endif /* KORVA_STREAMBUFFER_HPP */
