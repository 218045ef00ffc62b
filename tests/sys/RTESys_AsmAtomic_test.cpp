// The processor primitives on single words: what test-and-lock, unlock and
// compare-and-exchange leave in the word, in the result and in the words
// beside them (a store of the wrong width shows in the guards), and the
// barriers publishing data between two threads.
#include "RTESys_AsmAtomic.h"
#include "RTESys_AsmBarrier.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace {

constexpr uint32_t kGuard32 = 0xA5A5A5A5u;
constexpr uint64_t kGuard64 = 0xA5A5A5A5A5A5A5A5u;

// A word with a guard on each side, aligned for its width.
template <typename T>
struct alignas(8) Guarded {
    T before, word, after;
};

TEST(RTESysAsmAtomic, TestAndLockAndUnlock)
{
    Guarded<uint32_t> lock = {kGuard32, 0, kGuard32};
    EXPECT_EQ(RTESys_AsmTestAndLock(&lock.word), 0u);
    EXPECT_EQ(lock.word, 1u);
    EXPECT_EQ(RTESys_AsmTestAndLock(&lock.word), 1u);
    EXPECT_EQ(lock.word, 1u);
    RTESys_AsmUnlock(&lock.word);
    EXPECT_EQ(lock.word, 0u);
    // Unlock does not test the word: a free one stays free.
    RTESys_AsmUnlock(&lock.word);
    EXPECT_EQ(lock.word, 0u);
    EXPECT_EQ(lock.before, kGuard32);
    EXPECT_EQ(lock.after, kGuard32);
}

TEST(RTESysAsmAtomic, TestAndLockOnForeignValueChangesNothing)
{
    for (uint32_t held : {7u, 0x80000000u, 0xFFFFFFFFu, 0x00010000u}) {
        SCOPED_TRACE(held);
        Guarded<uint32_t> lock = {kGuard32, held, kGuard32};
        EXPECT_EQ(RTESys_AsmTestAndLock(&lock.word), held);
        EXPECT_EQ(lock.word, held);
        EXPECT_EQ(lock.before, kGuard32);
        EXPECT_EQ(lock.after, kGuard32);
    }
}

template <typename T>
struct CmpxchgCase {
    const char *name;
    T target, expected, newValue;
    bool swapped;
};

const CmpxchgCase<int32_t> kCases4[] = {
    {"Hit", 5, 5, 9, true},
    {"Miss", 5, 4, 9, false},
    {"HitNegative", -1, -1, 0x7FFFFFFF, true},
    {"MissSignBitOnly", INT32_MIN, 0, 1, false},
    {"HitSameValue", 42, 42, 42, true},
    {"MissHighByte", 0x01000005, 5, 9, false},
};

const CmpxchgCase<int64_t> kCases8[] = {
    {"Hit", 5, 5, 9, true},
    {"Miss", 5, 4, 9, false},
    {"MissAboveBit31", 5 + (int64_t{1} << 32), 5, 9, false},
    {"MissExpectedAboveBit31", 5, 5 + (int64_t{1} << 32), 9, false},
    {"MissTopBitOnly", INT64_MIN, 0, 1, false},
    {"HitWide", 0x123456789ABCDEF0, 0x123456789ABCDEF0, -2, true},
    {"HitNewValueAboveBit31", 5, 5, int64_t{3} << 40, true},
};

template <typename T, typename F>
void CheckCmpxchg(const CmpxchgCase<T> &c, T guard, F cmpxchg)
{
    SCOPED_TRACE(c.name);
    Guarded<T> target = {guard, c.target, guard};
    Guarded<T> old = {guard, static_cast<T>(0x5555), guard};
    const int result = cmpxchg(&target.word, c.expected, c.newValue, &old.word);
    EXPECT_EQ(result, c.swapped ? 1 : 0);
    EXPECT_EQ(target.word, c.swapped ? c.newValue : c.target);
    EXPECT_EQ(old.word, c.target);
    EXPECT_EQ(target.before, guard);
    EXPECT_EQ(target.after, guard);
    EXPECT_EQ(old.before, guard);
    EXPECT_EQ(old.after, guard);
}

TEST(RTESysAsmAtomic, CmpxchgInt4)
{
    for (const auto &c : kCases4) {
        CheckCmpxchg<int32_t>(c, static_cast<int32_t>(kGuard32),
                              RTESys_AtomicCmpxchgWithMembarInt4);
    }
}

TEST(RTESysAsmAtomic, CmpxchgInt8)
{
    for (const auto &c : kCases8) {
        CheckCmpxchg<int64_t>(c, static_cast<int64_t>(kGuard64),
                              RTESys_AtomicCmpxchgWithMembarInt8);
    }
}

// Concurrent increments through compare-and-exchange loops lose nothing.
TEST(RTESysAsmAtomic, CmpxchgCountsUnderContention)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 5000;
    int32_t count4 = 0;
    int64_t count8 = int64_t{1} << 32;
    std::thread threads[kThreads];
    for (auto &t : threads) {
        t = std::thread([&] {
            for (int i = 0; i < kRounds; ++i) {
                int32_t seen4 = 0;
                while (!RTESys_AtomicCmpxchgWithMembarInt4(&count4, seen4, seen4 + 1, &seen4)) {}
                int64_t seen8 = 0;
                while (!RTESys_AtomicCmpxchgWithMembarInt8(&count8, seen8, seen8 + 1, &seen8)) {}
            }
        });
    }
    for (auto &t : threads) {
        t.join();
    }
    EXPECT_EQ(count4, kThreads * kRounds);
    EXPECT_EQ(count8, (int64_t{1} << 32) + kThreads * kRounds);
}

// A writer fills a block, orders it with the write barrier and raises a flag;
// the reader that sees the flag orders its reads with the read barrier and
// finds the whole block.
TEST(RTESysAsmBarrier, PublishesDataBetweenThreads)
{
    constexpr int kWords = 64;
    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        int32_t data[kWords] = {};
        int32_t flag = 0;
        std::thread writer([&] {
            for (int i = 0; i < kWords; ++i) {
                data[i] = round + i;
            }
            RTESys_WriteMemoryBarrier();
            int32_t old;
            RTESys_AtomicCmpxchgWithMembarInt4(&flag, 0, 1, &old);
        });
        int32_t seen = 0;
        while (!RTESys_AtomicCmpxchgWithMembarInt4(&flag, 1, 1, &seen)) {
            std::this_thread::yield();
        }
        RTESys_ReadMemoryBarrier();
        for (int i = 0; i < kWords; ++i) {
            ASSERT_EQ(data[i], round + i);
        }
        RTESys_MemoryBarrier();
        writer.join();
    }
}

}  // namespace
