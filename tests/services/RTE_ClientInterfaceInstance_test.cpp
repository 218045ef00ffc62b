// The client's interface object: one object, its own two operations, and
// every operation it inherits from the common instance working through it.
#include "RTE_ClientInterfaceInstance.hpp"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

#include "RTEMem_Allocator.hpp"
#include "RTESys_Spinlock.h"
#include "services/RTE_ServicesTesting.h"
#include "services/ServicesChild.h"

namespace {

using servicestest::AbortMessage;
using servicestest::KilledBy;
using servicestest::RunInChild;

// Exercises the process-wide interface object through its base type. The tests reach it through
// Rte(), which calls Initialize() again at each use and so relies on that call returning the same
// object. Calls that print or end the process run in a forked child, where their output and exit
// status can be collected. The rest work in the test process itself, so the tests that change its
// message registry or message limit put the old state back before they end.
RTE_IInterface &Rte() { return *RTE_IInterface::Initialize(); }

TEST(RTEClientInterfaceInstance, OneObjectForTheProcess)
{
    RTE_IInterface *first = RTE_IInterface::Initialize();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(RTE_IInterface::Initialize(), first);
    EXPECT_EQ(RTE_IInterface::it, first);
    // The cast through the base pointer shows that the client's own class was created, not just
    // some other implementation of the interface.
    EXPECT_NE(dynamic_cast<RTE_ClientInterfaceInstance *>(first), nullptr);
}

TEST(RTEClientInterfaceInstance, GetProcAddressIsNullAndLeavesErrText)
{
    char errText[16];
    // The fill makes a write to errText visible, a lone terminator included. The buffer holds no
    // zero byte, so it is compared character by character and not as a string.
    std::memset(errText, '#', sizeof errText);
    for (const char *symbol : {"main", "RTE_Crash", "", "no such symbol"}) {
        SCOPED_TRACE(symbol);
        EXPECT_EQ(Rte().GetProcAddress(nullptr, symbol, errText, sizeof errText), nullptr);
        EXPECT_EQ(
            Rte().GetProcAddress(reinterpret_cast<void *>(1), symbol, errText, sizeof errText),
            nullptr);
    }
    for (char c : errText) {
        EXPECT_EQ(c, '#');
    }
}

TEST(RTEClientInterfaceInstance, DiagMessagePrintsWithSelector7)
{
    const auto r = RunInChild([](int) {
        Rte().DiagMessage(KORVAErr_MessageList("RTE", "f", 1, KORVAErr_MessageList::Warning, 5,
                                               "look at %s", 1, "this"));
    });
    EXPECT_EQ(r.err, "DIAG RTE 5 WNG look at this\n");
    // The child's call recorded its selector in the child's copy of memory, so the parent has to
    // make a call of its own. An empty list records the selector without printing a line.
    Rte().DiagMessage(KORVAErr_MessageList());
    EXPECT_EQ(RTE_MessageTestingLastSelector(), 7);
}

TEST(RTEClientInterfaceInstance, ForcedCrashPrintsAndAborts)
{
    const auto r = RunInChild(
        [](int) {
            Rte().ForcedCrash(
                KORVAErr_MessageList("RTE", "f", 1, KORVAErr_MessageList::Error, 9, "bye", 0));
        },
        true);
    // Both descriptors share one pipe here, which keeps the crash line and the abort text in the
    // order they were written.
    EXPECT_TRUE(KilledBy(r.status, SIGFPE)) << "status " << r.status;
    const std::string expected = "CRASH RTE 9 ERR bye\n" + AbortMessage();
    // Only the beginning is compared, because other text may follow on the merged pipe. If the
    // output is shorter than expected, substr returns what there is and the comparison fails.
    EXPECT_EQ(r.out.substr(0, expected.size()), expected) << r.out;
}

TEST(RTECommonInterfaceInstance, AllocatorsProcessAndLockLoopCount)
{
    EXPECT_EQ(&Rte().Allocator(), &RTEMem_Allocator::Instance());
    EXPECT_EQ(&Rte().MsgListAllocator(), &RTEMem_Allocator::Instance());
    void *block = Rte().Allocator().Allocate(48);
    ASSERT_NE(block, nullptr);
    Rte().Allocator().Deallocate(block);
    EXPECT_EQ(Rte().ProcessID(), static_cast<unsigned int>(getpid()));
    EXPECT_EQ(static_cast<int32_t>(Rte().GetLockLoopCount()), RTESys_GetLockLoopCount());
    // These calls give no result to check. The test asks only that they return, also for a null
    // task and a zero argument.
    Rte().SetTaskStateToYieldOnSpinlock(nullptr, true);
    Rte().GiveUpTimeSlice();
    Rte().TaskYield(0, false);
}

TEST(RTECommonInterfaceInstance, MessageRegistryAndLimit)
{
    // Counts are compared with this starting value, so entries that already exist in the registry
    // do not matter.
    const unsigned int before = RTE_RegistryTestingCount();
    KORVAErr_MessageList list;
    const Msg_RegistrySlot *slot = Rte().MsgListRegister(list);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(RTE_RegistryTestingCount(), before + 1);
    Rte().MsgListDeregister(slot);
    // Deregistering also clears the caller's pointer, so the repeated call below passes null and
    // not a slot already given back.
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(RTE_RegistryTestingCount(), before);
    Rte().MsgListDeregister(slot);  // a null slot is ignored

    // A full registry says so with a null slot.
    std::vector<const Msg_RegistrySlot *> slots;
    for (const Msg_RegistrySlot *s; (s = Rte().MsgListRegister(list)) != nullptr;) {
        slots.push_back(s);
        // Bounds the loop in case the registry never reports that it is full.
        ASSERT_LE(slots.size(), 1000u);
    }
    EXPECT_GT(slots.size(), 0u);
    // The loop variable is a reference to the stored pointer because MsgListDeregister sets its
    // argument to null.
    for (const Msg_RegistrySlot *&s : slots) {
        Rte().MsgListDeregister(s);
    }
    EXPECT_EQ(RTE_RegistryTestingCount(), before);

    const unsigned int limit = Rte().GetMessageLimit();
    // SetMessageLimit returns the limit it replaces: this call yields the old one, and the last
    // call yields 7 while restoring the old one.
    EXPECT_EQ(Rte().SetMessageLimit(7), limit);
    EXPECT_EQ(Rte().GetMessageLimit(), 7u);
    EXPECT_EQ(Rte().SetMessageLimit(limit), 7u);
}

// "YYYY-MM-DD HH:MM:SS" of `t`.
std::string Stamp(const std::tm &t)
{
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &t);
    return text;
}

