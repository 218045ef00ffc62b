// Processor-time and stack checkpoints: the tick arithmetic, processor time
// used between checkpoints, and the stack depth through a deep frame.
#include "ven69-a.h"

#include <gtest/gtest.h>

#include <time.h>

#include <cstdint>
#include <thread>

namespace {

struct TickCase {
    const char *name;
    long long ticks;
    long ticksPerSecond;
    int32_t milliseconds;
};

const TickCase kTicks[] = {
    {"Rate100", 7, 100, 70},
    {"Rate60LosesRemainder", 7, 60, 112},
    {"Rate1000", 5, 1000, 5},
    {"RateAbove1000CountsNothing", 123456, 1024, 0},
    {"RateOne", 3, 1, 3000},
    {"NoTicks", 0, 100, 0},
    {"WrapsAt32Bits", 214748365, 100, INT32_MIN + 2},
    {"RateZero", 7, 0, 0},
    {"RateNegative", 7, -1, 0},
};

TEST(Ven69a, TicksToMilliseconds)
{
    for (const TickCase &c : kTicks) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ven69_TicksToMilliseconds(c.ticks, c.ticksPerSecond), c.milliseconds);
    }
}

double ProcessCpuSeconds()
{
    struct timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

TEST(Ven69a, ProcessorTimeSinceCheckpoint)
{
    vcinit();
    int32_t ms = -1;
    vccheck(nullptr, &ms);
    EXPECT_GE(ms, 0);
    EXPECT_LE(ms, 50);

    vcinit();
    const double start = ProcessCpuSeconds();
    volatile unsigned long spin = 0;
    while (ProcessCpuSeconds() - start < 0.15) {
        spin = spin + 1;
    }
    const double used = ProcessCpuSeconds() - start;
    vccheck(&ms, &ms);
    // Tick granularity and the rounding of the ticks themselves.
    EXPECT_GE(ms, 100);
    EXPECT_LE(ms, static_cast<int32_t>(used * 1000) + 50);
}

// The array's address goes to an empty assembler statement that may read and
// write all of it, so the optimiser keeps the whole 64 KiB in the frame.
__attribute__((noinline)) int32_t CheckBeneathLargeFrame()
{
    char big[65536];
    big[0] = 1;
    asm volatile("" : : "r"(big) : "memory");
    int32_t depth = -1;
    vscheck(&depth);
    asm volatile("" : : "r"(big) : "memory");
    return depth + big[0] - 1;
}

TEST(Ven69a, StackDepth)
{
    vsinit();
    int32_t depth = -1;
    vscheck(&depth);
    EXPECT_GE(depth, 0);
    EXPECT_LT(depth, 1024);
    const int32_t deep = CheckBeneathLargeFrame();
    EXPECT_GE(deep, depth + 65536);
    EXPECT_LT(deep, depth + 65536 + 65536);
}

TEST(Ven69a, DoNothingRoutines)
{
    vioinit();
    vsfill();
    vsscan();
    int32_t depth = -1;
    vsinit();
    vscheck(&depth);
    EXPECT_LT(depth, 1024);
}

// One thread sets both checkpoints again and again while another checks
// against them; the thread sanitizer reports the two unless both are atomic.
TEST(Ven69a, CheckpointsSetWhileAnotherThreadChecks)
{
    std::thread setter([] {
        for (int i = 0; i < 1000; ++i) {
            vcinit();
            vsinit();
        }
    });
    for (int i = 0; i < 1000; ++i) {
        int32_t ms = -1, bytes = -1;
        vccheck(nullptr, &ms);
        vscheck(&bytes);
    }
    setter.join();
    vcinit();
    int32_t ms = -1;
    vccheck(nullptr, &ms);
    EXPECT_GE(ms, 0);
}

}  // namespace
