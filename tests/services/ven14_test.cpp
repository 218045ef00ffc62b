// sqltermid under real pseudo-terminals: the terminal name comes from the
// first of the descriptors 2, 1, 0 that is a terminal; without one the
// identifier is the node part alone. Each case runs in a child that owns
// its standard descriptors.
#include "ven14.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <pty.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#define VEN14_TEST_CAN_FAIL_UNAME 1
#endif

#include "services/ServicesChild.h"

namespace {

using servicestest::Report;
using servicestest::RunInChild;

std::string Tail4(const std::string &s) { return s.size() > 4 ? s.substr(s.size() - 4) : s; }

std::string NodePart()
{
    struct utsname u;
    return uname(&u) == 0 ? Tail4(u.nodename) : std::string();
}

// The terminal part of a terminal name: after the last "/", last four characters.
std::string TerminalPart(const std::string &name)
{
    const std::size_t slash = name.rfind('/');
    return Tail4(slash == std::string::npos ? name : name.substr(slash + 1));
}

std::string Field18(const std::string &id) { return id + std::string(18 - id.size(), ' '); }

struct TermidCase {
    const char *name;
    int terminalFds[2];  // descriptors that get a pseudo-terminal: -1 for none
};

// In the child: every standard descriptor reads /dev/null unless it gets a
// terminal; the first terminal is reported with the identifier.
void RunTermid(const TermidCase &c, int reportFd)
{
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) {
        dup2(null, fd);
    }
    std::string expectedName;
    int best = -1;  // the search takes 2, 1, 0: the highest descriptor with a terminal wins
    for (int k : c.terminalFds) {
        if (k < 0) {
            continue;
        }
        int master = -1, slave = -1;
        char name[256];
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 ||
            ttyname_r(slave, name, sizeof name) != 0) {
            Report(reportFd, "no pseudo-terminal");
            return;
        }
        dup2(slave, k);
        if (k > best) {
            best = k;
            expectedName = name;
        }
    }
    char termid[19];
    std::memset(termid, '#', sizeof termid);
    sqltermid(termid);
    Report(reportFd, expectedName + "\n" + std::string(termid, sizeof termid));
}

const TermidCase kCases[] = {
    {"StandardError", {2, -1}},     {"StandardOutputWithErrorRedirected", {1, -1}},
    {"StandardInputOnly", {0, -1}}, {"ErrorBeatsInput", {0, 2}},
    {"NoTerminal", {-1, -1}},
};

// Names the case in test listings.
void PrintTo(const TermidCase &c, std::ostream *os) { *os << c.name; }

class Ven14Sqltermid : public testing::TestWithParam<TermidCase> {};

TEST_P(Ven14Sqltermid, NodeAndTerminalParts)
{
    const TermidCase &c = GetParam();
    const auto r = RunInChild([&c](int reportFd) { RunTermid(c, reportFd); });
    ASSERT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.status;
    if (r.report == "no pseudo-terminal") {
        GTEST_SKIP() << "this machine gives out no pseudo-terminals";
    }
    const std::size_t newline = r.report.find('\n');
    ASSERT_NE(newline, std::string::npos) << r.report;
    const std::string terminalName = r.report.substr(0, newline);
    const std::string field = r.report.substr(newline + 1);
    ASSERT_EQ(field.size(), 19u);
    EXPECT_EQ(field[18], '#') << "wrote past the 18-character field";
    const std::string terminal = terminalName.empty() ? "" : TerminalPart(terminalName);
    if (c.terminalFds[0] >= 0 || c.terminalFds[1] >= 0) {
        EXPECT_FALSE(terminal.empty());
    }
    EXPECT_EQ(field.substr(0, 18), Field18(NodePart() + terminal)) << "terminal " << terminalName;
}

INSTANTIATE_TEST_SUITE_P(Cases, Ven14Sqltermid, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<TermidCase> &info) {
                             return std::string(info.param.name);
                         });

