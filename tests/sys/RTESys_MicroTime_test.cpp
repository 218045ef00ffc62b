// The microsecond timer counts from its start point on the monotonic clock;
// the wall clock in microseconds is gettimeofday's.
#include "RTESys_MicroTime.h"
#include "RTESys_PlatformCalls.h"

#include <gtest/gtest.h>

#include <sys/time.h>

#include <chrono>
#include <cstdint>
#include <thread>

namespace {

uint64_t GetTimeOfDayMicroseconds()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return static_cast<uint64_t>(tv.tv_sec) * 1000000u + static_cast<uint64_t>(tv.tv_usec);
}

TEST(RTESysMicroSecTimer, SmallAfterInitAndMonotonic)
{
    RTESys_InitMicroSecTimer();
    uint64_t last = RTESys_MicroSecTimer();
    EXPECT_LT(last, 1000000u);
    for (int i = 0; i < 1000; ++i) {
        const uint64_t now = RTESys_MicroSecTimer();
        ASSERT_GE(now, last);
        last = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(RTESys_MicroSecTimer(), last + 20000);
    EXPECT_LT(RTESys_MicroSecTimer(), 60u * 1000000u);

    // A new start point replaces the old one.
    RTESys_InitMicroSecTimer();
    EXPECT_LT(RTESys_MicroSecTimer(), last + 20000);
}

TEST(RTESysMicroSecTimer, CountsFromTheHighResolutionClock)
{
    const uint64_t before = static_cast<uint64_t>(gethrtime()) / 1000;
    RTESys_InitMicroSecTimer();
    const uint64_t elapsed = RTESys_MicroSecTimer();
    const uint64_t after = static_cast<uint64_t>(gethrtime()) / 1000;
    EXPECT_LE(elapsed, after - before);
}

TEST(RTESysMicroSecondTime, AgreesWithGetTimeOfDay)
{
    for (int i = 0; i < 100; ++i) {
        const uint64_t before = GetTimeOfDayMicroseconds();
        const uint64_t t = RTESys_MicroSecondTime();
        const uint64_t after = GetTimeOfDayMicroseconds();
        ASSERT_LE(before, t);
        ASSERT_LE(t, after);
    }
    // Microseconds since 1970: after 2020-01-01 and before 2200-01-01.
    EXPECT_GT(RTESys_MicroSecondTime(), 1577836800ull * 1000000u);
    EXPECT_LT(RTESys_MicroSecondTime(), 7258118400ull * 1000000u);
}

// One thread sets the start point again and again while another reads the
// timer; the thread sanitizer reports the two unless both are atomic.
TEST(RTESysMicroSecTimer, StartPointSetWhileAnotherThreadReads)
{
    std::thread setter([] {
        for (int i = 0; i < 1000; ++i) {
            RTESys_InitMicroSecTimer();
        }
    });
    for (int i = 0; i < 1000; ++i) {
        (void)RTESys_MicroSecTimer();
    }
    setter.join();
    EXPECT_LT(RTESys_MicroSecTimer(), 60u * 1000000u);
}

}  // namespace
