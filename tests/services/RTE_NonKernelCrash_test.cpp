// RTE_Crash prints its messages, then ends the process through sqlabort;
// the message lists and printer it relies on carry and print every message.
#include "RTE_NonKernelCrash.hpp"

#include <gtest/gtest.h>

#include <string>

#include "RTE_Message.hpp"
#include "services/RTE_ServicesTesting.h"
#include "services/ServicesChild.h"

namespace {

using servicestest::AbortMessage;
using servicestest::KilledBy;
using servicestest::RunInChild;

// Checks that message lists carry their fields and texts, that the printer writes one line per
// message, and that a crash prints its list before the process ends. TwoMessages() builds the list
// the tests share, an error joined by a warning, so that order and joining show in each result.
// Printing and crashing run in a forked child whose output is collected, while the list operations
// are checked directly in the test process.
KORVAErr_MessageList TwoMessages()
{
    KORVAErr_MessageList list("RTE", "a.cpp", 10, KORVAErr_MessageList::Error, 20001,
                              "first %s and %s", 2, "one", "two");
    list.Join(
        KORVAErr_MessageList("SQL", "b.cpp", 20, KORVAErr_MessageList::Warning, 42, "second", 0));
    return list;
}

TEST(RTENonKernelCrash, PrintsMessagesThenAborts)
{
    const auto r = RunInChild([](int) { RTE_Crash(TwoMessages()); }, true);
    EXPECT_TRUE(KilledBy(r.status, SIGFPE)) << "status " << r.status;
    const std::string expected =
        "CRASH RTE 20001 ERR first one and two\nCRASH SQL 42 WNG second\n" + AbortMessage();
    // An emulator may add its own report of the signal after this.
    EXPECT_EQ(r.out.substr(0, expected.size()), expected) << r.out;
}

TEST(RTENonKernelCrash, EmptyListStillAborts)
{
    const auto r = RunInChild([](int) { RTE_Crash(KORVAErr_MessageList()); });
    EXPECT_TRUE(KilledBy(r.status, SIGFPE)) << "status " << r.status;
    // The descriptors are not merged here, so this compares descriptor 1 alone: the abort text
    // goes there, and no message line comes before it.
    EXPECT_EQ(r.out, AbortMessage());
}

TEST(KORVAErrMessageList, FieldsArgumentsJoinClearCopy)
{
    KORVAErr_MessageList list = TwoMessages();
    ASSERT_EQ(list.MessageCount(), 2u);
    EXPECT_STREQ(list.Component(0), "RTE");
    EXPECT_STREQ(list.FileName(0), "a.cpp");
    EXPECT_EQ(list.LineNumber(0), 10u);
    EXPECT_EQ(list.Type(0), KORVAErr_MessageList::Error);
    EXPECT_EQ(list.Number(0), 20001u);
    EXPECT_STREQ(list.Text(0), "first one and two");
    EXPECT_EQ(list.ArgumentCount(0), 2u);
    EXPECT_STREQ(list.Argument(0, 1), "two");
    // Index 2 is one past the last argument, and message 5 below does not exist. Both give an
    // empty string and not null.
    EXPECT_STREQ(list.Argument(0, 2), "");
    EXPECT_EQ(list.Type(1), KORVAErr_MessageList::Warning);
    EXPECT_STREQ(list.Text(5), "");

    KORVAErr_MessageList copy(list);
    // Joining a list to itself must append only the messages it had at the start: 2 become 4, and
    // message 3 is the second SQL one. The copy made before keeps its 2.
    list.Join(list);
    EXPECT_EQ(list.MessageCount(), 4u);
    EXPECT_STREQ(list.Component(3), "SQL");
    EXPECT_EQ(copy.MessageCount(), 2u);
    copy = list;
    // Clearing the source must not reach the assigned copy, which still has its 4 messages and
    // refills the emptied list below.
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(copy.MessageCount(), 4u);
    list = KORVAErr_MessageList();
    list.Join(copy);
    EXPECT_EQ(list.MessageCount(), 4u);
}

TEST(KORVAErrMessageList, TextExpansionTakesArgumentsAsTexts)
{
    // The conversion letter, width and precision have no effect: "%5.2f" simply becomes "b". "%%"
    // gives one percent sign and uses up no argument, while a lone "%" at the end does take one.
    struct {
        const char *pattern;
        unsigned int argCount;
        const char *expected;
    } cases[] = {
        {"no arguments", 0, "no arguments"},
        {"%s-%s", 2, "a-b"},
        {"100%% of %s", 1, "100% of a"},
        {"%d and %5.2f read as text", 2, "a and b read as text"},
        {"%s %s %s", 1, "a %s %s"},  // a conversion without an argument stays
        {"%s", 10, "a"},
        {"%s%s%s%s%s%s%s%s%s%s%s", 12, "abcdefghij%s"},  // never more than ten
        {"ends in %", 1, "ends in a"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        // Ten texts are passed whatever argCount says. The case that claims 12 therefore needs the
        // limit of ten, since no eleventh text exists to be read.
        KORVAErr_MessageList list("C", "f", 1, KORVAErr_MessageList::Info, 1, c.pattern, c.argCount,
                                  "a", "b", "c", "d", "e", "f", "g", "h", "i", "j");
        EXPECT_STREQ(list.Text(0), c.expected);
        EXPECT_LE(list.ArgumentCount(0), 10u);
    }
    // A null argument expands to nothing, and a null file name reads back as an empty string.
    KORVAErr_MessageList nulls("C", nullptr, 1, KORVAErr_MessageList::Info, 1, "[%s]", 1, nullptr);
    EXPECT_STREQ(nulls.Text(0), "[]");
    EXPECT_STREQ(nulls.FileName(0), "");
}

TEST(RTEMessage, OneLinePerMessageOnStandardError)
{
    const auto r = RunInChild([](int) {
        RTE_Message(TwoMessages(), RTE_MESSAGE_DIAGNOSTIC);
        // Selector 9 is printed as its number at the start of the line, where the diagnostic
        // selector gives the word DIAG.
        RTE_Message(KORVAErr_MessageList("X", "f", 1, KORVAErr_MessageList::Info, 3, "i", 0), 9);
    });
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "DIAG RTE 20001 ERR first one and two\nDIAG SQL 42 WNG second\n9 X 3 INF i\n");
    const long before = RTE_MessageTestingCalls();
    RTE_Message(KORVAErr_MessageList(), RTE_MESSAGE_CRASH);  // prints nothing
    // An empty list prints no line, but the call is still counted and its selector recorded.
    EXPECT_EQ(RTE_MessageTestingCalls(), before + 1);
    EXPECT_EQ(RTE_MessageTestingLastSelector(), RTE_MESSAGE_CRASH);
}

}  // namespace
