// The generator factory: allocator use, the exception path, the destructor
// chosen by the tag, and the SHA-1 generator it makes.
#include "RTECrypto_RNG.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

#include "RTECrypto_SHA1PRNG.hpp"
#include "RTECrypto_SysRNG.hpp"
#include "crypto/CryptoTestSupport.hpp"
#include "crypto/FactoryChecks.hpp"
#include "crypto/RTECrypto_Testing.h"

namespace {

using cryptotest::CountingAllocator;

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

const cryptotest::FactoryKind<RTECrypto_RNG> kKinds[] = {
    {RTECrypto_RNG::SysRNG, sizeof(RTECrypto_SysRNG), false},
    {RTECrypto_RNG::SHA1PRNG, sizeof(RTECrypto_SHA1PRNG), true},
};

TEST(RTECryptoRNG, CreateInstanceMakesBothGeneratorKinds)
{
    cryptotest::CheckCreateInstance(kKinds);

    CountingAllocator alloc;
    RTECrypto_RNG *sys = RTECrypto_RNG::createInstance(RTECrypto_RNG::SysRNG, alloc);
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(static_cast<RTECrypto_SysRNG *>(sys)->m_Fd, -1);
    RTECrypto_RNG *prng = RTECrypto_RNG::createInstance(RTECrypto_RNG::SHA1PRNG, alloc);
    ASSERT_NE(prng, nullptr);

    unsigned char a[40] = {}, b[40] = {};
    EXPECT_TRUE(sys->nextBytes(a, sizeof a));
    EXPECT_TRUE(prng->nextBytes(b, sizeof b));
    EXPECT_NE(std::memcmp(a, b, sizeof a), 0);
    RTECrypto_RNG::destroy(sys);
    RTECrypto_RNG::destroy(prng);
    EXPECT_EQ(alloc.deallocations, 2);
}

TEST(RTECryptoRNG, OtherTypesAskTheAllocatorForNothing)
{
    cryptotest::CheckOtherTypesAskForNothing<RTECrypto_RNG>();
}

TEST(RTECryptoRNG, NoMemoryGivesNullAndRunsNoConstructor) { cryptotest::CheckNoMemory(kKinds); }

TEST(RTECryptoRNG, ThrowingConstructorGivesTheBlockBackOnce)
{
    cryptotest::CheckThrowingConstructor(kKinds);
}

TEST(RTECryptoRNG, DestroyRunsTheDestructorBeforeGivingBack)
{
    CountingAllocator alloc;
    RTECrypto_RNG *sys = RTECrypto_RNG::createInstance(RTECrypto_RNG::SysRNG, alloc);
    ASSERT_NE(sys, nullptr);
    unsigned char buf[8];
    ASSERT_TRUE(sys->nextBytes(buf, sizeof buf));
    const int fd = static_cast<RTECrypto_SysRNG *>(sys)->m_Fd;
    ASSERT_TRUE(IsOpen(fd));
    bool closedFirst = false;
    alloc.onDeallocate = [&](void *) { closedFirst = !IsOpen(fd); };
    RTECrypto_RNG::destroy(sys);
    EXPECT_EQ(alloc.deallocations, 1);
    EXPECT_TRUE(closedFirst);

    RTECrypto_RNG *prng = RTECrypto_RNG::createInstance(RTECrypto_RNG::SHA1PRNG, alloc);
    ASSERT_NE(prng, nullptr);
    ASSERT_TRUE(prng->nextBytes(buf, sizeof buf));
    bool wiped = false;
    alloc.onDeallocate = [&](void *b) {
        const unsigned char zero[20] = {};
        wiped = std::memcmp(static_cast<RTECrypto_SHA1PRNG *>(b)->m_State, zero, 20) == 0;
    };
    RTECrypto_RNG::destroy(prng);
    EXPECT_TRUE(wiped);
}

TEST(RTECryptoRNG, DestroyOfNullUnknownTagsAndObjectsWithoutAllocator)
{
    RTECrypto_RNG::destroy(nullptr);

    // Built in memory of its own: the destructor runs, the memory stays.
    alignas(RTECrypto_SysRNG) unsigned char storage[sizeof(RTECrypto_SysRNG)];
    RTECrypto_SysRNG *own = new (storage) RTECrypto_SysRNG;
    unsigned char buf[8];
    ASSERT_TRUE(own->nextBytes(buf, sizeof buf));
    const int fd = own->m_Fd;
    RTECrypto_RNG::destroy(own);
    EXPECT_FALSE(IsOpen(fd));

    // A tag destroy does not know: no destructor, memory given back.
    CountingAllocator alloc;
    RTECrypto_RNG *sys = RTECrypto_RNG::createInstance(RTECrypto_RNG::SysRNG, alloc);
    ASSERT_NE(sys, nullptr);
    ASSERT_TRUE(sys->nextBytes(buf, sizeof buf));
    const int fd2 = static_cast<RTECrypto_SysRNG *>(sys)->m_Fd;
    sys->m_Type = static_cast<RTECrypto_RNG::Type>(9);
    RTECrypto_RNG::destroy(sys);
    EXPECT_EQ(alloc.deallocations, 1);
    EXPECT_TRUE(IsOpen(fd2));
    close(fd2);
}

TEST(RTECryptoRNG, Sha1GeneratorSeedsFromTheSystemAndMixesSeedsIn)
{
    RTECrypto_SHA1PRNG a, b;
    EXPECT_EQ(a.m_Type, RTECrypto_RNG::SHA1PRNG);
    EXPECT_EQ(a.m_Allocator, nullptr);
    // The same caller seed does not make two generators agree: the system seed is mixed in too.
    EXPECT_TRUE(a.setSeed("same seed", 9));
    EXPECT_TRUE(b.setSeed("same seed", 9));
    unsigned char x[100], y[100];
    ASSERT_TRUE(a.nextBytes(x, sizeof x));
    ASSERT_TRUE(b.nextBytes(y, sizeof y));
    EXPECT_NE(std::memcmp(x, y, sizeof x), 0);
    // Consecutive calls and the blocks inside one call differ.
    ASSERT_TRUE(a.nextBytes(y, sizeof y));
    EXPECT_NE(std::memcmp(x, y, sizeof x), 0);
    EXPECT_NE(std::memcmp(x, x + 20, 20), 0);
    // A seed changes what follows.
    unsigned char before[20];
    std::memcpy(before, a.m_State, 20);
    EXPECT_TRUE(a.setSeed(nullptr, 0));
    EXPECT_NE(std::memcmp(before, a.m_State, 20), 0);
    // Lengths below 0 are refused and write nothing.
    std::memset(x, 0x33, sizeof x);
    EXPECT_FALSE(a.nextBytes(x, -1));
    EXPECT_FALSE(a.setSeed(x, -1));
    for (unsigned char c : x) {
        ASSERT_EQ(c, 0x33);
    }
    EXPECT_TRUE(a.nextBytes(x, 0));
}

TEST(RTECryptoRNG, Sha1GeneratorWithoutSystemSeedFails)
{
    RTECrypto_SHA1PRNG g;
    unsigned char buf[16];
    // The sanitizers' type checks need a descriptor the first time they see a
    // class; let them see the system generator before the limit is down.
    RTECrypto_SysRNG seen;
    ASSERT_TRUE(seen.nextBytes(buf, sizeof buf));
    bool got;
    {
        cryptotest::NoDescriptorsLeft limit;
        ASSERT_TRUE(limit.Ok());
        got = g.nextBytes(buf, sizeof buf);
    }
    EXPECT_FALSE(got);
    EXPECT_EQ(g.m_Seeded, 0);
    EXPECT_TRUE(g.nextBytes(buf, sizeof buf));
    EXPECT_EQ(g.m_Seeded, 1);
}

}  // namespace
