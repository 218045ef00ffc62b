/*
 * Stand-in for the runtime's MD5 digest object: the RTESec_MD5 functions of
 * the library on the object's own context. It takes no key and has no key
 * precomputation (precalc and import do nothing).
 */
#include "RTECrypto_MD5.hpp"

#include <string.h>

#include <cstring>

#include "crypto/RTECrypto_TestingInternal.hpp"

namespace {

const int kDigestLength = 16;

}  // namespace

RTECrypto_MD5::RTECrypto_MD5() : RTECrypto_MAC(MD5)
{
    RTECrypto_TestingConstructorHook();
    std::memset(&m_Context, 0, sizeof m_Context);
    RTESec_MD5Init(&m_Context);
}

RTECrypto_MD5::~RTECrypto_MD5() { explicit_bzero(&m_Context, sizeof m_Context); }

void RTECrypto_MD5::init() { RTESec_MD5Init(&m_Context); }

int RTECrypto_MD5::getLength() { return kDigestLength; }

void RTECrypto_MD5::init(const void *, int) { init(); }

void RTECrypto_MD5::update(const void *data, int length)
{
    if (length > 0) {
        RTESec_MD5Update(&m_Context, data, static_cast<uint32_t>(length));
    }
}

void RTECrypto_MD5::final(void *output, int length)
{
    if (length >= kDigestLength) {
        RTESec_MD5Final(static_cast<unsigned char *>(output), &m_Context);
        return;
    }
    unsigned char digest[kDigestLength];
    RTESec_MD5Final(digest, &m_Context);
    if (length > 0) {
        std::memcpy(output, digest, static_cast<size_t>(length));
    }
}

void RTECrypto_MD5::precalc(void *, int) {}

void RTECrypto_MD5::import(void *, int) {}
