// RTE_ConsoleUNIXError passes the system's text through, also for numbers
// without a text of their own.
#include "RTE_ConsoleCommon.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

TEST(RTEConsoleCommon, SystemTextOfErrorNumber)
{
    for (int e : {0, ENOENT, EPERM, ENOSPC, -1, 4711, 99999}) {
        SCOPED_TRACE(e);
        const std::string expected = std::strerror(e);
        EXPECT_EQ(RTE_ConsoleUNIXError(e), expected);
    }
}

}  // namespace
