/*
 * RTECrypto_HMACMD5 -- HMAC-MD5 (RFC 2104) as a MAC object over two
 * RTECrypto_MD5 members: the inner digest over the inner pad block and the
 * message, the outer one over the outer pad block and the inner digest. Pad
 * and hashed-key buffers live on the stack and are wiped after use.
 */
#include "RTECrypto_HMACMD5.hpp"

#include <cstring>

#include "RTESec_Wipe.hpp"
#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(RTECrypto_HMACMD5, "RTECrypto_HMACMD5", "RTECrypto_HMACMD5.cpp")

namespace {

const int kDigestLength = 16;
const int kBlockLength = 64;
const unsigned char kInnerPad = 0x36;
const unsigned char kInnerToOuter = 0x36 ^ 0x5c; /* 0x6a */

}  // namespace

/* Tag 0: not a digest kind that destroy would clean up. */
RTECrypto_HMACMD5::RTECrypto_HMACMD5() : RTECrypto_MAC(static_cast<Type>(0)) {}

int RTECrypto_HMACMD5::getLength() { return kDigestLength; }

void RTECrypto_HMACMD5::init(const void *key, int keyLength)
{
    unsigned char hashedKey[kDigestLength];
    const unsigned char *k = static_cast<const unsigned char *>(key);
    if (keyLength > kBlockLength) {
        m_InnerHash.init();
        m_InnerHash.update(key, keyLength);
        m_InnerHash.final(hashedKey, kDigestLength);
        k = hashedKey;
        keyLength = kDigestLength;
    }
    unsigned char pad[kBlockLength];
    int i = 0;
    for (; i < keyLength; ++i) {
        pad[i] = static_cast<unsigned char>(k[i] ^ kInnerPad);
    }
    for (; i < kBlockLength; ++i) {
        pad[i] = kInnerPad;
    }
    m_InnerHash.init();
    m_InnerHash.update(pad, kBlockLength);
    for (i = 0; i < kBlockLength; ++i) {
        pad[i] ^= kInnerToOuter;
    }
    m_OuterHash.init();
    m_OuterHash.update(pad, kBlockLength);
    rtesec::Wipe(pad, sizeof pad);
    rtesec::Wipe(hashedKey, sizeof hashedKey);
}

void RTECrypto_HMACMD5::update(const void *data, int length) { m_InnerHash.update(data, length); }

void RTECrypto_HMACMD5::final(void *output, int length)
{
    unsigned char mac[kDigestLength];
    m_InnerHash.final(mac, kDigestLength);
    m_OuterHash.update(mac, kDigestLength);
    m_OuterHash.final(mac, kDigestLength);
    if (length > 0) {
        std::memcpy(output, mac,
                    static_cast<size_t>(length < kDigestLength ? length : kDigestLength));
    }
}

void RTECrypto_HMACMD5::precalc(void *, int) {}

void RTECrypto_HMACMD5::import(void *, int) {}
