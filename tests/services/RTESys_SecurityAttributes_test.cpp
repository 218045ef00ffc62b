// The security attributes singleton: one object with the six words, and a
// crash with message 20007 when the raw allocator has no memory for it.
#include "RTESys_SecurityAttributes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "runtime/RTEMem_Testing.h"
#include "services/ServicesChild.h"

namespace {

using servicestest::AbortMessage;
using servicestest::KilledBy;
using servicestest::RunInChild;

// Lets a child start again from a process without the object.
struct FreshSecurityAttributes : RTESys_SecurityAttributes {
    // Clears only the pointer and frees nothing, so the next Instance() call has to create the
    // object anew. It is called only in child processes, and the parent keeps its object.
    static void Forget() { m_Instance = nullptr; }
};

TEST(RTESysSecurityAttributes, OneObjectWithSixWords)
{
    RTESys_SecurityAttributes &first = RTESys_SecurityAttributes::Instance();
    EXPECT_EQ(&RTESys_SecurityAttributes::Instance(), &first);
    const uint32_t words[6] = {first.m_WorldReadWrite,      first.m_NoAccessFirst,
                               first.m_NoAccessSecond,      first.m_GroupReadWrite,
                               first.m_OwnerReadWorldWrite, first.m_OwnerReadWrite};
    // In octal these are 0666, 0, 0, 0660, 0622 and 0600.
    const uint32_t expected[6] = {438, 0, 0, 432, 402, 384};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(words[i], expected[i]) << "word " << i + 1;
    }
    // Also rules out a hidden virtual table pointer, which would add to the size.
    static_assert(sizeof(RTESys_SecurityAttributes) == 6 * sizeof(uint32_t), "six words only");

    KORVAErr_MessageList errList;
    EXPECT_TRUE(first.Initialize(errList));
    EXPECT_TRUE(errList.IsEmpty());
    first.Release();
    // Release must leave the object in place: the same address comes back afterwards.
    EXPECT_EQ(&RTESys_SecurityAttributes::Instance(), &first);
}

TEST(RTESysSecurityAttributes, NoMemoryCrashesWithMessage20007)
{
    const auto r = RunInChild(
        [](int) {
            // The child inherits the parent's memory, in which the object may already exist.
            // Without this step Instance() could return it and never reach the allocator.
            FreshSecurityAttributes::Forget();
            // 0 makes the very next allocation fail.
            RTEMem_TestingFailAfter(0);
            RTESys_SecurityAttributes::Instance();
        },
        true);
    EXPECT_TRUE(KilledBy(r.status, SIGFPE)) << "status " << r.status;
    const std::string message =
        "CRASH RTE 20007 ERR No more memory for RTESys_SecurityAttributes instance available\n";
    // The output must begin with the message followed directly by the 65 characters of the abort
    // text; anything printed after that is ignored.
    EXPECT_EQ(r.out.substr(0, message.size() + 65), message + AbortMessage()) << r.out;
}

TEST(RTESysSecurityAttributes, UnusedSeamChangesNothing)
{
    const auto r = RunInChild([](int reportFd) {
        FreshSecurityAttributes::Forget();
        RTESys_SecurityAttributes &sa = RTESys_SecurityAttributes::Instance();
        // The child's memory is lost to the parent when it ends, so the value goes back as text
        // through the descriptor.
        servicestest::Report(reportFd, std::to_string(sa.m_GroupReadWrite));
    });
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.status;
    EXPECT_EQ(r.report, "432");
}

}  // namespace
