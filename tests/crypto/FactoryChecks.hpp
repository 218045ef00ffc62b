// Checks that both factory pairs (createInstance and destroy of the digest
// and of the generator classes) must pass, written once for either base class.
#ifndef CLIENTRTE_TESTS_CRYPTO_FACTORYCHECKS_HPP
#define CLIENTRTE_TESTS_CRYPTO_FACTORYCHECKS_HPP

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "crypto/CryptoTestSupport.hpp"
#include "crypto/RTECrypto_Testing.h"

namespace cryptotest {

// A kind that the factory of Base makes: its tag, the size of its class, and
// whether its constructor is a stand-in's that
// RTECrypto_TestingThrowInConstructor can make throw.
template <class Base>
struct FactoryKind {
    typename Base::Type type;
    std::size_t size;
    bool constructorCanThrow;
};

// Each kind comes in a block of its own size, with its tag and the allocator
// recorded; destroy gives every block back, and destroy of null does nothing.
template <class Base, std::size_t N>
void CheckCreateInstance(const FactoryKind<Base> (&kinds)[N])
{
    CountingAllocator alloc;
    Base *made[N] = {};
    for (std::size_t i = 0; i < N; ++i) {
        SCOPED_TRACE(kinds[i].type);
        made[i] = Base::createInstance(kinds[i].type, alloc);
        ASSERT_NE(made[i], nullptr);
        EXPECT_EQ(alloc.lastSize, kinds[i].size);
        EXPECT_EQ(alloc.lastBlock, static_cast<void *>(made[i]));
        EXPECT_EQ(made[i]->m_Type, kinds[i].type);
        EXPECT_EQ(made[i]->m_Allocator, &alloc);
    }
    EXPECT_EQ(alloc.allocations, static_cast<int>(N));
    for (std::size_t i = 0; i < N; ++i) {
        const std::uintptr_t block = reinterpret_cast<std::uintptr_t>(made[i]);
        Base::destroy(made[i]);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(alloc.lastGivenBack), block);
    }
    Base::destroy(nullptr);
    EXPECT_EQ(alloc.deallocations, static_cast<int>(N));
}

// A tag without a class gives null and asks the allocator for nothing.
template <class Base>
void CheckOtherTypesAskForNothing()
{
    CountingAllocator alloc;
    for (int32_t type : {0, 3, -1, -2, 255, 1000, INT32_MAX, INT32_MIN}) {
        EXPECT_EQ(Base::createInstance(static_cast<typename Base::Type>(type), alloc), nullptr)
            << type;
    }
    EXPECT_EQ(alloc.allocations, 0);
}

// An allocator without memory gives null and no constructor runs (one that
// ran would throw).
template <class Base, std::size_t N>
void CheckNoMemory(const FactoryKind<Base> (&kinds)[N])
{
    CountingAllocator alloc;
    alloc.failAll = true;
    RTECrypto_TestingThrowInConstructor(0);
    for (const FactoryKind<Base> &k : kinds) {
        EXPECT_EQ(Base::createInstance(k.type, alloc), nullptr) << k.type;
    }
    RTECrypto_TestingThrowInConstructor(-1);
    EXPECT_EQ(alloc.allocations, static_cast<int>(N));
    EXPECT_EQ(alloc.deallocations, 0);
}

// A constructor that throws: the block goes back exactly once, and the
// exception reaches the caller as it was thrown.
template <class Base, std::size_t N>
void CheckThrowingConstructor(const FactoryKind<Base> (&kinds)[N])
{
    int checked = 0;
    for (const FactoryKind<Base> &k : kinds) {
        if (!k.constructorCanThrow) {
            continue;
        }
        SCOPED_TRACE(k.type);
        CountingAllocator alloc;
        std::string what;
        RTECrypto_TestingThrowInConstructor(0);
        try {
            Base::destroy(Base::createInstance(k.type, alloc));  // not reached
        } catch (const std::runtime_error &e) {
            what = e.what();
        }
        RTECrypto_TestingThrowInConstructor(-1);
        EXPECT_EQ(what, "constructor failure for a test");
        EXPECT_EQ(alloc.allocations, 1);
        EXPECT_EQ(alloc.deallocations, 1);
        EXPECT_NE(alloc.lastGivenBack, nullptr);
        EXPECT_EQ(alloc.lastGivenBack, alloc.lastBlock);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace cryptotest

#endif
