/* RTECrypto_HMACSHA1.hpp -- HMAC-SHA1 (RFC 2104) as a MAC object. */
#ifndef RTECRYPTO_HMACSHA1_HPP
#define RTECRYPTO_HMACSHA1_HPP

#include "RTECrypto_MAC.hpp"
#include "RTECrypto_SHA1.hpp"

/* RTECrypto_HMACSHA1 is keyed by init, takes data by update and gives its
 * 20-byte MAC by final, after which it must be keyed again. The factory does
 * not make it: callers hold it by value. It carries the tag 0, which destroy
 * does not clean up, and no allocator. */
class RTECrypto_HMACSHA1 : public RTECrypto_MAC {
public:
    RTECrypto_HMACSHA1();
    RTECrypto_HMACSHA1(const RTECrypto_HMACSHA1 &) = delete;
    RTECrypto_HMACSHA1 &operator=(const RTECrypto_HMACSHA1 &) = delete;

    int getLength() override;                           /* 20 */
    void init(const void *key, int keyLength) override; /* keys above 64 bytes are hashed */
    void update(const void *data, int length) override;
    void final(void *output, int length) override;   /* truncates to `length` */
    void precalc(void *buffer, int length) override; /* does nothing */
    void import(void *buffer, int length) override;  /* does nothing */

    RTECrypto_SHA1 m_InnerHash;
    RTECrypto_SHA1 m_OuterHash;
};

#endif /* RTECRYPTO_HMACSHA1_HPP */
