// Memory protection on a page of our own: a read-only page faults on write
// and takes writes again after read-write, a no-access page faults on read,
// and the system's error numbers come back unchanged.
#include "RTESys_MemProtect.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>

namespace {

// The page under test and what the fault handler saw. The handler makes the
// page writable again and returns, so the faulting access is repeated and
// succeeds.
volatile char *g_page = nullptr;
size_t g_pageSize = 0;
volatile sig_atomic_t g_faults = 0;

void OnFault(int, siginfo_t *info, void *)
{
    char *addr = static_cast<char *>(info->si_addr);
    char *page = const_cast<char *>(g_page);
    if (page == nullptr || addr < page || addr >= page + g_pageSize) {
        signal(SIGSEGV, SIG_DFL);
        signal(SIGBUS, SIG_DFL);
        return;
    }
    g_faults = g_faults + 1;
    mprotect(page, g_pageSize, PROT_READ | PROT_WRITE);
}

class RTESysMemProtect : public testing::Test {
protected:
    void SetUp() override
    {
        g_pageSize = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void *p = mmap(nullptr, g_pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1,
                       0);
        ASSERT_NE(p, MAP_FAILED);
        g_page = static_cast<char *>(p);
        g_faults = 0;
        struct sigaction sa = {};
        sa.sa_sigaction = OnFault;
        sa.sa_flags = SA_SIGINFO;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGSEGV, &sa, &oldSegv);
        sigaction(SIGBUS, &sa, &oldBus);
    }
    void TearDown() override
    {
        sigaction(SIGSEGV, &oldSegv, nullptr);
        sigaction(SIGBUS, &oldBus, nullptr);
        munmap(const_cast<char *>(g_page), g_pageSize);
        g_page = nullptr;
    }
    void *Page() { return const_cast<char *>(g_page); }

    struct sigaction oldSegv = {}, oldBus = {};
};

TEST_F(RTESysMemProtect, ReadOnlyFaultsOnWriteReadWriteRestores)
{
    g_page[10] = 'a';
    ASSERT_EQ(RTESys_MemProtectReadOnly(Page(), g_pageSize), 0);
    EXPECT_EQ(g_page[10], 'a');
    EXPECT_EQ(g_faults, 0);
    g_page[10] = 'b';
    EXPECT_EQ(g_faults, 1);
    EXPECT_EQ(g_page[10], 'b');

    ASSERT_EQ(RTESys_MemProtect(Page(), g_pageSize, RTESYS_MEMPROTECT_READONLY), 0);
    g_page[11] = 'c';
    EXPECT_EQ(g_faults, 2);

    ASSERT_EQ(RTESys_MemProtectReadOnly(Page(), g_pageSize), 0);
    ASSERT_EQ(RTESys_MemProtectReadWrite(Page(), g_pageSize), 0);
    g_page[12] = 'd';
    ASSERT_EQ(RTESys_MemProtectReadOnly(Page(), g_pageSize), 0);
    ASSERT_EQ(RTESys_MemProtect(Page(), g_pageSize, RTESYS_MEMPROTECT_READWRITE), 0);
    g_page[13] = 'e';
    EXPECT_EQ(g_faults, 2);
    EXPECT_EQ(g_page[12], 'd');
    EXPECT_EQ(g_page[13], 'e');
}

TEST_F(RTESysMemProtect, NoAccessFaultsOnRead)
{
    g_page[0] = 'x';
    ASSERT_EQ(RTESys_MemProtectNoAccess(Page(), g_pageSize), 0);
    EXPECT_EQ(g_page[0], 'x');
    EXPECT_EQ(g_faults, 1);
    ASSERT_EQ(RTESys_MemProtect(Page(), g_pageSize, RTESYS_MEMPROTECT_NOACCESS), 0);
    EXPECT_EQ(g_page[0], 'x');
    EXPECT_EQ(g_faults, 2);
}

TEST_F(RTESysMemProtect, SystemErrorsAndUnknownTypes)
{
    char *misaligned = static_cast<char *>(Page()) + 1;
    EXPECT_EQ(RTESys_MemProtect(misaligned, 16, RTESYS_MEMPROTECT_READONLY), EINVAL);
    EXPECT_EQ(RTESys_MemProtectReadOnly(misaligned, 16), EINVAL);
    EXPECT_EQ(RTESys_MemProtectNoAccess(misaligned, 16), EINVAL);
    EXPECT_EQ(RTESys_MemProtectReadWrite(misaligned, 16), EINVAL);

    // A type without a protection changes nothing: the page stays writable.
    for (int type : {3, -1, 100}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(RTESys_MemProtect(Page(), g_pageSize, type), EINVAL);
    }
    g_page[0] = 'w';
    EXPECT_EQ(g_faults, 0);

    // A range that is no longer mapped.
    void *gone = mmap(nullptr, g_pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(gone, MAP_FAILED);
    ASSERT_EQ(munmap(gone, g_pageSize), 0);
    EXPECT_EQ(RTESys_MemProtectReadOnly(gone, g_pageSize), ENOMEM);
}

}  // namespace
