/* RTECrypto_SHA1PRNG.hpp -- the SHA-1 based pseudo-random generator of the
 * runtime (outside the library; the library's factory makes it). */
#ifndef RTECRYPTO_SHA1PRNG_HPP
#define RTECRYPTO_SHA1PRNG_HPP

#include <stdint.h>

#include "RTECrypto_RNG.hpp"

/* RTECrypto_SHA1PRNG derives bytes from a secret 20-byte state with SHA-1.
 * On its first nextBytes it mixes 20 bytes of the system generator into the
 * state; seeds given by setSeed are mixed in as well and never replace the
 * system seed. Without the system generator nextBytes gives false. */
class RTECrypto_SHA1PRNG : public RTECrypto_RNG {
public:
    /* m_Type SHA1PRNG, m_Allocator null, not yet seeded. */
    RTECrypto_SHA1PRNG();
    /* Wipes the state. */
    ~RTECrypto_SHA1PRNG();
    RTECrypto_SHA1PRNG(const RTECrypto_SHA1PRNG &) = delete;
    RTECrypto_SHA1PRNG &operator=(const RTECrypto_SHA1PRNG &) = delete;

    bool nextBytes(void *buffer, int length) override;
    /* setSeed mixes `length` bytes into the state; false for a negative length. */
    bool setSeed(const void *seed, int length) override;

    unsigned char m_State[20]; /* secret generator state */
    uint64_t m_Counter;        /* blocks produced so far */
    unsigned char m_Seeded;    /* 1 once the system seed is mixed in */
};

#endif /* RTECRYPTO_SHA1PRNG_HPP */
