/*
 * Stand-in for the trace library's trace stream: an output stream that owns
 * a character area and libclientrte's LineBuffer over it, and flushes on
 * destruction. It leaves out the rest of the trace library.
 */
#include "KORVATrace_Stream.hpp"

KORVATrace_Stream::KORVATrace_Stream(KORVATrace_LinePrinter &printer)
    : KORVA_OStream(m_LineBuffer), m_LineBuffer(m_Area, AreaSize, printer)
{}

KORVATrace_Stream::~KORVATrace_Stream() { Flush(); }
