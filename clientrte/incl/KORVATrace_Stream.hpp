/* KORVATrace_Stream.hpp -- output stream that delivers trace text line by line. */
#ifndef KORVATRACE_STREAM_HPP
#define KORVATRACE_STREAM_HPP

#include <cstddef>

#include "KORVATrace_LinePrinter.hpp"
#include "KORVA_OStream.hpp"
#include "KORVA_StreamBuffer.hpp"

/* KORVATrace_Stream is a KORVA_OStream whose text goes to a line printer:
 *     KORVATrace_Stream trace(Memory_Trace.GetTracePrinter());
 *     trace << "block " << n << " at " << KORVATrace_Hex(&p, sizeof p) << "\n";
 * The stream owns a character area of AreaSize characters and a LineBuffer
 * over it. Text reaches the printer when the stream is flushed, when the area
 * is full, and when the stream is destroyed (it flushes then). Allocates
 * nothing; one thread at a time. */
class KORVATrace_Stream : public KORVA_OStream {
public:
    /* LineBuffer cuts the buffered text into lines at newline characters and
     * hands each line, without its newline, to a printer. Text ending with a
     * newline yields no extra empty line, two newlines in a row an empty one;
     * text that fills the whole area before its newline comes is delivered in
     * pieces, each as a line of its own; an empty buffer delivers nothing. */
    class LineBuffer : public KORVA_StreamBuffer {
    public:
        /* A buffer over `size` (at least 1) characters at `area`, both owned
         * by the caller, feeding `printer`, which must outlive the buffer. */
        LineBuffer(char *area, std::size_t size, KORVATrace_LinePrinter &printer);

        /* The destructor delivers nothing: unflushed text is lost. */
        ~LineBuffer() override;

        /* Overflow delivers [m_Begin, m_Current) line by line; it leaves
         * m_Current alone. */
        void Overflow() override;

        /* DeliverLine hands `length` (1 to INT_MAX) characters at `line`,
         * which hold no newline, to the printer as one line: what Overflow
         * does for a buffer holding exactly them. Writers that know their
         * text (the hex dump) use it to skip the newline scan. */
        void DeliverLine(const char *line, int length) { m_Printer->PrintLn(line, length); }

    private:
        KORVATrace_LinePrinter *m_Printer;
    };

    /* Characters the stream buffers before a full area is delivered. */
    static constexpr std::size_t AreaSize = 512;

    /* A stream feeding `printer`, which must outlive the stream. */
    explicit KORVATrace_Stream(KORVATrace_LinePrinter &printer);

    /* The destructor flushes what is still buffered. */
    ~KORVATrace_Stream();

private:
    LineBuffer m_LineBuffer;
    char m_Area[AreaSize];
};

#endif /* KORVATRACE_STREAM_HPP */
