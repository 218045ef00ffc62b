// Runs a piece of a test in a forked child and collects what it wrote and how
// it ended: for code that ends the process (sqlabort, RTE_Crash) or that has
// to own the standard descriptors (sqltermid).
#ifndef SERVICES_CHILD_H
#define SERVICES_CHILD_H

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace servicestest {

struct ChildResult {
    int status = -1;        // as waitpid gives it
    std::string out;        // descriptor 1 (and 2 when merged)
    std::string err;        // descriptor 2 unless merged
    std::string report;     // what the body wrote to its report descriptor
    bool timedOut = false;  // the child outlived its time limit and was killed
};

// Sets the default action for the signals sqlabort raises, so that a test
// sees the plain system behaviour whatever a sanitizer or emulator installed.
inline void DefaultSignalActions()
{
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig : {SIGFPE, SIGSEGV, SIGBUS, SIGTRAP}) {
        sigaction(sig, &dfl, nullptr);
    }
}

// Runs body(reportFd) in a child whose descriptors 1 and 2 go to pipes (one
// pipe when mergeOutput), with core images off and default signal actions.
// A body that returns ends the child with status 0. A child still running
// after limitSeconds (0: no limit) gets SIGKILL, which no mask or handler of
// the body can hold off, so that a child that would wait forever fails.
inline ChildResult RunInChild(const std::function<void(int reportFd)> &body,
                              bool mergeOutput = false, int limitSeconds = 0)
{
    std::fflush(stdout);
    std::fflush(stderr);
    int outPipe[2], errPipe[2], reportPipe[2];
    ChildResult result;
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0 || pipe(reportPipe) != 0) {
        return result;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        const struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        DefaultSignalActions();
        dup2(outPipe[1], 1);
        dup2(mergeOutput ? outPipe[1] : errPipe[1], 2);
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1], reportPipe[0]}) {
            close(fd);
        }
        body(reportPipe[1]);
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(0);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    close(reportPipe[1]);
    struct pollfd fds[3] = {
        {outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}, {reportPipe[0], POLLIN, 0}};
    std::string *sinks[3] = {&result.out, &result.err, &result.report};
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(limitSeconds);
    int open = 3;
    while (open > 0) {
        int timeout = -1;
        if (limitSeconds > 0 && !result.timedOut) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    Clock::now());
            timeout = left.count() > 0 ? static_cast<int>(left.count()) : 0;
        }
        const int ready = poll(fds, 3, timeout);
        if (ready == 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            continue;
        }
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int i = 0; i < 3; ++i) {
            if (fds[i].fd >= 0 && fds[i].revents != 0) {
                char buffer[4096];
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    sinks[i]->append(buffer, static_cast<std::size_t>(n));
                } else {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
    }
    waitpid(pid, &result.status, 0);
    return result;
}

// Writes all of text to fd.
inline void Report(int fd, const std::string &text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

// The 65 characters sqlabort writes.
inline std::string AbortMessage() { return std::string(42, ' ') + "ABEND: sqlabort called\n"; }

inline bool KilledBy(int status, int sig) { return WIFSIGNALED(status) && WTERMSIG(status) == sig; }

}  // namespace servicestest

#endif
