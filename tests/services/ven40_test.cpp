// sqlerrs texts, and sqlabort in a child: its 65 bytes on descriptor 1
// (pipe or file), then death by SIGFPE, or by the next signal in line when
// the program has taken the earlier ones over; signal masks and a sigwait
// thread do not keep the process alive.
#include "ven40.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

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

// What a program did to its signals before it called sqlabort, and how the
// process must end. Each child has a time limit, so that one left waiting in
// pause fails instead of hanging the test.
struct AbortCase {
    const char *name;
    void (*prepare)();  // runs in the child before sqlabort
    int signal;         // the signal that must end the child
    const char *noted;  // what the program's handlers wrote after the message
};

void Block(std::initializer_list<int> signals)
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : signals) {
        sigaddset(&set, sig);
    }
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void BlockAll()
{
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

// A thread that takes every signal sent to the process, as programs that
// handle signals synchronously have one.
void *TakeEverySignal(void *)
{
    sigset_t all;
    sigfillset(&all);
    for (;;) {
        int sig = 0;
        sigwait(&all, &sig);
    }
    return nullptr;
}

// A handler that writes the signal's letter to descriptor 1 and returns.
void NoteSignal(int sig)
{
    const char letter = sig == SIGFPE ? 'F' : sig == SIGSEGV ? 'S' : sig == SIGBUS ? 'B' : '?';
    (void)!write(1, &letter, 1);
}

void HandleAndReturn(std::initializer_list<int> signals)
{
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : signals) {
        sigaction(sig, &action, nullptr);
    }
}

const AbortCase kAbortCases[] = {
    {"FpeAndSegvBlocked",
     [] {
         Block({SIGFPE, SIGSEGV});
     },
     SIGFPE, ""},
    {"EverySignalBlocked", BlockAll, SIGFPE, ""},
    {"SigwaitThreadTakesEverySignal",
     [] {
         BlockAll();  // the new thread starts with this mask too
         pthread_t thread;
         pthread_create(&thread, nullptr, TakeEverySignal, nullptr);
     },
     SIGFPE, ""},
    // Every step reaches handlers that return, in order, and SIGTRAP ends it.
    {"ReturningHandlersWithEverySignalBlocked",
     [] {
         BlockAll();
         HandleAndReturn({SIGFPE, SIGSEGV, SIGBUS});
     },
     SIGTRAP, "FSFB"},
};

void PrintTo(const AbortCase &c, std::ostream *os) { *os << c.name; }

class Ven40SqlabortSignals : public testing::TestWithParam<AbortCase> {};

TEST_P(Ven40SqlabortSignals, EndTheProcess)
{
    const AbortCase &c = GetParam();
    const auto r = RunInChild(
        [&c](int) {
            c.prepare();
            sqlabort();
        },
        false, 30);
    EXPECT_FALSE(r.timedOut) << "sqlabort did not end the process";
    EXPECT_TRUE(KilledBy(r.status, c.signal)) << "status " << r.status;
    EXPECT_EQ(r.out, AbortMessage() + c.noted);
}

INSTANTIATE_TEST_SUITE_P(Cases, Ven40SqlabortSignals, testing::ValuesIn(kAbortCases),
                         [](const testing::TestParamInfo<AbortCase> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
