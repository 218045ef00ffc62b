/*
 * A line printer for programs: each line goes to a C stream with its
 * newline, under the stream's lock so that lines of threads stay whole.
 */
#include "KORVATrace_FilePrinter.hpp"

void KORVATrace_FilePrinter::PrintLn(const char *line, int length)
{
    if (m_File == nullptr) {
        return;
    }
    flockfile(m_File);
    if (length > 0) {
        std::fwrite(line, 1, static_cast<std::size_t>(length), m_File);
    }
    std::putc('\n', m_File);
    funlockfile(m_File);
}
