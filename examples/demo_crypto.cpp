// Crypto: a challenge response computed from a stored HMAC-MD5 key state,
// without the key, and a random challenge from the system generator.
#include <clientrte/clientrte.h>

#include <cstdio>
#include <cstring>

#include "demos.hpp"

namespace {

void PrintHex(const char *label, const unsigned char *p, std::size_t n)
{
    std::printf("%s", label);
    for (std::size_t i = 0; i < n; ++i) {
        std::printf("%02x", p[i]);
    }
    std::printf("\n");
}

// The response to `challenge` from the 32-byte state the client stored.
void Respond(const unsigned char stored[32], const unsigned char *challenge, uint32_t length,
             unsigned char response[16])
{
    RTESec_HMACMD5Context ctx;
    HMACMD5Import(&ctx, stored);
    RTESec_MD5Update(&ctx.inner, challenge, length);
    HMACMD5Final(response, &ctx);
}

}  // namespace

bool DemoCrypto()
{
    // Once, at set-up: the key becomes a 32-byte state that is stored instead
    // of it (here the public test key "Jefe" of RFC 2202).
    RTESec_HMACMD5State stored;
    HMACMD5Precalc(stored, "Jefe", 0);
    std::printf("stored key state:  %u bytes, kept as secret as the key\n",
                static_cast<unsigned>(sizeof stored));

    // Per login: the server's challenge, answered from the stored state.
    const char *challenge = "what do ya want for nothing?";
    unsigned char response[16];
    Respond(stored, reinterpret_cast<const unsigned char *>(challenge),
            static_cast<uint32_t>(std::strlen(challenge)), response);
    PrintHex("response:          ", response, sizeof response);
    static const unsigned char kExpected[16] = {0x75, 0x0c, 0x78, 0x3e, 0x6a, 0xb0, 0xb5, 0x03,
                                                0xea, 0xa8, 0x6e, 0x31, 0x0a, 0x5d, 0xb7, 0x38};
    if (std::memcmp(response, kExpected, 16) != 0) {
        return false;
    }

    // A fresh challenge from the system generator, answered the same way and
    // checked against the one-call function with the key.
    RTECrypto_RNG *rng = RTECrypto_RNG::createInstance(RTECrypto_RNG::SysRNG,
                                                       RTEMem_Allocator::Instance());
    unsigned char nonce[16];
    const bool gotNonce = rng != nullptr && rng->nextBytes(nonce, sizeof nonce);
    RTECrypto_RNG::destroy(rng);
    if (!gotNonce) {
        return false;
    }
    PrintHex("random challenge:  ", nonce, sizeof nonce);
    Respond(stored, nonce, sizeof nonce, response);
    unsigned char check[16];
    HMACMD5(nonce, sizeof nonce, "Jefe", 4, check);
    PrintHex("response:          ", response, sizeof response);
    return std::memcmp(response, check, 16) == 0;
}
