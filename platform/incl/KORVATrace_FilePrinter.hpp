/* KORVATrace_FilePrinter.hpp -- a line printer that writes each line to a C stream. */
#ifndef KORVATRACE_FILEPRINTER_HPP
#define KORVATRACE_FILEPRINTER_HPP

#include <cstdio>

#include "KORVATrace_LinePrinter.hpp"

/* KORVATrace_FilePrinter writes every line it receives to a FILE (standard
 * error, a log file), followed by a newline, as one locked write so that
 * lines of several threads do not mix. It does not own the FILE, which must
 * stay open while the printer is in use. Write errors are ignored.
 *     KORVATrace_FilePrinter toStderr(stderr);
 *     Memory_Trace.SetTracePrinter(&toStderr); */
class KORVATrace_FilePrinter : public KORVATrace_LinePrinter {
public:
    explicit KORVATrace_FilePrinter(std::FILE *file) : m_File(file) {}

    /* PrintLn writes `length` characters of `line` and a newline; a negative
     * length writes an empty line. */
    void PrintLn(const char *line, int length) override;

private:
    std::FILE *m_File;
};

#endif /* KORVATRACE_FILEPRINTER_HPP */
