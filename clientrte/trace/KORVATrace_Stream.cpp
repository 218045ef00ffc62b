/*
 * KORVATrace_Stream -- the line buffer behind a trace stream: it cuts the
 * buffered text into lines at newlines and hands each line to the stream's
 * printer as a pointer into the buffer, without copying it.
 */
#include "KORVATrace_Stream.hpp"

#include <climits>
#include <cstring>

#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(KORVATrace_Stream, "KORVATrace_Stream", "KORVATrace_Stream.cpp")

namespace {

/* Hands one line to the printer; a line longer than an int can count (only
 * possible with a caller's area of 2 GiB or more) goes in int-sized pieces. */
void Deliver(KORVATrace_LinePrinter &printer, const char *line, std::size_t length)
{
    while (length > static_cast<std::size_t>(INT_MAX)) {
        printer.PrintLn(line, INT_MAX);
        line += INT_MAX;
        length -= static_cast<std::size_t>(INT_MAX);
    }
    printer.PrintLn(line, static_cast<int>(length));
}

}  // namespace

KORVATrace_Stream::LineBuffer::LineBuffer(char *area, std::size_t size,
                                          KORVATrace_LinePrinter &printer)
    : KORVA_StreamBuffer(area, area + size), m_Printer(&printer)
{}

KORVATrace_Stream::LineBuffer::~LineBuffer() {}

void KORVATrace_Stream::LineBuffer::Overflow()
{
    const char *s = m_Begin;
    const char *const t = m_Current;
    while (s < t) {
        const char *q = static_cast<const char *>(
            std::memchr(s, '\n', static_cast<std::size_t>(t - s)));
        if (q == nullptr) {
            break;
        }
        Deliver(*m_Printer, s, static_cast<std::size_t>(q - s));
        s = q + 1;
    }
    if (s < t) {
        Deliver(*m_Printer, s, static_cast<std::size_t>(t - s));
    }
}
