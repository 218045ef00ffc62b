// The HMAC-MD5 class: RFC 2202, truncation, keying rules, and random keys
// and messages against OpenSSL.
#include "RTECrypto_HMACMD5.hpp"

#include "RTESec_HMACMD5.h"
#include "crypto/HmacObjectChecks.hpp"

namespace {

using cryptotest::Bytes;

// The helper feeds each of the seven messages in one call and in pieces of 1, 63, 64 and 65 bytes,
// so the cuts fall just before, on and just after the 64-byte block.
TEST(RTECryptoHMACMD5, Rfc2202)
{
    CLIENTRTE_REQUIRE_TESTDATA(path, "rfc2202-hmac-md5.txt");
    cryptotest::CheckRfc2202<RTECrypto_HMACMD5>(path, 16);
}

TEST(RTECryptoHMACMD5, LengthsKeysAndNoPrecomputation)
{
    cryptotest::CheckObjectRules<RTECrypto_HMACMD5>(16, RTECrypto_MAC::MD5);
}

TEST(RTECryptoHMACMD5, AgreesWithTheHMACMD5Functions)
{
    std::mt19937 rng(77);
    for (int round = 0; round < 50; ++round) {
        // Keys of 1 to 100 bytes fall on both sides of the 64-byte block, so keys used as they
        // stand and keys first replaced by their digest are both compared.
        const Bytes key = cryptotest::RandomBytes(rng,
                                                  std::uniform_int_distribution<int>(1, 100)(rng));
        const Bytes msg = cryptotest::RandomBytes(rng,
                                                  std::uniform_int_distribution<int>(0, 300)(rng));
        unsigned char mac[16];
        // The function takes the message before the key, while ObjectMac below takes the key
        // first.
        HMACMD5(msg.data(), static_cast<uint32_t>(msg.size()), key.data(),
                static_cast<int32_t>(key.size()), mac);
        ASSERT_EQ(cryptotest::ObjectMac<RTECrypto_HMACMD5>(key, msg, 16),
                  testsupport::ToHex(mac, 16));
    }
}

#ifdef CLIENTRTE_HAVE_OPENSSL
TEST(RTECryptoHMACMD5, RandomKeysAndMessagesMatchOpenSSL)
{
    cryptotest::CheckAgainstOpenSSL<RTECrypto_HMACMD5>(EVP_md5(), 2104);
}
#endif

}  // namespace