std::time_t WallSeconds()
{
    // time() may read a coarser clock than gettimeofday and still show the previous second just
    // after a boundary.
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return tv.tv_sec;
}

TEST(RTECommonInterfaceInstance, TimeStampsAndLocalDateTime)
{
    // Retried when a second boundary falls between the two readings.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t before = WallSeconds();
        // The stamp has 19 characters, so 20 bytes hold it with its terminator.
        char local[20], gmt[20];
        EXPECT_EQ(Rte().FillProtocolTimeStamp(local), local);
        EXPECT_EQ(Rte().FillProtocolGMTTimeStamp(gmt), gmt);
        RTE_ISystem::DateTime now{};
        Rte().GetLocalDateTime(now);
        // An unchanged second means that all three readings fell within `before`, so the expected
        // values can be computed from it. Otherwise this attempt's readings are dropped.
        if (WallSeconds() != before) {
            continue;
        }
        std::tm l{}, g{};
        localtime_r(&before, &l);
        gmtime_r(&before, &g);
        EXPECT_EQ(std::string(local), Stamp(l));
        EXPECT_EQ(std::string(gmt), Stamp(g));
        // std::tm counts years from 1900 and months from 0: tm_year 100 with tm_mon 0 must appear
        // as Year 2000, Month 1.
        EXPECT_EQ(now.Year, l.tm_year + 1900);
        EXPECT_EQ(now.Month, l.tm_mon + 1);
        EXPECT_EQ(now.Day, l.tm_mday);
        EXPECT_EQ(now.DayOfWeek, l.tm_wday);
        EXPECT_EQ(now.Hour, l.tm_hour);
        EXPECT_EQ(now.Minute, l.tm_min);
        EXPECT_EQ(now.Second, l.tm_sec);
        EXPECT_LT(now.Milliseconds, 1000);
        return;
    }
    ADD_FAILURE() << "clock kept crossing second boundaries";
}

