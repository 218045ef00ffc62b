/*
 * ven69-a -- processor-time and stack checkpoints. Processor time is that of
 * the whole process (user plus system, children not counted) in
 * milliseconds; the stack depth is the distance between two frame addresses,
 * whichever way the stack grows. The results are 32 bits wide and wrap.
 */
#include "ven69-a.h"

#include <cstdint>

#include <sys/times.h>
#include <unistd.h>

#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(ven69_a, "ven69-a", "ven69-a.cpp")

namespace {

/* A process-wide checkpoint, set by any thread for all while others check
 * against it. Its value is read and written with relaxed atomic accesses,
 * plain aligned loads and stores of the value's width on the supported
 * processors, so that a reader sees either the old or the new checkpoint.
 * The constexpr constructor keeps it initialised as a constant. */
template <typename T>
class Checkpoint {
public:
    constexpr explicit Checkpoint(T initial) : m_Value(initial) {}

    Checkpoint &operator=(T value)
    {
        __atomic_store_n(&m_Value, value, __ATOMIC_RELAXED);
        return *this;
    }

    operator T() const { return __atomic_load_n(&m_Value, __ATOMIC_RELAXED); }

private:
    T m_Value;
};

Checkpoint<int32_t> cputim_begin(0);
Checkpoint<const void *> stack_begin(nullptr);
static_assert(sizeof cputim_begin == sizeof(int32_t) && sizeof stack_begin == sizeof(void *),
              "a checkpoint is the plain variable's size");

int32_t ProcessMilliseconds()
{
    struct tms usage;
    times(&usage);
    const long long ticks = static_cast<long long>(usage.tms_utime) + usage.tms_stime;
    return ven69_TicksToMilliseconds(ticks, sysconf(_SC_CLK_TCK));
}

/* Subtraction modulo 2^32, so that a wrapped count still gives the time between. */
int32_t Minus32(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

int32_t ven69_TicksToMilliseconds(long long ticks, long ticksPerSecond)
{
    const long long perTick = ticksPerSecond > 0 ? 1000 / ticksPerSecond : 0;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(ticks) *
                                                      static_cast<unsigned long long>(perTick)));
}

void vcinit(void) { cputim_begin = ProcessMilliseconds(); }

void vccheck(const void *, int32_t *milliseconds)
{
    *milliseconds = Minus32(ProcessMilliseconds(), cputim_begin);
}

/* The frame address is a location in the function's own frame that a
 * sanitizer's relocated locals do not move. Both functions are never inlined,
 * not even by link-time optimisation: inlined, they would measure the frame
 * of their caller instead of one below it. */
__attribute__((noinline)) void vsinit(void) { stack_begin = __builtin_frame_address(0); }

__attribute__((noinline)) void vscheck(int32_t *bytes)
{
    const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    const uintptr_t begin = reinterpret_cast<uintptr_t>(static_cast<const void *>(stack_begin));
    const uintptr_t depth = here > begin ? here - begin : begin - here;
    *bytes = static_cast<int32_t>(static_cast<uint32_t>(depth));
}

void vioinit(void) {}

void vsfill(void) {}

void vsscan(void) {}
