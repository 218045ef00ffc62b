// HMAC-MD5 functions: RFC 2202 through the one-shot, keyed and precomputed
// paths, the key length rules, the stored state's byte layout, and random
// keys and messages against OpenSSL.
#include "RTESec_HMACMD5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "crypto/CryptoTestSupport.hpp"
#include "support/VectorFile.h"

namespace {

using cryptotest::Bytes;
using testsupport::ToHex;

const RTESec_MD5Context kZeroMD5 = {};

std::string OneShot(const Bytes &key, const Bytes &msg, int32_t keyLength)
{
    unsigned char mac[16];
    HMACMD5(msg.data(), static_cast<uint32_t>(msg.size()), key.data(), keyLength, mac);
    return ToHex(mac, 16);
}
std::string OneShot(const Bytes &key, const Bytes &msg)
{
    return OneShot(key, msg, static_cast<int32_t>(key.size()));
}

// Feeds `msg` to an HMAC context in pieces of `piece` bytes (0: one call) and finishes it.
std::string FeedAndFinish(RTESec_HMACMD5Context &ctx, const Bytes &msg, std::size_t piece)
{
    if (piece == 0) {
        RTESec_MD5Update(&ctx.inner, msg.data(), static_cast<uint32_t>(msg.size()));
    } else {
        for (std::size_t at = 0; at < msg.size(); at += piece) {
            RTESec_MD5Update(&ctx.inner, msg.data() + at,
                             static_cast<uint32_t>(std::min(piece, msg.size() - at)));
        }
    }
    unsigned char mac[16];
    HMACMD5Final(mac, &ctx);
    EXPECT_EQ(std::memcmp(&ctx.inner, &kZeroMD5, sizeof kZeroMD5), 0);
    EXPECT_EQ(std::memcmp(&ctx.outer, &kZeroMD5, sizeof kZeroMD5), 0);
    return ToHex(mac, 16);
}

std::string Keyed(const Bytes &key, const Bytes &msg, std::size_t piece = 0)
{
    RTESec_HMACMD5Context ctx;
    HMACMD5Init(&ctx, key.data(), static_cast<int32_t>(key.size()));
    return FeedAndFinish(ctx, msg, piece);
}

std::string Imported(const unsigned char state[32], const Bytes &msg, std::size_t piece = 0)
{
    RTESec_HMACMD5Context ctx;
    std::memset(&ctx, 0x5a, sizeof ctx);
    HMACMD5Import(&ctx, state);
    return FeedAndFinish(ctx, msg, piece);
}

std::string Precalculated(const Bytes &key, const Bytes &msg, std::size_t piece = 0)
{
    RTESec_HMACMD5State state;
    HMACMD5Precalc(state, key.data(), static_cast<int32_t>(key.size()));
    return Imported(state, msg, piece);
}

TEST(RTESecHMACMD5, Rfc2202ThroughEveryPath)
{
    CLIENTRTE_REQUIRE_TESTDATA(path, "rfc2202-hmac-md5.txt");
    const auto cases = testsupport::ReadVectorFile(path);
    ASSERT_EQ(cases.size(), 7u);
    for (const auto &v : cases) {
        SCOPED_TRACE(v.Where());
        v.Int("Count");
        const Bytes key = v.Hex("Key");
        const Bytes msg = v.Hex("Data");
        EXPECT_EQ(static_cast<long>(key.size()), v.Int("KeyLen"));
        EXPECT_EQ(static_cast<long>(msg.size()), v.Int("DataLen"));
        const std::string want = v.Text("Digest");
        EXPECT_EQ(OneShot(key, msg), want);
        for (std::size_t piece : {0, 1, 63, 64, 65}) {
            SCOPED_TRACE(piece);
            EXPECT_EQ(Keyed(key, msg, piece), want);
            EXPECT_EQ(Precalculated(key, msg, piece), want);
        }
        if (v.Has("Digest96")) {
            EXPECT_EQ(want.substr(0, 24), v.Text("Digest96"));
        }
        EXPECT_TRUE(v.Unread().empty());
    }
}

TEST(RTESecHMACMD5, LongKeysAreHashedAndABlockLongKeyIsNot)
{
    const Bytes msg = {'m', 's', 'g'};
    Bytes key65(65);
    for (int i = 0; i < 65; ++i) {
        key65[i] = static_cast<unsigned char>(i + 1);
    }
    const Bytes key64(key65.begin(), key65.begin() + 64);

    // A 64-byte key is used as it stands: the inner pad block is key XOR 0x36.
    RTESec_HMACMD5Context ctx;
    HMACMD5Init(&ctx, key64.data(), 64);
    unsigned char block[64];
    for (int i = 0; i < 64; ++i) {
        block[i] = static_cast<unsigned char>(key64[i] ^ 0x36);
    }
    RTESec_MD5Context pad;
    RTESec_MD5Init(&pad);
    RTESec_MD5Update(&pad, block, 64);
    EXPECT_EQ(std::memcmp(ctx.inner.state, pad.state, 16), 0);
    EXPECT_EQ(ctx.inner.byteCount[0], 64u);

    // A 65-byte key gives the MAC of its MD5 digest as key, on every path.
    RTESec_MD5Context md5;
    RTESec_MD5Init(&md5);
    RTESec_MD5Update(&md5, key65.data(), 65);
    Bytes digestKey(16);
    RTESec_MD5Final(digestKey.data(), &md5);
    const std::string want = OneShot(digestKey, msg);
    EXPECT_EQ(OneShot(key65, msg), want);
    EXPECT_EQ(Keyed(key65, msg), want);
    EXPECT_EQ(Precalculated(key65, msg), want);
}

TEST(RTESecHMACMD5, KeyLengthZeroAndNegative)
{
    const Bytes msg = {'d', 'a', 't', 'a'};
    const Bytes secret = {'s', 'e', 'c', 'r', 'e', 't', 0};
    const std::string emptyKey = OneShot(Bytes{}, msg, 0);
    const std::string secretKey = OneShot(secret, msg, 6);
    ASSERT_NE(emptyKey, secretKey);

    // 0 is the empty key for the one-shot and keyed paths ...
    EXPECT_EQ(OneShot(secret, msg, 0), emptyKey);
    RTESec_HMACMD5Context ctx;
    HMACMD5Init(&ctx, secret.data(), 0);
    EXPECT_EQ(FeedAndFinish(ctx, msg, 0), emptyKey);
    // ... but makes the precomputation measure a NUL-terminated key.
    RTESec_HMACMD5State state;
    HMACMD5Precalc(state, secret.data(), 0);
    EXPECT_EQ(Imported(state, msg), secretKey);

    // A negative length is the empty key everywhere.
    EXPECT_EQ(OneShot(secret, msg, -1), emptyKey);
    HMACMD5Init(&ctx, secret.data(), -5);
    EXPECT_EQ(FeedAndFinish(ctx, msg, 0), emptyKey);
    HMACMD5Precalc(state, secret.data(), INT32_MIN);
    EXPECT_EQ(Imported(state, msg), emptyKey);
}

TEST(RTESecHMACMD5, EmptyMessage)
{
    // The widely published HMAC-MD5 of an empty message under the empty key.
    const std::string want = "74e6f7298a9c2d168935f58c001bad88";
    EXPECT_EQ(OneShot(Bytes{}, Bytes{}, 0), want);
    EXPECT_EQ(Keyed(Bytes{}, Bytes{}), want);
    RTESec_HMACMD5State state;
    HMACMD5Precalc(state, "", 0);  // 0 measures the key as a string
    EXPECT_EQ(Imported(state, Bytes{}), want);
}

// The stored state is the inner then the outer chaining words, each least
// significant byte first, on every byte order.
TEST(RTESecHMACMD5, PrecomputedStateLayout)
{
    const Bytes key = {'J', 'e', 'f', 'e'};
    RTESec_HMACMD5Context ctx;
    HMACMD5Init(&ctx, key.data(), 4);
    RTESec_HMACMD5State state;
    std::memset(state, 0xcc, sizeof state);
    HMACMD5Precalc(state, key.data(), 4);
    for (int i = 0; i < 4; ++i) {
        for (int b = 0; b < 4; ++b) {
            EXPECT_EQ(state[4 * i + b], (ctx.inner.state[i] >> (8 * b)) & 0xff) << i << "," << b;
            EXPECT_EQ(state[16 + 4 * i + b], (ctx.outer.state[i] >> (8 * b)) & 0xff)
                << i << "," << b;
        }
    }
    RTESec_HMACMD5Context imported;
    std::memset(&imported, 0x77, sizeof imported);
    HMACMD5Import(&imported, state);
    EXPECT_EQ(std::memcmp(imported.inner.state, ctx.inner.state, 16), 0);
    EXPECT_EQ(std::memcmp(imported.outer.state, ctx.outer.state, 16), 0);
    EXPECT_EQ(imported.inner.byteCount[0], 64u);
    EXPECT_EQ(imported.inner.byteCount[1], 0u);
    EXPECT_EQ(imported.outer.byteCount[0], 64u);
    EXPECT_EQ(imported.outer.byteCount[1], 0u);
    for (unsigned char b : imported.inner.block) {
        ASSERT_EQ(b, 0x77);  // the block is not touched
    }
}

TEST(RTESecHMACMD5, PrecomputedStateBytesAreFixed)
{
    // The chaining values after the pad blocks of the key "Jefe", as an
    // independent MD5 gives them; the stored bytes are the same on any machine.
    RTESec_HMACMD5State state;
    HMACMD5Precalc(state, "Jefe", 4);
    EXPECT_EQ(ToHex(state, 32), "e88061cba83ea82f6c8d2743346952b9"
                                "0c67f553e3a54c4dcafa660fb72a1f78");
}

TEST(RTESecHMACMD5, OneStateServesManyMessages)
{
    const Bytes key = {1, 2, 3, 4, 5, 6, 7, 8};
    RTESec_HMACMD5State state;
    HMACMD5Precalc(state, key.data(), 8);
    RTESec_HMACMD5State copy;
    std::memcpy(copy, state, sizeof state);
    const Bytes m1(100, 'a'), m2 = {'b'};
    EXPECT_EQ(Imported(state, m1), OneShot(key, m1));
    EXPECT_EQ(Imported(state, m2), OneShot(key, m2));
    EXPECT_EQ(Imported(state, m1), OneShot(key, m1));
    EXPECT_EQ(std::memcmp(state, copy, sizeof state), 0);
}

#ifdef CLIENTRTE_HAVE_OPENSSL
TEST(RTESecHMACMD5, RandomKeysAndMessagesMatchOpenSSL)
{
    std::mt19937 rng(4104);
    for (int round = 0; round < 200; ++round) {
        const Bytes key = cryptotest::RandomBytes(rng,
                                                  std::uniform_int_distribution<int>(1, 150)(rng));
        const Bytes msg = cryptotest::RandomBytes(rng,
                                                  std::uniform_int_distribution<int>(0, 700)(rng));
        const std::string want = ToHex(cryptotest::OpenSSLHmac(EVP_md5(), key, msg));
        SCOPED_TRACE(round);
        ASSERT_EQ(OneShot(key, msg), want);
        RTESec_HMACMD5Context ctx;
        HMACMD5Init(&ctx, key.data(), static_cast<int32_t>(key.size()));
        cryptotest::FeedInPieces(rng, msg, 100, [&](const unsigned char *p, std::size_t n) {
            RTESec_MD5Update(&ctx.inner, p, static_cast<uint32_t>(n));
        });
        unsigned char mac[16];
        HMACMD5Final(mac, &ctx);
        ASSERT_EQ(ToHex(mac, 16), want);
        ASSERT_EQ(Precalculated(key, msg, 17), want);
    }
}
#endif

}  // namespace