TEST(RTECommonInterfaceInstance, MemProtect)
{
    // Protection applies to whole pages, so the area is exactly one page, and mmap returns it
    // page-aligned.
    const long page = sysconf(_SC_PAGESIZE);
    void *area = mmap(nullptr, static_cast<std::size_t>(page), PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(area, MAP_FAILED);
    EXPECT_EQ(Rte().MemProtect(area, static_cast<unsigned long>(page), 2), 0u);
    // The child inherits the protected mapping, so the fault ends the child and not the test
    // program. The volatile access keeps the compiler from dropping a store whose value is not
    // read.
    const auto r = RunInChild([area](int) { *static_cast<volatile char *>(area) = 1; });
    EXPECT_TRUE(WIFSIGNALED(r.status)) << "writing a read-only page must fault";
    EXPECT_EQ(Rte().MemProtect(area, static_cast<unsigned long>(page), 0), 0u);
    *static_cast<volatile char *>(area) = 1;
    // One byte past the page start is not page-aligned. The system's error number comes back as
    // the result itself, where success gives 0.
    EXPECT_EQ(Rte().MemProtect(static_cast<char *>(area) + 1, 1, 2),
              static_cast<unsigned long>(EINVAL));
    munmap(area, static_cast<std::size_t>(page));
}

TEST(RTECommonInterfaceInstance, AtomicReadWriteModify)
{
    // This value needs the full width of the type, so a read that cut it to 32 bits would show.
    unsigned long u = ULONG_MAX - 1;
    EXPECT_EQ(Rte().AtomicRead(u), ULONG_MAX - 1);
    long l = 5;
    Rte().AtomicWrite(l, LONG_MIN);
    EXPECT_EQ(l, LONG_MIN);

    int i = 10;
    // The result is the value after the addition, 10 + -15 = -5, and not the value before it.
    EXPECT_EQ(Rte().AtomicModify(i, -15), -5);
    EXPECT_EQ(i, -5);
    int imax = INT_MAX;
    EXPECT_EQ(Rte().AtomicModify(imax, 1), INT_MIN);  // wraps
    unsigned int ui = 0;
    // A negative delta on an unsigned value wraps: 0 - 1 gives UINT_MAX, and 1 - 2 below gives
    // ULONG_MAX.
    EXPECT_EQ(Rte().AtomicModify(ui, -1), UINT_MAX);
    long big = 1L << 40;
    EXPECT_EQ(Rte().AtomicModify(big, 1L << 40), 1L << 41);
    unsigned long ul = 1;
    EXPECT_EQ(Rte().AtomicModify(ul, -2L), ULONG_MAX);
}

TEST(RTECommonInterfaceInstance, AtomicModifyFromSeveralThreads)
{
    int i = 0;
    unsigned int ui = 0;
    long l = 0;
    unsigned long ul = 0;
    const int kThreads = 4, kRounds = 2000;
    RTE_IInterface &rte = Rte();  // the first call completes before other threads call
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The threads use the counters by reference, so they must all be joined before this
        // function returns. The joins also make the plain reads that follow them well defined.
        threads.emplace_back([&] {
            for (int n = 0; n < kRounds; ++n) {
                rte.AtomicModify(i, 1);
                rte.AtomicModify(ui, 2);
                rte.AtomicModify(l, 3L);
                rte.AtomicModify(ul, 4L);
            }
        });
    }
    for (std::thread &t : threads) {
        t.join();
    }
    // 4 threads of 2000 rounds make 8000 additions per counter, so the totals are 8000, 16000,
    // 24000 and 32000. A lost update would leave a total too low.
    EXPECT_EQ(i, kThreads * kRounds);
    EXPECT_EQ(ui, 2u * kThreads * kRounds);
    EXPECT_EQ(l, 3L * kThreads * kRounds);
    EXPECT_EQ(ul, 4UL * kThreads * kRounds);
}

// Both outcomes of compare-and-exchange for one kind of value.
template <typename V>
void CheckCompareAndExchange(V initial, V other, V replacement)
{
    // Needs initial to differ from both other and replacement. `old` starts as other, and is set
    // back to it before the second call, so both the failing and the successful exchange must
    // store the value they found. With -1, 0, INT_MIN: comparing with 0 fails and old becomes -1;
    // comparing with -1 succeeds, value becomes INT_MIN and old is -1 again.
    V value = initial, old = other;
    EXPECT_FALSE(Rte().AtomicCompareAndExchange(value, other, replacement, old));
    EXPECT_EQ(value, initial);
    EXPECT_EQ(old, initial);
    old = other;
    EXPECT_TRUE(Rte().AtomicCompareAndExchange(value, initial, replacement, old));
    EXPECT_EQ(value, replacement);
    EXPECT_EQ(old, initial);
}

TEST(RTECommonInterfaceInstance, AtomicCompareAndExchangeEveryKind)
{
    CheckCompareAndExchange<int>(-1, 0, INT_MIN);
    CheckCompareAndExchange<unsigned int>(UINT_MAX, 0x7fffffffu, 1u);
    CheckCompareAndExchange<long>(1L << 40, 0, -1L);
    // Equal in the low 32 bits, different above: the comparison is over all 64.
    CheckCompareAndExchange<unsigned long>(0x100000001UL, 1UL, ULONG_MAX);

    int a = 0, b = 0;
    void *p = &a, *old = nullptr;
    // For pointers the target and the old value are passed by address. The casts give the int
    // addresses and nullptr the same pointer type as the target.
    EXPECT_FALSE(Rte().AtomicCompareAndExchange(&p, static_cast<void *>(&b),
                                                static_cast<void *>(nullptr), &old));
    EXPECT_EQ(p, &a);
    EXPECT_EQ(old, &a);
    EXPECT_TRUE(
        Rte().AtomicCompareAndExchange(&p, static_cast<void *>(&a), static_cast<void *>(&b), &old));
    EXPECT_EQ(p, &b);
    EXPECT_EQ(old, &a);

    const void *cp = &a, *cold = nullptr;
    EXPECT_TRUE(Rte().AtomicCompareAndExchange(&cp, static_cast<const void *>(&a),
                                               static_cast<const void *>(&b), &cold));
    EXPECT_EQ(cp, &b);
    EXPECT_EQ(cold, &a);
    // cp now holds &b, so comparing with &a fails, and cold changes from &a to the value found.
    EXPECT_FALSE(Rte().AtomicCompareAndExchange(&cp, static_cast<const void *>(&a),
                                                static_cast<const void *>(nullptr), &cold));
    EXPECT_EQ(cold, &b);

    // Barriers have no result that one thread could check, so the calls only have to return.
    Rte().ReadMemoryBarrier();
    Rte().WriteMemoryBarrier();
    Rte().MemoryBarrier();
}

}  // namespace
