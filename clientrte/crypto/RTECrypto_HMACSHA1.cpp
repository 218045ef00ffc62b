/*
 * RTECrypto_HMACSHA1 -- HMAC-SHA1 (RFC 2104) as a MAC object over two
 * RTECrypto_SHA1 members, the inner and the outer digest.
 */
#include "RTECrypto_HMACSHA1.hpp"

#include "RTECrypto_HMAC.hpp"
#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(RTECrypto_HMACSHA1, "RTECrypto_HMACSHA1", "RTECrypto_HMACSHA1.cpp")

namespace {

const int kDigestLength = 20;

}  // namespace

/* Tag 0: not a digest kind that destroy would clean up. */
RTECrypto_HMACSHA1::RTECrypto_HMACSHA1() : RTECrypto_MAC(static_cast<Type>(0)) {}

int RTECrypto_HMACSHA1::getLength() { return kDigestLength; }

void RTECrypto_HMACSHA1::init(const void *key, int keyLength)
{
    rtecrypto::HmacInit<kDigestLength>(m_InnerHash, m_OuterHash, key,
                                       rtecrypto::HmacKeyBytes(keyLength));
}

void RTECrypto_HMACSHA1::update(const void *data, int length) { m_InnerHash.update(data, length); }

void RTECrypto_HMACSHA1::final(void *output, int length)
{
    rtecrypto::HmacFinal<kDigestLength>(m_InnerHash, m_OuterHash, output, length);
}

void RTECrypto_HMACSHA1::precalc(void *, int) {}

void RTECrypto_HMACSHA1::import(void *, int) {}
