/* RTECrypto_HMACMD5.hpp -- HMAC-MD5 (RFC 2104) as a MAC object. */
#ifndef RTECRYPTO_HMACMD5_HPP
#define RTECRYPTO_HMACMD5_HPP

#include "RTECrypto_MAC.hpp"
#include "RTECrypto_MD5.hpp"

/* RTECrypto_HMACMD5 is keyed by init, takes data by update and gives its
 * 16-byte MAC by final, after which it must be keyed again. The factory does
 * not make it: callers hold it by value. It carries the tag 0, which destroy
 * does not clean up, and no allocator. */
class RTECrypto_HMACMD5 : public RTECrypto_MAC {
public:
    RTECrypto_HMACMD5();
    RTECrypto_HMACMD5(const RTECrypto_HMACMD5 &) = delete;
    RTECrypto_HMACMD5 &operator=(const RTECrypto_HMACMD5 &) = delete;

    int getLength() override;                           /* 16 */
    void init(const void *key, int keyLength) override; /* keys above 64 bytes are hashed */
    void update(const void *data, int length) override;
    void final(void *output, int length) override;   /* truncates to `length` */
    void precalc(void *buffer, int length) override; /* does nothing */
    void import(void *buffer, int length) override;  /* does nothing */

    RTECrypto_MD5 m_InnerHash;
    RTECrypto_MD5 m_OuterHash;
};

#endif /* RTECRYPTO_HMACMD5_HPP */
