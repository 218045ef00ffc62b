// Trace topics and hex dumps: switch a topic on with a switch text, give it a
// printer and dump a buffer through a trace stream.
#include <clientrte/clientrte.h>

#include <cstdio>
#include <cstring>

#include "demos.hpp"

namespace {

// Collects the lines it receives, to show them and to check them.
class CountingPrinter : public KORVATrace_LinePrinter {
public:
    void PrintLn(const char *line, int length) override
    {
        std::printf("  | %.*s\n", length, line);
        ++m_Lines;
        m_LastLength = length;
    }
    int m_Lines = 0;
    int m_LastLength = 0;
};

}  // namespace

bool DemoTrace()
{
    KORVATrace_Topic *const group[] = {&Memory_Trace, &Sync_Trace, &CKC_Trace, nullptr};
    const char text[] = "memory=2, SYNCHRONISATION=1";
    KORVATrace_Topic::MultiSwitch(group, text, static_cast<int>(std::strlen(text)));
    std::printf("switch \"%s\": %s=%d %s=%d %s=%d\n", text, Memory_Trace.GetName(),
                Memory_Trace.GetLevel(), Sync_Trace.GetName(), Sync_Trace.GetLevel(),
                CKC_Trace.GetName(), CKC_Trace.GetLevel());

    CountingPrinter printer;
    Memory_Trace.SetTracePrinter(&printer);
    const char data[] = "clientrte trace\x01\x1f";
    if (Memory_Trace.TracesLevel(2)) {
        KORVATrace_Stream trace(Memory_Trace.GetTracePrinter());
        trace << Memory_Trace.GetTopicKind() << " " << Memory_Trace.GetName() << ": "
              << static_cast<int>(sizeof data) << " bytes, first four " << KORVATrace_Hex(data, 4)
              << "\n";
        trace << KORVATrace_HexBuf(data, sizeof data);
    }
    Memory_Trace.SetTracePrinter(&KORVATrace_Topic::nullPrinter);
    KORVATrace_Topic::MultiSwitch(group, "*=0", 3);

    // One text line and two dump lines, the second holding the last two bytes.
    return printer.m_Lines == 3 && printer.m_LastLength == 56 + 2 && !CKC_Trace.TracesLevel(1);
}
