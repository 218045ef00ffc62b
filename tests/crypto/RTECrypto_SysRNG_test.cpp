// The system generator's open/read/close states on "/dev/urandom": lazy
// open, reuse, a failing open (no descriptors left), short and failed reads
// (descriptors that deliver less), and the seed that is refused.
#include "RTECrypto_SysRNG.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "crypto/CryptoTestSupport.hpp"

namespace {

// errno is looked at just when fcntl has failed, so an old value cannot mislead. A failure other
// than EBADF still counts as open.
bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// True when `fd` is the random device, opened read-only and non-blocking.
void ExpectRandomDevice(int fd)
{
    // A failing ASSERT in this helper returns from the helper alone; the calling test is marked as
    // failed but runs on.
    struct stat dev, got;
    ASSERT_EQ(stat("/dev/urandom", &dev), 0);
    ASSERT_EQ(fstat(fd, &got), 0);
    EXPECT_TRUE(S_ISCHR(got.st_mode));
    // Comparing device numbers shows which device the descriptor leads to, without needing the
    // path it was opened by.
    EXPECT_EQ(got.st_rdev, dev.st_rdev);
    const int flags = fcntl(fd, F_GETFL);
    // The access mode is a value under a mask and O_RDONLY is 0 on Linux, so it has to be compared
    // after masking and cannot be tested as a bit.
    EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
    EXPECT_NE(flags & O_NONBLOCK, 0);
}

TEST(RTECryptoSysRNG, OpensOnFirstUseAndKeepsTheDescriptor)
{
    RTECrypto_SysRNG rng;
    EXPECT_EQ(rng.m_Fd, -1);
    EXPECT_EQ(rng.m_Type, RTECrypto_RNG::SysRNG);
    EXPECT_EQ(rng.m_Allocator, nullptr);

    unsigned char a[32] = {}, b[32] = {};
    ASSERT_TRUE(rng.nextBytes(a, sizeof a));
    const int fd = rng.m_Fd;
    ASSERT_GE(fd, 0);
    ExpectRandomDevice(fd);
    ASSERT_TRUE(rng.nextBytes(b, sizeof b));
    EXPECT_EQ(rng.m_Fd, fd);
    EXPECT_NE(std::memcmp(a, b, sizeof a), 0);
}

TEST(RTECryptoSysRNG, LengthZeroOpensAndSucceedsNegativeWritesNothing)
{
    RTECrypto_SysRNG rng;
    unsigned char buf[8];
    std::memset(buf, 0x5c, sizeof buf);
    // The order matters: a negative length is refused before anything is opened, so the descriptor
    // is still -1 here, and the zero-length call is the first to open the device.
    EXPECT_FALSE(rng.nextBytes(buf, -1));
    EXPECT_EQ(rng.m_Fd, -1);
    EXPECT_TRUE(rng.nextBytes(buf, 0));
    EXPECT_GE(rng.m_Fd, 0);
    EXPECT_FALSE(rng.nextBytes(buf, -8));
    for (unsigned char c : buf) {
        EXPECT_EQ(c, 0x5c);
    }
}

TEST(RTECryptoSysRNG, FailingOpenIsRetriedOnEveryCall)
{
    RTECrypto_SysRNG rng;
    unsigned char buf[16];
    bool first, second;
    int fdFirst, fdSecond;
    {
        // The limit ends with this block. The results are kept in variables declared outside it
        // and checked afterwards, and the same object must then open the device without being
        // built anew.
        cryptotest::NoDescriptorsLeft limit;
        ASSERT_TRUE(limit.Ok());
        first = rng.nextBytes(buf, sizeof buf);
        fdFirst = rng.m_Fd;
        second = rng.nextBytes(buf, sizeof buf);
        fdSecond = rng.m_Fd;
    }
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(fdFirst, -1);
    EXPECT_EQ(fdSecond, -1);
    EXPECT_TRUE(rng.nextBytes(buf, sizeof buf));
    EXPECT_GE(rng.m_Fd, 0);
}

// A descriptor that delivers fewer bytes than asked (a pipe holding three) or
// none at all (one open for writing only): false, closed, and the next call
// opens the device afresh.
TEST(RTECryptoSysRNG, ShortOrFailedReadClosesTheDevice)
{
    for (bool shortRead : {true, false}) {
        SCOPED_TRACE(shortRead ? "short read" : "failed read");
        int p[2];
        ASSERT_EQ(pipe(p), 0);
        ASSERT_EQ(write(p[1], "xyz", 3), 3);
        RTECrypto_SysRNG rng;
        int mine;
        if (shortRead) {
            // With the write end closed, a read of 10 bytes gets the three in the pipe and cannot
            // wait for more.
            close(p[1]);
            mine = p[0];
        } else {
            // Reading from the write end fails outright, so no bytes arrive.
            close(p[0]);
            mine = p[1];
        }
        // The generator takes over this descriptor and closes it itself, so the test must not
        // close it again.
        rng.m_Fd = mine;
        unsigned char buf[10];
        std::memset(buf, 0, sizeof buf);
        EXPECT_FALSE(rng.nextBytes(buf, sizeof buf));
        EXPECT_EQ(rng.m_Fd, -1);
        // This has to be checked before the next nextBytes: the reopened device may well be given
        // the same descriptor number, and `mine` would then look open.
        EXPECT_FALSE(IsOpen(mine));
        if (shortRead) {
            EXPECT_EQ(std::memcmp(buf, "xyz", 3), 0);  // partly written
        }
        EXPECT_TRUE(rng.nextBytes(buf, sizeof buf));
        ASSERT_GE(rng.m_Fd, 0);
        ExpectRandomDevice(rng.m_Fd);
    }
}

TEST(RTECryptoSysRNG, SetSeedIsRefusedAndChangesNothing)
{
    RTECrypto_SysRNG rng;
    EXPECT_FALSE(rng.setSeed("seed", 4));
    // A refused seed does not open the device, and further down it does not close or replace one
    // that is already open.
    EXPECT_EQ(rng.m_Fd, -1);
    unsigned char buf[16];
    ASSERT_TRUE(rng.nextBytes(buf, sizeof buf));
    const int fd = rng.m_Fd;
    EXPECT_FALSE(rng.setSeed(buf, sizeof buf));
    EXPECT_FALSE(rng.setSeed(nullptr, 0));
    EXPECT_EQ(rng.m_Fd, fd);
    EXPECT_TRUE(rng.nextBytes(buf, sizeof buf));
}

TEST(RTECryptoSysRNG, DestructorClosesTheDevice)
{
    // The number is kept outside the inner block so that it can still be tested once the generator
    // is gone.
    int fd;
    {
        RTECrypto_SysRNG rng;
        unsigned char buf[4];
        ASSERT_TRUE(rng.nextBytes(buf, sizeof buf));
        fd = rng.m_Fd;
        ASSERT_TRUE(IsOpen(fd));
    }
    EXPECT_FALSE(IsOpen(fd));
}

TEST(RTECryptoSysRNG, SeparateObjectsHoldSeparateDescriptors)
{
    RTECrypto_SysRNG a, b;
    unsigned char buf[4];
    ASSERT_TRUE(a.nextBytes(buf, sizeof buf));
    ASSERT_TRUE(b.nextBytes(buf, sizeof buf));
    // Both generators are still alive here, so different numbers mean that neither shares the
    // other's descriptor, and destroying one cannot close the device under the other.
    EXPECT_NE(a.m_Fd, b.m_Fd);
}

}  // namespace
