/*
 * Stand-in for the runtime's process-wide raw allocator: the C heap
 * underneath, with a count of the blocks still out and a switch for tests
 * that makes allocations fail. It leaves out the runtime's other allocator
 * operations (statistics, tracing of leaks).
 */
#include "RTEMem_Allocator.hpp"

#include <atomic>
#include <cstdlib>

#include "runtime/RTEMem_Testing.h"

namespace {

std::atomic<long> g_blocksOut{0};
std::atomic<long> g_failAfter{-1};

/* True when the next allocation is to fail, as set by the test switch. */
bool ShouldFail()
{
    long left = g_failAfter.load(std::memory_order_relaxed);
    while (left >= 0) {
        if (g_failAfter.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
            return left == 0;
        }
    }
    return false;
}

class HeapAllocator final : public KORVAMem_IRawAllocator {
public:
    void *Allocate(std::size_t byteCount) override
    {
        if (ShouldFail()) {
            return nullptr;
        }
        /* malloc aligns for any object; a zero count still yields a block. */
        void *block = std::malloc(byteCount != 0 ? byteCount : 1);
        if (block != nullptr) {
            g_blocksOut.fetch_add(1, std::memory_order_relaxed);
        }
        return block;
    }

    void Deallocate(void *block) override
    {
        if (block != nullptr) {
            g_blocksOut.fetch_sub(1, std::memory_order_relaxed);
            std::free(block);
        }
    }
};

}  // namespace

KORVAMem_IRawAllocator &RTEMem_Allocator::Instance()
{
    /* Built on first use and never destroyed, so it serves static destructors too. */
    static HeapAllocator *const instance = new HeapAllocator;
    return *instance;
}

long RTEMem_TestingBlocksOut(void) { return g_blocksOut.load(std::memory_order_relaxed); }

void RTEMem_TestingFailAfter(long count) { g_failAfter.store(count, std::memory_order_relaxed); }
