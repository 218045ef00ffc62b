// MD5, HMAC-MD5 and HMAC-SHA1 through every path of the library, with
// fuzzed keys, messages, piece sizes and output lengths:
// - the one-call MAC, the keyed context fed in pieces, the precomputed state
//   imported, the MAC objects and the digest objects of the factory all
//   agree with each other and, in the fuzz build, with OpenSSL's libcrypto;
//   the public header declares all of them;
// - the precomputed state is the stored format: the inner and outer
//   chaining words after the pad blocks, least significant byte first;
// - finished contexts are all zero, the state given to import is unchanged,
//   and nothing is written after the bytes that a truncated final owns.
//
// Input: byte 0 the key length (capped by the input; 0x80 and above take a
// key length of 64 + the low bits, so that long keys occur), byte 1 the piece
// size (0: one call), byte 2 the output length of final (signed), byte 3 the
// key length given to the one-call MAC and the objects (0-2: as it is, 3: 0,
// 4: negative); then the key, then the message.
#include <clientrte/clientrte.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "RTECrypto_HMACMD5.hpp"
#include "RTECrypto_HMACSHA1.hpp"
#include "RTECrypto_MAC.hpp"
#include "RTEMem_Allocator.hpp"
#include "RTESec_HMACMD5.h"
#include "RTESec_MD5.h"

#ifdef CLIENTRTE_FUZZ_OPENSSL
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/md5.h>
#endif

namespace {

const unsigned char kCanary = 0x5C;

/* Feeds `n` bytes of `msg` to `feed` in pieces of `piece` bytes (0: at once),
 * with an empty piece between the others. */
template <typename Feed>
void InPieces(const unsigned char *msg, std::size_t n, std::size_t piece, Feed feed)
{
    if (piece == 0) {
        feed(msg, n);
        return;
    }
    for (std::size_t at = 0; at < n; at += piece) {
        feed(msg + at, piece < n - at ? piece : n - at);
        feed(msg + at, 0);
    }
}

/* A heap block of exactly n bytes holding a copy (null for n = 0, as a
 * caller may pass it). */
unsigned char *Exact(const unsigned char *p, std::size_t n)
{
    if (n == 0) {
        return nullptr;
    }
    unsigned char *copy = static_cast<unsigned char *>(std::malloc(n));
    std::memcpy(copy, p, n);
    return copy;
}

/* Runs a MAC or digest object: init, update in pieces (with a negative
 * length among them, which feeds nothing), then final with `outLength` into a
 * buffer with canaries; checks the bytes against `expected`. */
void CheckObject(RTECrypto_MAC &object, const unsigned char *key, int keyLength,
                 const unsigned char *msg, std::size_t msgLength, std::size_t piece, int outLength,
                 const unsigned char *expected, int expectedLength, const char *what)
{
    Check(object.getLength() == expectedLength, what);
    object.init(key, keyLength);
    InPieces(msg, msgLength, piece, [&object](const unsigned char *p, std::size_t n) {
        object.update(p, static_cast<int>(n));
        object.update(p, -1);
    });
    /* Room for any length final may be given, so that a write past what it
     * owns shows as a changed canary. */
    unsigned char out[128 + 16];
    std::memset(out, kCanary, sizeof out);
    object.final(out, outLength);
    const int owned = outLength <= 0 ? 0
                                     : (outLength < expectedLength ? outLength : expectedLength);
    Check(std::memcmp(out, expected, static_cast<std::size_t>(owned)) == 0, what);
    for (std::size_t i = static_cast<std::size_t>(owned); i < sizeof out; ++i) {
        Check(out[i] == kCanary, "nothing written after the truncated result");
    }
}

#ifdef CLIENTRTE_FUZZ_OPENSSL
void OpenSSLHmac(const EVP_MD *md, const unsigned char *key, std::size_t keyLength,
                 const unsigned char *msg, std::size_t msgLength, unsigned char *mac)
{
    unsigned int n = 0;
    static const unsigned char empty = 0;
    Check(HMAC(md, keyLength ? key : &empty, static_cast<int>(keyLength), msgLength ? msg : &empty,
               msgLength, mac, &n) != nullptr,
          "OpenSSL HMAC");
}

void OpenSSLDigest(const EVP_MD *md, const unsigned char *msg, std::size_t msgLength,
                   unsigned char *digest)
{
    static const unsigned char empty = 0;
    Check(EVP_Digest(msgLength ? msg : &empty, msgLength, digest, nullptr, md, nullptr) == 1,
          "OpenSSL digest");
}

/* The chaining words after one pad block of the key, least significant byte
 * first: the precomputed state's half for that pad. */
void PadState(const unsigned char *key, std::size_t keyLength, unsigned char pad,
              unsigned char out[16])
{
    unsigned char block[64];
    unsigned char hashed[16];
    if (keyLength > 64) {
        MD5(key, keyLength, hashed);
        key = hashed;
        keyLength = 16;
    }
    for (std::size_t i = 0; i < 64; ++i) {
        block[i] = static_cast<unsigned char>((i < keyLength ? key[i] : 0) ^ pad);
    }
    MD5_CTX ctx;
    MD5_Init(&ctx);
    MD5_Update(&ctx, block, sizeof block);
    const MD5_LONG words[4] = {ctx.A, ctx.B, ctx.C, ctx.D};
    for (int w = 0; w < 4; ++w) {
        for (int b = 0; b < 4; ++b) {
            out[4 * w + b] = static_cast<unsigned char>(words[w] >> (8 * b));
        }
    }
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 4) {
        return 0;
    }
    std::size_t keyLength = data[0] < 0x80 ? data[0] : 64 + (data[0] & 0x7F);
    const std::size_t piece = data[1];
    const int outLength = static_cast<std::int8_t>(data[2]);
    const unsigned lengthMode = data[3] % 5;
    data += 4;
    size -= 4;
    if (keyLength > size) {
        keyLength = size;
    }
    unsigned char *key = Exact(data, keyLength);
    const std::size_t msgLength = size - keyLength;
    unsigned char *msg = Exact(data + keyLength, msgLength);
    const std::uint32_t msgLength32 = static_cast<std::uint32_t>(msgLength);

