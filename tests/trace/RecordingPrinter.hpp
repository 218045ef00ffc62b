// A line printer for the trace tests: keeps every line it receives.
#ifndef TESTS_TRACE_RECORDINGPRINTER_HPP
#define TESTS_TRACE_RECORDINGPRINTER_HPP

#include <string>
#include <vector>

#include "KORVATrace_LinePrinter.hpp"

class RecordingPrinter : public KORVATrace_LinePrinter {
public:
    void PrintLn(const char *line, int length) override
    {
        lines.emplace_back(line, static_cast<std::size_t>(length));
    }

    std::vector<std::string> lines;
};

#endif
