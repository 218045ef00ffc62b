// sqlerrs texts, and sqlabort in a child: its 65 bytes on descriptor 1
// (pipe or file), then death by SIGFPE, or by the next signal in line when
// the program has taken the earlier ones over.
#include "ven40.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "services/ServicesChild.h"

namespace {

using servicestest::AbortMessage;
using servicestest::KilledBy;
using servicestest::RunInChild;

TEST(Ven40Sqlerrs, TextsOfErrno)
{
    errno = 0;
    EXPECT_STREQ(sqlerrs(), "NO ERROR(0)");
    for (int e : {ENOENT, EACCES, EINVAL, 99999}) {
        SCOPED_TRACE(e);
        errno = e;
        const std::string expected = std::strerror(e);
        errno = e;
        EXPECT_EQ(sqlerrs(), expected);
    }
}

TEST(Ven40Sqlabort, WritesItsMessageToAPipeAndDiesBySigfpe)
{
    const auto r = RunInChild([](int) {
        std::printf("buffered, never flushed");  // must not come out before the message
        sqlabort();
    });
    EXPECT_TRUE(KilledBy(r.status, SIGFPE)) << "status " << r.status;
    EXPECT_EQ(r.out, AbortMessage());
    EXPECT_EQ(r.out.size(), 65u);
}

TEST(Ven40Sqlabort, WritesItsMessageToAFile)
{
    char path[] = "/tmp/ven40_testXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const auto r = RunInChild([fd](int) {
        dup2(fd, 1);
        sqlabort();
    });
    EXPECT_TRUE(KilledBy(r.status, SIGFPE)) << "status " << r.status;
    char buffer[128];
    const ssize_t n = pread(fd, buffer, sizeof buffer, 0);
    close(fd);
    unlink(path);
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), AbortMessage());
}

// Writes "F" to descriptor 1 and returns, so that sqlabort goes on.
void NoteSigfpe(int) { (void)!write(1, "F", 1); }

TEST(Ven40Sqlabort, SigsegvFollowsAHandledSigfpe)
{
    const auto r = RunInChild([](int) {
        signal(SIGFPE, NoteSigfpe);
        sqlabort();
    });
    EXPECT_TRUE(KilledBy(r.status, SIGSEGV)) << "status " << r.status;
    EXPECT_EQ(r.out, AbortMessage() + "F");
}

TEST(Ven40Sqlabort, SigbusEndsAProcessThatIgnoresTheFirstTwo)
{
    const auto r = RunInChild([](int) {
        signal(SIGFPE, SIG_IGN);
        signal(SIGSEGV, SIG_IGN);
        sqlabort();
    });
    EXPECT_TRUE(KilledBy(r.status, SIGBUS)) << "status " << r.status;
    EXPECT_EQ(r.out, AbortMessage());
}

}  // namespace
