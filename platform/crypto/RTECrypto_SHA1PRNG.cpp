/*
 * Stand-in for the runtime's SHA-1 based pseudo-random generator. The
 * secret state is mixed with 20 bytes of the system generator on first use;
 * seeds from setSeed are mixed in beside it, so a caller's seed never makes
 * the output predictable. Each 20-byte output block is SHA-1 over the state,
 * a block counter and a domain byte; after every call the state is replaced
 * by a hash of itself, so earlier output cannot be recomputed from a later
 * state. It leaves out reseeding at intervals.
 */
#include "RTECrypto_SHA1PRNG.hpp"

#include <string.h>

#include <cstring>

#include "RTECrypto_SHA1.hpp"
#include "RTECrypto_SysRNG.hpp"
#include "crypto/RTECrypto_TestingInternal.hpp"

namespace {

const int kStateLength = 20;
const unsigned char kOutput = 0, kRatchet = 1, kSeed = 2, kSystemSeed = 3;

/* SHA-1 of the state, one domain byte and `length` bytes of `data`, written
 * to `out` (20 bytes). */
void Mix(unsigned char out[kStateLength], const unsigned char state[kStateLength],
         unsigned char domain, const void *data, int length)
{
    RTECrypto_SHA1 sha;
    sha.update(state, kStateLength);
    sha.update(&domain, 1);
    sha.update(data, length);
    sha.final(out, kStateLength);
}

}  // namespace

RTECrypto_SHA1PRNG::RTECrypto_SHA1PRNG() : RTECrypto_RNG(SHA1PRNG), m_Counter(0), m_Seeded(0)
{
    RTECrypto_TestingConstructorHook();
    std::memset(m_State, 0, sizeof m_State);
}

RTECrypto_SHA1PRNG::~RTECrypto_SHA1PRNG()
{
    explicit_bzero(m_State, sizeof m_State);
    explicit_bzero(&m_Counter, sizeof m_Counter);
    m_Seeded = 0;
}

bool RTECrypto_SHA1PRNG::nextBytes(void *buffer, int length)
{
    if (length < 0) {
        return false;
    }
    if (!m_Seeded) {
        unsigned char seed[kStateLength];
        RTECrypto_SysRNG system;
        if (!system.nextBytes(seed, sizeof seed)) {
            explicit_bzero(seed, sizeof seed);
            return false;
        }
        Mix(m_State, m_State, kSystemSeed, seed, sizeof seed);
        explicit_bzero(seed, sizeof seed);
        m_Seeded = 1;
    }
    unsigned char *out = static_cast<unsigned char *>(buffer);
    unsigned char block[kStateLength];
    int left = length;
    while (left > 0) {
        unsigned char counter[8];
        for (int i = 0; i < 8; ++i) {
            counter[i] = static_cast<unsigned char>(m_Counter >> (56 - 8 * i));
        }
        ++m_Counter;
        Mix(block, m_State, kOutput, counter, sizeof counter);
        const int n = left < kStateLength ? left : kStateLength;
        std::memcpy(out, block, static_cast<size_t>(n));
        out += n;
        left -= n;
    }
    Mix(m_State, m_State, kRatchet, nullptr, 0);
    explicit_bzero(block, sizeof block);
    return true;
}

bool RTECrypto_SHA1PRNG::setSeed(const void *seed, int length)
{
    if (length < 0) {
        return false;
    }
    Mix(m_State, m_State, kSeed, seed, length);
    return true;
}
