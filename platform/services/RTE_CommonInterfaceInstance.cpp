/*
 * Stand-in for the runtime's common interface object: the operations every
 * kind of program shares, built on the library's own primitives (spinlock,
 * compare-and-exchange, barriers, memory protection, spin count) and on the
 * process-wide raw allocator. A client has no tasks, so the task operations
 * reduce to yielding the processor. It leaves out the kernel's task
 * scheduler and the runtime's message registry dumps.
 */
#include "RTE_CommonInterfaceInstance.hpp"

#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "RTEMem_Allocator.hpp"
#include "RTESys_AsmAtomic.h"
#include "RTESys_AsmBarrier.h"
#include "RTESys_MemProtect.h"
#include "RTESys_PlatformCalls.h"
#include "RTESys_Spinlock.h"
#include "RTE_NonKernelCrash.hpp"
#include "services/RTE_ServicesTesting.h"

// Implements the interface's operations on process-wide statics and the library's primitives. The
// registry is a fixed table of pointers to message lists under one spinlock: registering hands out
// the address of a table slot as the handle, and deregistering frees that slot and clears the
// caller's handle. Atomic additions loop over the same compare-and-exchange wrappers that the
// public overloads use, one for 4-byte and one for 8-byte values. The two time stamp operations
// share one clock reading and one formatter and differ only in the time zone.
struct Msg_RegistrySlot {
    const KORVAErr_MessageList *m_List; /* null while the slot is free */
};

namespace {

// The table does not grow: while 64 lists are registered, a further registration gets a null
// handle.
const unsigned int kRegistrySlots = 64;

/* Process-wide state of the one interface object; plain statics, so the
 * object itself carries nothing but its table of operations. */
Msg_RegistrySlot g_registry[kRegistrySlots];
// Guards g_registry and g_registryCount together, so that the count matches the number of slots in
// use whenever the lock is free.
uint32_t g_registryLock = 0;
unsigned int g_registryCount = 0;
// Not covered by the registry lock; it is read and replaced with atomic operations instead.
unsigned int g_messageLimit = 100;

// The wrappers below take untyped pointers and pick the operand size by their name alone, so these
// sizes must hold or an exchange would touch too few or too many bytes.
static_assert(sizeof(int) == sizeof(int32_t), "int is the 4-byte kind");
static_assert(sizeof(long) == sizeof(int64_t), "long is the 8-byte kind");
static_assert(sizeof(void *) == sizeof(int64_t), "pointers are the 8-byte kind");

/* The value's bytes as the integer type of the primitives; the object is
 * an int or long of the same size and alignment. */
template <typename To, typename From>
To *AsPrimitive(From *value)
{
    // The cast itself checks nothing, so a pair of types that differ in size or alignment is
    // stopped here at compile time.
    static_assert(sizeof(To) == sizeof(From) && alignof(To) == alignof(From), "same kind");
    return reinterpret_cast<To *>(value);
}

/* Compare-and-exchange through the library's primitive of the size. */
bool Cas4(void *value, int32_t expected, int32_t newValue, int32_t *oldValue)
{
    // Add4 relies on the value found in memory being stored in oldValue when the exchange fails.
    return RTESys_AtomicCmpxchgWithMembarInt4(static_cast<int32_t *>(value), expected, newValue,
                                              oldValue) != 0;
}

bool Cas8(void *value, int64_t expected, int64_t newValue, int64_t *oldValue)
{
    return RTESys_AtomicCmpxchgWithMembarInt8(static_cast<int64_t *>(value), expected, newValue,
                                              oldValue) != 0;
}

/* Adds delta with a compare-and-exchange loop and returns the new value;
 * the sum wraps like unsigned arithmetic. */
int32_t Add4(void *value, int32_t delta)
{
    // A relaxed read is enough, since a stale value only makes the exchange fail and the loop go
    // round again.
    int32_t seen = __atomic_load_n(static_cast<int32_t *>(value), __ATOMIC_RELAXED);
    for (;;) {
        // The sum is formed unsigned because signed overflow is undefined: 2147483647 plus 1 comes
        // out as -2147483648.
        const int32_t sum = static_cast<int32_t>(static_cast<uint32_t>(seen) +
                                                 static_cast<uint32_t>(delta));
        // A failed exchange refreshes `seen`, so the next round adds to the current value. With
        // delta 3, if 5 was read but another thread has since stored 7, the first try fails and
        // the second stores 10.
        if (Cas4(value, seen, sum, &seen)) {
            return sum;
        }
    }
}

int64_t Add8(void *value, int64_t delta)
{
    // Same loop as Add4 on 8 bytes; it too returns the value after the addition, not the one
    // before.
    int64_t seen = __atomic_load_n(static_cast<int64_t *>(value), __ATOMIC_RELAXED);
    for (;;) {
        const int64_t sum = static_cast<int64_t>(static_cast<uint64_t>(seen) +
                                                 static_cast<uint64_t>(delta));
        if (Cas8(value, seen, sum, &seen)) {
            return sum;
        }
    }
}

/* Seconds of the wall clock, from the same clock as GetLocalDateTime (the
 * coarse clock behind time() can lag it by a tick). */
std::time_t NowSeconds()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    return tv.tv_sec;
}

