/* KORVATrace_Hex.hpp -- a value or short memory area as a run of hex digits. */
#ifndef KORVATRACE_HEX_HPP
#define KORVATRACE_HEX_HPP

#include "KORVA_OStream.hpp"

/* KORVATrace_Hex shows bytes as lower-case hex digits, two per byte, first
 * byte first, with nothing around them: no prefix, separator, line end or
 * flush. It refers to the caller's bytes without copying them; they must stay
 * valid until the output is written. Build one on the spot:
 *     stream << "key " << KORVATrace_Hex(&key, sizeof key) << "\n";
 * A multi-byte value shows in its memory order. */
class KORVATrace_Hex {
public:
    /* `length` bytes at `data`; a length of 0 shows nothing. */
    KORVATrace_Hex(const void *data, unsigned int length) : m_Data(data), m_Length(length) {}

    /* Print writes the digits into the stream's buffer; returns `stream`. */
    KORVA_OStream &Print(KORVA_OStream &stream) const;

private:
    const void *m_Data;
    unsigned int m_Length;
};

inline KORVA_OStream &operator<<(KORVA_OStream &stream, const KORVATrace_Hex &hex)
{
    return hex.Print(stream);
}

#endif /* KORVATRACE_HEX_HPP */
