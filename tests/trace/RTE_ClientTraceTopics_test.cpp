// The client runtime's eight trace topics, as the program finds them.
#include "RTE_ClientTraceTopics.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "RecordingPrinter.hpp"

namespace {

// Read by a static initialiser of this file, which may run before any of the
// library's: the topics must be ready by then.
struct EarlyLook {
    const char *kind;
    const char *name;
    const KORVATrace_LinePrinter *printer;
    bool traces;
};
EarlyLook LookEarly()
{
    // The answers are stored as they are at this moment, so later tests that change the topic
    // cannot alter them.
    return {Communication_Trace.GetTopicKind(), Communication_Trace.GetName(),
            &Communication_Trace.GetTracePrinter(), Communication_Trace.TracesLevel(1)};
}
// C++ leaves the order of dynamic initialisers in different source files open. The look succeeds
// in whatever order they run only if the topics need no initialiser of their own to have run.
const EarlyLook kEarly = LookEarly();

struct TopicRow {
    KORVATrace_Topic *topic;
    const char *name;
    const char *description;
};

const TopicRow kTopics[] = {
    {&Memory_Trace, "MEMORY", "Trace for memory management"},
    {&Messages_Trace, "MESSAGES", "Trace for generated messages"},
    {&Runtime_Trace, "RUNTIME", "Trace for runtime environment"},
    {&Sync_Trace, "SYNCHRONISATION", "Trace for synchronisation mechanismen"},
    {&IPC_Trace, "IPC", "Trace for interprocess communication"},
    {&CKC_Trace, "CLIENTKERNELCOM", "Trace for client kernel communication"},
    {&System_Trace, "SYSTEM", "Trace for system access"},
    {&Communication_Trace, "COMMUNICATION", "Trace for communication"},
};

// The null entry ends the group, since InitGroup and MultiSwitch receive no count.
KORVATrace_Topic *const kAll[] = {&Memory_Trace, &Messages_Trace,      &Runtime_Trace,
                                  &Sync_Trace,   &IPC_Trace,           &CKC_Trace,
                                  &System_Trace, &Communication_Trace, nullptr};

// Every test leaves the process-wide topics as the program found them.
class RTEClientTraceTopics : public testing::Test {
protected:
    void TearDown() override
    {
        // The star stands for all topic names, and 3 is the length of the text. Without this
        // reset, EightTopicsAfterLoad would depend on which tests ran before it.
        KORVATrace_Topic::MultiSwitch(kAll, "*=0", 3);
        // This also removes pointers to a test's local printer, which is already destroyed when
        // TearDown runs.
        KORVATrace_Topic::InitGroup(kAll, &KORVATrace_Topic::nullPrinter);
    }
};

TEST_F(RTEClientTraceTopics, ReadyBeforeAnyStaticInitialiser)
{
    EXPECT_STREQ(kEarly.kind, "Vtrace");
    EXPECT_STREQ(kEarly.name, "COMMUNICATION");
    EXPECT_EQ(kEarly.printer, &KORVATrace_Topic::nullPrinter);
    EXPECT_FALSE(kEarly.traces);
}

TEST_F(RTEClientTraceTopics, EightTopicsAfterLoad)
{
    for (const TopicRow &row : kTopics) {
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(row.topic->GetName(), row.name);
        EXPECT_STREQ(row.topic->GetDescription(), row.description);
        EXPECT_STREQ(row.topic->GetTopicKind(), "Vtrace");
        EXPECT_EQ(row.topic->GetLevel(), 0);
        // The addresses are compared because the topics must share the one null printer, not
        // merely have one of the same type.
        EXPECT_EQ(&row.topic->GetTracePrinter(), &KORVATrace_Topic::nullPrinter);
    }
}

TEST_F(RTEClientTraceTopics, InitGroupOverAllEight)
{
    RecordingPrinter printer;
    KORVATrace_Topic::InitGroup(kAll, &printer);
    for (const TopicRow &row : kTopics) {
        EXPECT_EQ(&row.topic->GetTracePrinter(), &printer) << row.name;
    }
}

TEST_F(RTEClientTraceTopics, SwitchTextSelectsByTopicName)
{
    // Names match without regard to case, so "clientkernelcom" selects CKC_Trace. The last two
    // entries use the variables' names, which are not topic names; if they matched, the levels
    // would be 9.
    const char text[] = "SYNCHRONISATION=3 clientkernelcom=4 Sync_Trace=9 CKC_Trace=9";
    KORVATrace_Topic::MultiSwitch(kAll, text, static_cast<int>(std::strlen(text)));
    for (const TopicRow &row : kTopics) {
        const int expected = row.topic == &Sync_Trace ? 3 : row.topic == &CKC_Trace ? 4 : 0;
        EXPECT_EQ(row.topic->GetLevel(), expected) << row.name;
    }
    EXPECT_TRUE(Sync_Trace.TracesLevel(3));
    // Level 4 covers questions up to 4, so 5 is refused.
    EXPECT_FALSE(CKC_Trace.TracesLevel(5));
}

}  // namespace
