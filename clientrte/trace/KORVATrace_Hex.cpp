/*
 * KORVATrace_Hex -- bytes as a run of lower-case hex digits, written straight
 * into the stream's buffer under its put rule.
 */
#include "KORVATrace_Hex.hpp"

#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(KORVATrace_Hex, "KORVATrace_Hex", "KORVATrace_Hex.cpp")

namespace {

const char kDigits[] = "0123456789abcdef";

/* Stores one character; a full buffer goes to Overflow and starts afresh. */
inline void Put(KORVA_StreamBuffer &buffer, char c)
{
    *buffer.m_Current++ = c;
    if (buffer.m_Current == buffer.m_End) {
        buffer.Overflow();
        buffer.m_Current = buffer.m_Begin;
    }
}

}  // namespace

KORVA_OStream &KORVATrace_Hex::Print(KORVA_OStream &stream) const
{
    KORVA_StreamBuffer &buffer = stream.GetBuffer();
    const unsigned char *byte = static_cast<const unsigned char *>(m_Data);
    for (unsigned int i = 0; i < m_Length; ++i) {
        Put(buffer, kDigits[byte[i] >> 4]);
        Put(buffer, kDigits[byte[i] & 0x0f]);
    }
    return stream;
}
