/*
 * RTECrypto_HMACMD5 -- HMAC-MD5 (RFC 2104) as a MAC object over two
 * RTECrypto_MD5 members, the inner and the outer digest.
 */
#include "RTECrypto_HMACMD5.hpp"

#include "RTECrypto_HMAC.hpp"
#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(RTECrypto_HMACMD5, "RTECrypto_HMACMD5", "RTECrypto_HMACMD5.cpp")

namespace {

const int kDigestLength = 16;

}  // namespace

/* Tag 0: not a digest kind that destroy would clean up. */
RTECrypto_HMACMD5::RTECrypto_HMACMD5() : RTECrypto_MAC(static_cast<Type>(0)) {}

int RTECrypto_HMACMD5::getLength() { return kDigestLength; }

void RTECrypto_HMACMD5::init(const void *key, int keyLength)
{
    rtecrypto::HmacInit<kDigestLength>(m_InnerHash, m_OuterHash, key,
                                       rtecrypto::HmacKeyBytes(keyLength));
}

void RTECrypto_HMACMD5::update(const void *data, int length) { m_InnerHash.update(data, length); }

void RTECrypto_HMACMD5::final(void *output, int length)
{
    rtecrypto::HmacFinal<kDigestLength>(m_InnerHash, m_OuterHash, output, length);
}

void RTECrypto_HMACMD5::precalc(void *, int) {}

void RTECrypto_HMACMD5::import(void *, int) {}