/* "YYYY-MM-DD HH:MM:SS" of the broken-down time; every field keeps its width. */
char *FormatTimeStamp(char (&timeStamp)[20], const std::tm &t)
{
    // The remainder caps the number of digits, so the text has exactly 19 characters and fills the
    // 20-byte array with its terminator. A year of 10000 would print as 0000. The conversion to
    // unsigned comes first, so no minus sign can appear.
    const auto field = [](int value, unsigned int limit) {
        return static_cast<unsigned int>(value) % limit;
    };
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as "2024-01".
    std::snprintf(timeStamp, sizeof timeStamp, "%04u-%02u-%02u %02u:%02u:%02u",
                  field(t.tm_year + 1900, 10000), field(t.tm_mon + 1, 100), field(t.tm_mday, 100),
                  field(t.tm_hour, 100), field(t.tm_min, 100), field(t.tm_sec, 100));
    return timeStamp;
}

}  // namespace

// Stores the address of the list, not a copy, so the list must stay alive and in place until it is
// deregistered. Returns null when no slot is free. A list registered twice takes two slots.
const Msg_RegistrySlot *
RTE_CommonInterfaceInstance::MsgListRegister(const KORVAErr_MessageList &messages)
{
    const Msg_RegistrySlot *slot = nullptr;
    // Finding a free slot and claiming it must be one step under the lock, or two threads could
    // take the same slot.
    RTESys_Lock(&g_registryLock);
    for (Msg_RegistrySlot &candidate : g_registry) {
        if (candidate.m_List == nullptr) {
            candidate.m_List = &messages;
            ++g_registryCount;
            slot = &candidate;
            break;
        }
    }
    RTESys_AsmUnlock(&g_registryLock);
    return slot;
}

// Takes the handle by reference and leaves it null, so a second call with the same variable does
// nothing. A null handle from a failed registration is accepted as well.
void RTE_CommonInterfaceInstance::MsgListDeregister(const Msg_RegistrySlot *&slot)
{
    if (slot == nullptr) {
        return;
    }
    RTESys_Lock(&g_registryLock);
    for (Msg_RegistrySlot &candidate : g_registry) {
        // The handle is only compared with the addresses in the table and never written through,
        // so a pointer from elsewhere changes nothing. The test for a list in the slot keeps the
        // count from dropping for a slot that is already free.
        if (&candidate == slot && candidate.m_List != nullptr) {
            candidate.m_List = nullptr;
            --g_registryCount;
        }
    }
    RTESys_AsmUnlock(&g_registryLock);
    slot = nullptr;
}

KORVAMem_IRawAllocator &RTE_CommonInterfaceInstance::MsgListAllocator()
{
    return RTEMem_Allocator::Instance();
}

