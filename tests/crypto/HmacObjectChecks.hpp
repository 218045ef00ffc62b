// Checks that both HMAC classes must pass, written once for either class.
#ifndef CLIENTRTE_TESTS_CRYPTO_HMACOBJECTCHECKS_HPP
#define CLIENTRTE_TESTS_CRYPTO_HMACOBJECTCHECKS_HPP

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "crypto/CryptoTestSupport.hpp"
#include "support/VectorFile.h"

namespace cryptotest {

// The MAC of `msg` under `key` from an HMAC object, fed in pieces of `piece`
// bytes (0: one call), truncated to `length` bytes.
template <class Hmac>
std::string ObjectMac(const Bytes &key, const Bytes &msg, int length, std::size_t piece = 0,
                      int keyLength = -2)
{
    Hmac h;
    h.init(key.data(), keyLength == -2 ? static_cast<int>(key.size()) : keyLength);
    if (piece == 0) {
        h.update(msg.data(), static_cast<int>(msg.size()));
    } else {
        for (std::size_t at = 0; at < msg.size(); at += piece) {
            h.update(msg.data() + at, static_cast<int>(std::min(piece, msg.size() - at)));
        }
    }
    Bytes out(static_cast<std::size_t>(length));
    h.final(out.data(), length);
    return testsupport::ToHex(out);
}

// The RFC 2202 file of the class, including the truncated MAC of case 5.
template <class Hmac>
void CheckRfc2202(const std::string &path, int n)
{
    const auto cases = testsupport::ReadVectorFile(path);
    ASSERT_EQ(cases.size(), 7u);
    for (const auto &v : cases) {
        SCOPED_TRACE(v.Where());
        v.Int("Count");
        const Bytes key = v.Hex("Key");
        const Bytes msg = v.Hex("Data");
        EXPECT_EQ(static_cast<long>(key.size()), v.Int("KeyLen"));
        EXPECT_EQ(static_cast<long>(msg.size()), v.Int("DataLen"));
        for (std::size_t piece : {0, 1, 63, 64, 65}) {
            EXPECT_EQ(ObjectMac<Hmac>(key, msg, n, piece), v.Text("Digest")) << piece;
        }
        if (v.Has("Digest96")) {
            EXPECT_EQ(ObjectMac<Hmac>(key, msg, 12), v.Text("Digest96"));
        }
        EXPECT_TRUE(v.Unread().empty());
    }
}

// final's length rules, keying twice, the key length rules, precalc/import.
template <class Hmac>
void CheckObjectRules(int n, const RTECrypto_MAC::Type digestType)
{
    const Bytes key = {'k', 'e', 'y'};
    const Bytes msg = {'m', 'e', 's', 's', 'a', 'g', 'e'};
    const std::string full = ObjectMac<Hmac>(key, msg, n);
    {
        Hmac h;
        EXPECT_EQ(h.getLength(), n);
        EXPECT_EQ(h.m_Allocator, nullptr);
        EXPECT_NE(h.m_Type, RTECrypto_MAC::MD5);
        EXPECT_NE(h.m_Type, RTECrypto_MAC::SHA1);
        EXPECT_EQ(h.m_InnerHash.m_Type, digestType);
    }
    // The first min(length, N) bytes, nothing beyond; 0 and below write nothing.
    for (int length : {12, 0, -1, 1, n, n + 10}) {
        SCOPED_TRACE(length);
        unsigned char out[64];
        std::memset(out, 0xee, sizeof out);
        Hmac h;
        h.init(key.data(), 3);
        h.update(msg.data(), static_cast<int>(msg.size()));
        h.update(msg.data(), 0);
        h.update(msg.data(), -4);
        h.final(out, length);
        const int written = length < 0 ? 0 : std::min(length, n);
        EXPECT_EQ(testsupport::ToHex(out, written), full.substr(0, 2 * written));
        for (std::size_t i = written; i < sizeof out; ++i) {
            ASSERT_EQ(out[i], 0xee) << i;
        }
    }
    // Keying again before any data: only the second key counts.
    {
        Hmac h;
        h.init("another key", 11);
        h.init(key.data(), 3);
        h.update(msg.data(), static_cast<int>(msg.size()));
        Bytes out(n);
        h.final(out.data(), n);
        EXPECT_EQ(testsupport::ToHex(out), full);
        // After final the object is keyed afresh for the next message.
        h.init(key.data(), 3);
        h.update(msg.data(), static_cast<int>(msg.size()));
        h.final(out.data(), n);
        EXPECT_EQ(testsupport::ToHex(out), full);
    }
    // Key lengths of 0 and below are the empty key.
    const std::string empty = ObjectMac<Hmac>(Bytes{}, msg, n, 0, 0);
    EXPECT_EQ(ObjectMac<Hmac>(key, msg, n, 0, 0), empty);
    EXPECT_EQ(ObjectMac<Hmac>(key, msg, n, 0, -3), empty);
    EXPECT_NE(full, empty);
    // A 64-byte key is used as it stands, a 65-byte one is replaced by its digest.
    Bytes key65(65);
    for (int i = 0; i < 65; ++i) {
        key65[i] = static_cast<unsigned char>(0x80 + i);
    }
    const Bytes key64(key65.begin(), key65.begin() + 64);
    typename std::remove_reference<decltype(Hmac().m_InnerHash)>::type digest;
    digest.init();
    digest.update(key65.data(), 65);
    Bytes hashed(n);
    digest.final(hashed.data(), n);
    EXPECT_EQ(ObjectMac<Hmac>(key65, msg, n), ObjectMac<Hmac>(hashed, msg, n));
    EXPECT_NE(ObjectMac<Hmac>(key64, msg, n), ObjectMac<Hmac>(hashed, msg, n));
    // precalc and import leave the object and the buffer as they are.
    {
        Hmac h;
        h.init(key.data(), 3);
        h.update(msg.data(), 2);
        unsigned char before[sizeof(Hmac)];
        std::memcpy(before, static_cast<void *>(&h), sizeof h);
        unsigned char buf[40];
        std::memset(buf, 0x42, sizeof buf);
        h.precalc(buf, sizeof buf);
        h.import(buf, sizeof buf);
        EXPECT_EQ(std::memcmp(before, static_cast<void *>(&h), sizeof h), 0);
        for (unsigned char b : buf) {
            ASSERT_EQ(b, 0x42);
        }
        h.update(msg.data() + 2, static_cast<int>(msg.size()) - 2);
        Bytes out(n);
        h.final(out.data(), n);
        EXPECT_EQ(testsupport::ToHex(out), full);
    }
}

#ifdef CLIENTRTE_HAVE_OPENSSL
template <class Hmac>
void CheckAgainstOpenSSL(const EVP_MD *md, unsigned seed)
{
    std::mt19937 rng(seed);
    Hmac h;
    for (int round = 0; round < 200; ++round) {
        const Bytes key = RandomBytes(rng, std::uniform_int_distribution<int>(0, 150)(rng));
        const Bytes msg = RandomBytes(rng, std::uniform_int_distribution<int>(0, 700)(rng));
        SCOPED_TRACE(round);
        h.init(key.data(), static_cast<int>(key.size()));
        FeedInPieces(rng, msg, 100, [&](const unsigned char *p, std::size_t n) {
            h.update(p, static_cast<int>(n));
        });
        Bytes out(h.getLength());
        h.final(out.data(), h.getLength());
        ASSERT_EQ(out, OpenSSLHmac(md, key, msg));
    }
}
#endif

}  // namespace cryptotest

#endif
