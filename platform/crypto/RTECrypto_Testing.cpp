/* Test seams of the digest and generator stand-ins: a switch that makes a
 * constructor throw. Unused, it changes nothing. */
#include "crypto/RTECrypto_Testing.h"

#include <atomic>
#include <stdexcept>

#include "crypto/RTECrypto_TestingInternal.hpp"

namespace {

std::atomic<long> g_throwAfter{-1};

}  // namespace

void RTECrypto_TestingThrowInConstructor(long count)
{
    g_throwAfter.store(count, std::memory_order_relaxed);
}

void RTECrypto_TestingConstructorHook()
{
    long left = g_throwAfter.load(std::memory_order_relaxed);
    while (left >= 0) {
        if (g_throwAfter.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
            if (left == 0) {
                throw std::runtime_error("constructor failure for a test");
            }
            return;
        }
    }
}
