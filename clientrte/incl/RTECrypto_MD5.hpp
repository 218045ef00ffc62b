/* RTECrypto_MD5.hpp -- the MD5 digest object of the runtime (outside the
 * library; the library's factory and HMAC classes use it). */
#ifndef RTECRYPTO_MD5_HPP
#define RTECRYPTO_MD5_HPP

#include "RTECrypto_MAC.hpp"
#include "RTESec_MD5.h"

/* RTECrypto_MD5 computes MD5 digests. Its constructor sets m_Type to MD5,
 * leaves m_Allocator null and starts a digest. The hashing state is the
 * context m_Context, which RTECrypto_MAC::destroy wipes. */
class RTECrypto_MD5 : public RTECrypto_MAC {
public:
    RTECrypto_MD5();
    /* Wipes the hashing state (objects from the factory end through destroy instead). */
    ~RTECrypto_MD5();
    RTECrypto_MD5(const RTECrypto_MD5 &) = delete;
    RTECrypto_MD5 &operator=(const RTECrypto_MD5 &) = delete;

    /* init starts a new digest. */
    void init();

    int getLength() override;                           /* 16 */
    void init(const void *key, int keyLength) override; /* a digest takes no key: as init() */
    void update(const void *data, int length) override;
    void final(void *output, int length) override;   /* finishes; context all zero after */
    void precalc(void *buffer, int length) override; /* does nothing */
    void import(void *buffer, int length) override;  /* does nothing */

    RTESec_MD5Context m_Context;
};

#endif /* RTECRYPTO_MD5_HPP */