unsigned int RTE_CommonInterfaceInstance::GetMessageLimit()
{
    // Relaxed order is enough because the limit is a number on its own and no other data is
    // published with it.
    return __atomic_load_n(&g_messageLimit, __ATOMIC_RELAXED);
}

unsigned int RTE_CommonInterfaceInstance::SetMessageLimit(unsigned int limit)
{
    // Returns the previous limit in the same atomic step, so a caller can put it back later.
    return __atomic_exchange_n(&g_messageLimit, limit, __ATOMIC_RELAXED);
}

KORVAMem_IRawAllocator &RTE_CommonInterfaceInstance::Allocator()
{
    return RTEMem_Allocator::Instance();
}

unsigned int RTE_CommonInterfaceInstance::ProcessID()
{
    return static_cast<unsigned int>(getpid());
}

unsigned int RTE_CommonInterfaceInstance::GetLockLoopCount()
{
    const int32_t count = RTESys_GetLockLoopCount();
    // A negative count must not reach the cast, which would turn -1 into 4294967295; it is
    // reported as 0.
    return count > 0 ? static_cast<unsigned int>(count) : 0;
}

void RTE_CommonInterfaceInstance::SetTaskStateToYieldOnSpinlock(const RTESync_Spinlock *, bool)
{
    /* A client's threads are not tasks of a scheduler: there is no state to mark. */
}

char *RTE_CommonInterfaceInstance::FillProtocolTimeStamp(char (&timeStamp)[20])
{
    const std::time_t now = NowSeconds();
    std::tm local{};
    // The reentrant form fills the caller's own structure, so threads that format times at once do
    // not share a buffer.
    localtime_r(&now, &local);
    return FormatTimeStamp(timeStamp, local);
}

char *RTE_CommonInterfaceInstance::FillProtocolGMTTimeStamp(char (&timeStamp)[20])
{
    const std::time_t now = NowSeconds();
    std::tm utc{};
    // UTC instead of local time; the layout is the same as in FillProtocolTimeStamp and carries no
    // zone mark.
    gmtime_r(&now, &utc);
    return FormatTimeStamp(timeStamp, utc);
}

void RTE_CommonInterfaceInstance::GetLocalDateTime(RTE_ISystem::DateTime &now)
{
    struct timeval tv;
    // One clock reading serves both the seconds and the milliseconds. Two readings could fall on
    // either side of a second boundary and make the time jump by almost a second.
    gettimeofday(&tv, nullptr);
    const std::time_t seconds = tv.tv_sec;
    std::tm local{};
    localtime_r(&seconds, &local);
    now.Year = static_cast<unsigned short>(local.tm_year + 1900);
    now.Month = static_cast<unsigned short>(local.tm_mon + 1);
    // Days of the week count from 0 for Sunday.
    now.DayOfWeek = static_cast<unsigned short>(local.tm_wday);
    now.Day = static_cast<unsigned short>(local.tm_mday);
    now.Hour = static_cast<unsigned short>(local.tm_hour);
    now.Minute = static_cast<unsigned short>(local.tm_min);
    now.Second = static_cast<unsigned short>(local.tm_sec);
    // Cuts off rather than rounds: 999999 microseconds give 999, so the field never reaches 1000.
    now.Milliseconds = static_cast<unsigned short>(tv.tv_usec / 1000);
}

unsigned long RTE_CommonInterfaceInstance::MemProtect(void *address, unsigned long length, int type)
{
    return static_cast<unsigned long>(RTESys_MemProtect(address, length, type));
}

void RTE_CommonInterfaceInstance::GiveUpTimeSlice() { yield(); }

// Both arguments are ignored, which makes this the same as GiveUpTimeSlice.
void RTE_CommonInterfaceInstance::TaskYield(int, bool) { yield(); }

unsigned long RTE_CommonInterfaceInstance::AtomicRead(unsigned long &value)
{
    return __atomic_load_n(&value, __ATOMIC_SEQ_CST);
}