    /* The key length handed over, and the key that it stands for. */
    int givenLength = static_cast<int>(keyLength);
    if (lengthMode == 3) {
        givenLength = 0;
    } else if (lengthMode == 4) {
        givenLength = -1 - static_cast<int>(keyLength);
    }
    const std::size_t effective = givenLength > 0 ? static_cast<std::size_t>(givenLength) : 0;

    /* MD5 at once and in pieces. */
    unsigned char md5[16];
    RTESec_MD5Context md5ctx;
    RTESec_MD5Init(&md5ctx);
    RTESec_MD5Update(&md5ctx, msg, msgLength32);
    RTESec_MD5Final(md5, &md5ctx);
    Check(AllZero(&md5ctx, sizeof md5ctx), "finished MD5 context is zero");
    {
        unsigned char again[16];
        RTESec_MD5Init(&md5ctx);
        InPieces(msg, msgLength, piece, [&md5ctx](const unsigned char *p, std::size_t n) {
            RTESec_MD5Update(&md5ctx, p, static_cast<std::uint32_t>(n));
        });
        RTESec_MD5Final(again, &md5ctx);
        Check(std::memcmp(md5, again, 16) == 0, "MD5 in pieces");
    }

    /* HMAC-MD5 in one call, with canaries after the MAC. */
    unsigned char mac[16 + 8];
    std::memset(mac, kCanary, sizeof mac);
    HMACMD5(msg, msgLength32, key, givenLength, mac);
    for (std::size_t i = 16; i < sizeof mac; ++i) {
        Check(mac[i] == kCanary, "nothing written after the MAC");
    }

    /* The keyed context fed in pieces. */
    {
        RTESec_HMACMD5Context ctx;
        HMACMD5Init(&ctx, key, givenLength);
        InPieces(msg, msgLength, piece, [&ctx](const unsigned char *p, std::size_t n) {
            RTESec_MD5Update(&ctx.inner, p, static_cast<std::uint32_t>(n));
        });
        unsigned char keyed[16];
        HMACMD5Final(keyed, &ctx);
        Check(std::memcmp(mac, keyed, 16) == 0, "HMAC-MD5 keyed context");
        Check(AllZero(&ctx, sizeof ctx), "finished HMAC-MD5 context is zero");
    }

