/* KORVATrace_LinePrinter.hpp -- receiver of finished trace lines (trace library). */
#ifndef KORVATRACE_LINEPRINTER_HPP
#define KORVATRACE_LINEPRINTER_HPP

/* KORVATrace_LinePrinter receives trace text one line at a time. Printers are
 * owned by whoever sets them on a topic or stream and are never destroyed
 * through this base, hence the protected, non-virtual destructor. */
class KORVATrace_LinePrinter {
public:
    /* PrintLn receives one line: `length` characters at `line`, without a
     * terminating null and (when it comes from a trace line buffer) without a
     * newline. The pointer is valid only during the call. */
    virtual void PrintLn(const char *line, int length) = 0;

protected:
    constexpr KORVATrace_LinePrinter() = default;
    KORVATrace_LinePrinter(const KORVATrace_LinePrinter &) = default;
    KORVATrace_LinePrinter &operator=(const KORVATrace_LinePrinter &) = default;
    ~KORVATrace_LinePrinter() = default;
};

#endif /* KORVATRACE_LINEPRINTER_HPP */