// Terminal names longer than four characters, and longer than the 63 that
// are kept: a pseudo-terminal bound onto a chosen name in a mount namespace
// of the child's own. That needs the privilege to mount; the test is skipped
// elsewhere.
TEST(Ven14SqltermidNames, LongTerminalNamesKeepTheirLastFour)
{
    char pattern[] = "/tmp/ven14_testXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string names[] = {
        dir + "/console",
        dir + "/" + std::string(80 - dir.size(), 'n') + "/tty.abcdef",  // cut inside the name
    };
    bool skipped = false;
    for (const std::string &path : names) {
        SCOPED_TRACE(path);
        const auto r = RunInChild([&path](int reportFd) {
            int master = -1, slave = -1;
            char slaveName[256];
            const std::string parent = path.substr(0, path.rfind('/'));
            mkdir(parent.c_str(), 0700);
            const int placeholder = open(path.c_str(), O_WRONLY | O_CREAT, 0600);
            if (placeholder < 0 || close(placeholder) != 0 ||
                openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 ||
                ttyname_r(slave, slaveName, sizeof slaveName) != 0 || unshare(CLONE_NEWNS) != 0 ||
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount(slaveName, path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
                Report(reportFd, "skip");
                return;
            }
            const int named = open(path.c_str(), O_RDWR | O_NOCTTY);
            char name[512];
            if (named < 0 || ttyname_r(named, name, sizeof name) != 0 || path != name) {
                Report(reportFd, "skip");
                return;
            }
            dup2(named, 2);
            char termid[18];
            sqltermid(termid);
            Report(reportFd, std::string(termid, sizeof termid));
        });
        remove(path.c_str());
        if (path.rfind('/') != dir.size()) {
            rmdir(path.substr(0, path.rfind('/')).c_str());
        }
        if (r.report == "skip") {
            skipped = true;
            continue;
        }
        ASSERT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.status;
        EXPECT_EQ(r.report, Field18(NodePart() + TerminalPart(path.substr(0, 63))));
    }
    rmdir(dir.c_str());
    if (skipped) {
        GTEST_SKIP() << "no device nodes can be made here";
    }
}

#ifdef VEN14_TEST_CAN_FAIL_UNAME
// Makes every later uname of this process fail with `error`.
bool FailUname(int error)
{
#if defined(__x86_64__)
    const unsigned int arch = AUDIT_ARCH_X86_64;
#else
    const unsigned int arch = AUDIT_ARCH_AARCH64;
#endif
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_uname, 0, 1),
        BPF_STMT(BPF_RET | BPF_K,
                 SECCOMP_RET_ERRNO | (static_cast<unsigned int>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]),
                                 filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
#endif

// A failing uname: message -11987 on standard error, errno as uname left it,
// and the identifier made of the terminal part alone.
TEST(Ven14SqltermidUname, FailureGivesMessageAndTerminalPartOnly)
{
#ifndef VEN14_TEST_CAN_FAIL_UNAME
    GTEST_SKIP() << "no way to make uname fail on this platform";
#else
    if (std::string(CLIENTRTE_EMULATOR) != "") {
        GTEST_SKIP() << "system call filters do not reach an emulated program";
    }
    const auto r = RunInChild([](int reportFd) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        int master = -1, slave = -1;
        char name[256];
        if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 ||
            ttyname_r(slave, name, sizeof name) != 0 || !FailUname(EPERM)) {
            Report(reportFd, "setup failed");
            return;
        }
        dup2(slave, 1);  // descriptor 2 is the test's pipe, not a terminal
        char termid[18];
        errno = 0;
        sqltermid(termid);
        const int after = errno;
        Report(reportFd, std::string(name) + "\n" + std::string(termid, sizeof termid) + "\n" +
                             std::to_string(after));
    });
    ASSERT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.status;
    if (r.report == "setup failed") {
        GTEST_SKIP() << "no pseudo-terminal or no system call filter here";
    }
    const std::size_t first = r.report.find('\n');
    const std::size_t second = r.report.find('\n', first + 1);
    ASSERT_NE(second, std::string::npos) << r.report;
    const std::string terminalName = r.report.substr(0, first);
    EXPECT_EQ(r.report.substr(first + 1, 18), Field18(TerminalPart(terminalName)));
    EXPECT_EQ(r.report.substr(second + 1), std::to_string(EPERM));
    EXPECT_EQ(r.err, std::string("ERR -11987 TERMID   sqltermid : uname error, ") +
                         std::strerror(EPERM) + "\n");
#endif
}

}  // namespace
