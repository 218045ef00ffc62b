/* RTECrypto_SHA1.hpp -- the SHA-1 digest object of the runtime (outside the
 * library; the library's factory and HMAC classes use it). */
#ifndef RTECRYPTO_SHA1_HPP
#define RTECRYPTO_SHA1_HPP

#include <stdint.h>

#include "RTECrypto_MAC.hpp"

/* RTECrypto_SHA1 computes SHA-1 digests (FIPS 180-4). Its constructor sets
 * m_Type to SHA1, leaves m_Allocator null and starts a digest. The hashing
 * state is the fields from m_H to m_Finished, which RTECrypto_MAC::destroy
 * wipes. A finished digest starts afresh on its next update or final. */
class RTECrypto_SHA1 : public RTECrypto_MAC {
public:
    RTECrypto_SHA1();
    /* Wipes the hashing state (objects from the factory end through destroy instead). */
    ~RTECrypto_SHA1();
    RTECrypto_SHA1(const RTECrypto_SHA1 &) = delete;
    RTECrypto_SHA1 &operator=(const RTECrypto_SHA1 &) = delete;

    /* init starts a new digest. */
    void init();

    int getLength() override;                           /* 20 */
    void init(const void *key, int keyLength) override; /* a digest takes no key: as init() */
    void update(const void *data, int length) override;
    void final(void *output, int length) override;
    void precalc(void *buffer, int length) override; /* does nothing */
    void import(void *buffer, int length) override;  /* does nothing */

    uint32_t m_H[5];           /* chaining words H0 to H4 */
    uint32_t m_ByteCount[2];   /* message bytes fed: [0] low, [1] high word */
    uint32_t m_Pending;        /* bytes waiting in m_Block */
    unsigned char m_Block[64]; /* the current, incomplete block */
    unsigned char m_Finished;  /* 1 after final until the digest starts again */
};

#endif /* RTECRYPTO_SHA1_HPP */