    /* The precomputed state: a length of 0 means a string, so that path gets
     * a terminated copy of the key and stands for the key up to its first
     * zero byte. */
    unsigned char state[32];
    std::vector<unsigned char> terminated(data, data + keyLength);
    terminated.push_back(0);
    std::size_t stateKeyLength = effective;
    if (givenLength == 0) {
        HMACMD5Precalc(state, terminated.data(), 0);
        stateKeyLength = std::strlen(reinterpret_cast<const char *>(terminated.data()));
    } else {
        HMACMD5Precalc(state, key, givenLength);
    }
    {
        unsigned char copy[32];
        std::memcpy(copy, state, sizeof state);
        RTESec_HMACMD5Context ctx;
        HMACMD5Import(&ctx, state);
        Check(std::memcmp(state, copy, sizeof state) == 0, "import leaves the state unchanged");
        InPieces(msg, msgLength, piece, [&ctx](const unsigned char *p, std::size_t n) {
            RTESec_MD5Update(&ctx.inner, p, static_cast<std::uint32_t>(n));
        });
        unsigned char imported[16];
        HMACMD5Final(imported, &ctx);
        unsigned char direct[16];
        HMACMD5(msg, msgLength32, terminated.data(), static_cast<std::int32_t>(stateKeyLength),
                direct);
        Check(std::memcmp(direct, imported, 16) == 0, "HMAC-MD5 from the precomputed state");
    }

    /* The MAC objects; each is used twice, since final leaves it to be keyed again. */
    RTECrypto_HMACMD5 hmacMd5;
    CheckObject(hmacMd5, key, givenLength, msg, msgLength, piece, outLength, mac, 16,
                "HMAC-MD5 object");
    CheckObject(hmacMd5, key, givenLength, msg, msgLength, 0, 16, mac, 16, "HMAC-MD5 object again");

    unsigned char sha1mac[20];
    RTECrypto_HMACSHA1 hmacSha1;
    hmacSha1.init(key, givenLength);
    hmacSha1.update(msg, static_cast<int>(msgLength));
    hmacSha1.final(sha1mac, 20);
    CheckObject(hmacSha1, key, givenLength, msg, msgLength, piece, outLength, sha1mac, 20,
                "HMAC-SHA1 object in pieces");

    /* The factory's digest objects. */
    unsigned char sha1[20];
    KORVAMem_IRawAllocator &allocator = RTEMem_Allocator::Instance();
    RTECrypto_MAC *digest = RTECrypto_MAC::createInstance(RTECrypto_MAC::MD5, allocator);
    Check(digest != nullptr && digest->m_Allocator == &allocator, "MD5 object from the factory");
    CheckObject(*digest, key, givenLength, msg, msgLength, piece, outLength, md5, 16, "MD5 object");
    RTECrypto_MAC::destroy(digest);
    digest = RTECrypto_MAC::createInstance(RTECrypto_MAC::SHA1, allocator);
    Check(digest != nullptr && digest->m_Allocator == &allocator, "SHA1 object from the factory");
    digest->init(nullptr, 0);
    digest->update(msg, static_cast<int>(msgLength));
    digest->final(sha1, 20);
    CheckObject(*digest, key, givenLength, msg, msgLength, piece, outLength, sha1, 20,
                "SHA1 object in pieces");
    RTECrypto_MAC::destroy(digest);

#ifdef CLIENTRTE_FUZZ_OPENSSL
    unsigned char expected[20];
    OpenSSLDigest(EVP_md5(), msg, msgLength, expected);
    Check(std::memcmp(md5, expected, 16) == 0, "MD5 equals OpenSSL");
    OpenSSLDigest(EVP_sha1(), msg, msgLength, expected);
    Check(std::memcmp(sha1, expected, 20) == 0, "SHA-1 equals OpenSSL");
    OpenSSLHmac(EVP_md5(), key, effective, msg, msgLength, expected);
    Check(std::memcmp(mac, expected, 16) == 0, "HMAC-MD5 equals OpenSSL");
    OpenSSLHmac(EVP_sha1(), key, effective, msg, msgLength, expected);
    Check(std::memcmp(sha1mac, expected, 20) == 0, "HMAC-SHA1 equals OpenSSL");
    unsigned char half[16];
    PadState(terminated.data(), stateKeyLength, 0x36, half);
    Check(std::memcmp(state, half, 16) == 0, "stored inner state");
    PadState(terminated.data(), stateKeyLength, 0x5C, half);
    Check(std::memcmp(state + 16, half, 16) == 0, "stored outer state");
#endif

    std::free(key);
    std::free(msg);
    return 0;
}