void RTE_CommonInterfaceInstance::AtomicWrite(long &value, const long newValue)
{
    __atomic_store_n(&value, newValue, __ATOMIC_SEQ_CST);
}

int RTE_CommonInterfaceInstance::AtomicModify(int &value, const int delta)
{
    return Add4(&value, delta);
}

unsigned int RTE_CommonInterfaceInstance::AtomicModify(unsigned int &value, const int delta)
{
    // The delta is signed although the value is not: 10 with delta -3 gives 7, and 0 with delta -1
    // wraps to 4294967295.
    return static_cast<unsigned int>(Add4(&value, delta));
}

long RTE_CommonInterfaceInstance::AtomicModify(long &value, const long delta)
{
    return Add8(&value, delta);
}

unsigned long RTE_CommonInterfaceInstance::AtomicModify(unsigned long &value, const long delta)
{
    return static_cast<unsigned long>(Add8(&value, delta));
}

bool RTE_CommonInterfaceInstance::AtomicCompareAndExchange(int &value, const int expected,
                                                           const int newValue, int &oldValue)
{
    return Cas4(&value, expected, newValue, AsPrimitive<int32_t>(&oldValue));
}

bool RTE_CommonInterfaceInstance::AtomicCompareAndExchange(unsigned int &value,
                                                           const unsigned int expected,
                                                           const unsigned int newValue,
                                                           unsigned int &oldValue)
{
    // The casts keep the bit pattern, so the comparison for equality is unaffected: 4294967295 is
    // compared as -1 on both sides.
    return Cas4(&value, static_cast<int32_t>(expected), static_cast<int32_t>(newValue),
                AsPrimitive<int32_t>(&oldValue));
}

bool RTE_CommonInterfaceInstance::AtomicCompareAndExchange(long &value, const long expected,
                                                           const long newValue, long &oldValue)
{
    return Cas8(&value, expected, newValue, AsPrimitive<int64_t>(&oldValue));
}

bool RTE_CommonInterfaceInstance::AtomicCompareAndExchange(unsigned long &value,
                                                           const unsigned long expected,
                                                           const unsigned long newValue,
                                                           unsigned long &oldValue)
{
    return Cas8(&value, static_cast<int64_t>(expected), static_cast<int64_t>(newValue),
                AsPrimitive<int64_t>(&oldValue));
}

bool RTE_CommonInterfaceInstance::AtomicCompareAndExchange(void **value, void *const expected,
                                                           void *const newValue, void **oldValue)
{
    // Pointers are exchanged as 8-byte integers, which the size check on void * near the top makes
    // possible.
    return Cas8(value, reinterpret_cast<intptr_t>(expected), reinterpret_cast<intptr_t>(newValue),
                AsPrimitive<int64_t>(oldValue));
}

bool RTE_CommonInterfaceInstance::AtomicCompareAndExchange(const void **value,
                                                           const void *const expected,
                                                           const void *const newValue,
                                                           const void **oldValue)
{
    // The const applies to what the pointers point at; the pointer variable behind `value` is
    // itself written.
    return Cas8(value, reinterpret_cast<intptr_t>(expected), reinterpret_cast<intptr_t>(newValue),
                AsPrimitive<int64_t>(oldValue));
}

void RTE_CommonInterfaceInstance::ReadMemoryBarrier() { RTESys_ReadMemoryBarrier(); }

void RTE_CommonInterfaceInstance::WriteMemoryBarrier() { RTESys_WriteMemoryBarrier(); }

void RTE_CommonInterfaceInstance::MemoryBarrier() { RTESys_MemoryBarrier(); }

void RTE_CommonInterfaceInstance::ForcedCrash(const KORVAErr_MessageList &messages)
{
    RTE_Crash(messages);
}

unsigned int RTE_RegistryTestingCount(void)
{
    // Takes the lock so that the count is not read in the middle of a registration.
    RTESys_Lock(&g_registryLock);
    const unsigned int count = g_registryCount;
    RTESys_AsmUnlock(&g_registryLock);
    return count;
}
