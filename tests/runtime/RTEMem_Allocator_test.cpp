// The process-wide raw allocator: one object, aligned blocks, null instead of
// an exception when memory runs out, safe to share between threads.
#include "RTEMem_Allocator.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "runtime/RTEMem_Testing.h"

namespace {

TEST(RTEMemAllocator, OneInstanceAlignedBlocksCounted)
{
    KORVAMem_IRawAllocator &a = RTEMem_Allocator::Instance();
    EXPECT_EQ(&a, &RTEMem_Allocator::Instance());
    // The count is compared with this starting value, so blocks that are already out when the test
    // begins do not matter.
    const long before = RTEMem_TestingBlocksOut();
    // Size 0 is part of the contract: it must give a real, aligned block that counts as one, not
    // null.
    for (std::size_t n :
         {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{24}, std::size_t{4096}}) {
        void *p = a.Allocate(n);
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u) << n;
        EXPECT_EQ(RTEMem_TestingBlocksOut(), before + 1);
        a.Deallocate(p);
    }
    a.Deallocate(nullptr);
    EXPECT_EQ(RTEMem_TestingBlocksOut(), before);
}

TEST(RTEMemAllocator, ExhaustionGivesNullNotException)
{
    KORVAMem_IRawAllocator &a = RTEMem_Allocator::Instance();
    // The argument 1 lets one allocation succeed and fails the one after it; the third request
    // then works again.
    RTEMem_TestingFailAfter(1);
    void *first = a.Allocate(16);
    void *second = a.Allocate(16);
    void *third = a.Allocate(16);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr) << "the switch fails one allocation only";
    a.Deallocate(first);
    a.Deallocate(third);

    // With -1 the null below is meant to come from the size alone: with a 64-bit size_t, 2^63 - 1
    // bytes are more than a heap can give.
    RTEMem_TestingFailAfter(-1);
    EXPECT_EQ(a.Allocate(static_cast<std::size_t>(-1) / 2), nullptr);
}

TEST(RTEMemAllocator, SharedBetweenThreads)
{
    const long before = RTEMem_TestingBlocksOut();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            KORVAMem_IRawAllocator &a = RTEMem_Allocator::Instance();
            for (int i = 0; i < 2000; ++i) {
                void *p = a.Allocate(static_cast<std::size_t>(i % 200));
                // A failed ASSERT returns from the lambda only, so it ends this thread's loop and
                // the joins below still happen.
                ASSERT_NE(p, nullptr);
                a.Deallocate(p);
            }
        });
    }
    // The count is read after all joins, when no worker can still hold a block.
    for (auto &t : threads) {
        t.join();
    }
    EXPECT_EQ(RTEMem_TestingBlocksOut(), before);
}

}  // namespace
