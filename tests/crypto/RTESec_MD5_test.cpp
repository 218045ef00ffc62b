// MD5 digests: the RFC 1321 suite through every way of feeding, the block
// boundaries of the padding, the byte counter's carry, the cleared context,
// and random messages against OpenSSL.
#include "RTESec_MD5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "crypto/CryptoTestSupport.hpp"
#include "support/VectorFile.h"

namespace {

using cryptotest::Bytes;
using testsupport::ToHex;

// A piece of 0 means one Update call with the whole message. Otherwise the last piece is whatever
// remains, and an empty message gets no Update call, so Final then runs straight after Init.
std::string Md5InPieces(const Bytes &msg, std::size_t piece)
{
    RTESec_MD5Context ctx;
    RTESec_MD5Init(&ctx);
    if (piece == 0) {
        RTESec_MD5Update(&ctx, msg.data(), static_cast<uint32_t>(msg.size()));
    } else {
        for (std::size_t at = 0; at < msg.size(); at += piece) {
            const std::size_t n = std::min(piece, msg.size() - at);
            RTESec_MD5Update(&ctx, msg.data() + at, static_cast<uint32_t>(n));
        }
    }
    unsigned char digest[16];
    RTESec_MD5Final(digest, &ctx);
    // Final has to leave the whole context zero, buffered message bytes included, so each digest
    // made through this helper checks the clearing as well.
    const RTESec_MD5Context zero = {};
    EXPECT_EQ(std::memcmp(&ctx, &zero, sizeof ctx), 0) << "context not cleared";
    return ToHex(digest, 16);
}

// Every case of a digest file through one call, byte by byte and 63/64/65-byte pieces.
void CheckDigestFile(const std::string &path)
{
    const auto cases = testsupport::ReadVectorFile(path);
    // Without this an empty file would run the loop zero times and pass.
    ASSERT_FALSE(cases.empty());
    for (const auto &v : cases) {
        SCOPED_TRACE(v.Where());
        const Bytes msg = v.Hex("Msg");
        EXPECT_EQ(static_cast<long>(msg.size()), v.Int("Len"));
        const std::string want = v.Text("Digest");
        // The count is compared with nothing. It is read so that the check for unread fields at
        // the end of the loop can hold.
        v.Int("Count");
        // 63, 64 and 65 surround the 64-byte block: a piece that leaves the block one byte short,
        // one that fills it exactly, and one that spills a byte into the next.
        for (std::size_t piece : {0, 1, 63, 64, 65}) {
            SCOPED_TRACE(piece);
            EXPECT_EQ(Md5InPieces(msg, piece), want);
        }
        EXPECT_TRUE(v.Unread().empty());
    }
}

TEST(RTESecMD5, Rfc1321Suite)
{
    CLIENTRTE_REQUIRE_TESTDATA(path, "rfc1321-md5.txt");
    CheckDigestFile(path);
}

TEST(RTESecMD5, LengthsAroundTheLastBlockLimit)
{
    CheckDigestFile(std::string(CLIENTRTE_TEST_DATA_OWN) + "/md5-block-boundaries.txt");
}

TEST(RTESecMD5, ZeroLengthChangesNothing)
{
    RTESec_MD5Context ctx;
    // Init does not write the block, so the fill gives those bytes a known value before the whole
    // context is copied and compared.
    std::memset(&ctx, 0xa5, sizeof ctx);
    RTESec_MD5Init(&ctx);
    RTESec_MD5Update(&ctx, "abc", 3);
    RTESec_MD5Context before;
    std::memcpy(&before, &ctx, sizeof ctx);
    // The three bytes of "abc" are already buffered here, so a stray write into the block or a
    // change of the counter would show in the comparison.
    RTESec_MD5Update(&ctx, "x", 0);
    EXPECT_EQ(std::memcmp(&before, &ctx, sizeof ctx), 0);
}

TEST(RTESecMD5, InitSetsStartValuesAndLeavesBlock)
{
    RTESec_MD5Context ctx;
    // The fill is what tells bytes Init leaves alone from bytes it sets to zero.
    std::memset(&ctx, 0xa5, sizeof ctx);
    RTESec_MD5Init(&ctx);
    EXPECT_EQ(ctx.state[0], 0x67452301u);
    EXPECT_EQ(ctx.state[1], 0xefcdab89u);
    EXPECT_EQ(ctx.state[2], 0x98badcfeu);
    EXPECT_EQ(ctx.state[3], 0x10325476u);
    EXPECT_EQ(ctx.byteCount[0], 0u);
    EXPECT_EQ(ctx.byteCount[1], 0u);
    for (unsigned char b : ctx.block) {
        ASSERT_EQ(b, 0xa5);
    }
}

// A context set to have consumed close to or beyond 2^32 bytes: the carry goes
// into byteCount[1] and the bit length appended at the end covers both words.
// The digests were computed with an independent MD5 set to the same state.
TEST(RTESecMD5, ByteCountCarryAndBitLength)
{
    struct Case {
        uint32_t count0, count1, feed;
        const char *digest;
        uint32_t after0, after1;
    };
    // Row one: 0xfffffff0 + 32 is 0x100000010, so the low word becomes 0x10 and the high word 1.
    // Row three carries nothing between the counters, but times eight its total reaches the top
    // bit of a 64-bit length. Row four wraps both words to 0.
    const Case kCases[] = {
        {0xfffffff0u, 0x00000000u, 32, "5235e80cbcff7e9603207446b829a6f4", 0x10u, 1u},
        {0xffffffc0u, 0x00000005u, 64, "b9cc58acfca5e637acb1b6b62b15c12f", 0u, 6u},
        {0xe0000007u, 0x1fffffffu, 100, "3c721f7f55c6628a9fcc3815f16dba1f", 0xe000006bu,
         0x1fffffffu},
        {0xffffffffu, 0xffffffffu, 1, "bf9f6eea0cb6aa971fd80643d7c7956f", 0u, 0u},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.digest);
        RTESec_MD5Context ctx;
        RTESec_MD5Init(&ctx);
        ctx.byteCount[0] = c.count0;
        ctx.byteCount[1] = c.count1;
        // The low count modulo 64 says how many bytes already wait in the block: 48, 0, 7 and 63
        // for the four rows. The 0xee bytes behind them must not reach the digest.
        for (unsigned i = 0; i < 64; ++i) {
            ctx.block[i] = static_cast<unsigned char>(i < c.count0 % 64 ? i * 7 + 1 : 0xee);
        }
        // Has to hold the largest feed of the table, which is 100.
        unsigned char msg[200];
        for (unsigned i = 0; i < c.feed; ++i) {
            msg[i] = static_cast<unsigned char>(i * 13 + 5);
        }
        RTESec_MD5Update(&ctx, msg, c.feed);
        EXPECT_EQ(ctx.byteCount[0], c.after0);
        EXPECT_EQ(ctx.byteCount[1], c.after1);
        unsigned char digest[16];
        RTESec_MD5Final(digest, &ctx);
        EXPECT_EQ(ToHex(digest, 16), c.digest);
    }
}

TEST(RTESecMD5, CallerDataIsOnlyReadAtAnyAlignment)
{
    // 257 bytes are four whole blocks and one byte left over for the buffer.
    Bytes msg(257);
    for (std::size_t i = 0; i < msg.size(); ++i) {
        msg[i] = static_cast<unsigned char>(i * 3);
    }
    const std::string want = Md5InPieces(msg, 0);
    for (std::size_t offset = 1; offset < 8; ++offset) {
        Bytes room(offset + msg.size());
        std::memcpy(room.data() + offset, msg.data(), msg.size());
        // The comparison with this copy covers the bytes before the message too, so a write at any
        // place in the buffer is seen.
        const Bytes copy = room;
        RTESec_MD5Context ctx;
        RTESec_MD5Init(&ctx);
        RTESec_MD5Update(&ctx, room.data() + offset, static_cast<uint32_t>(msg.size()));
        unsigned char digest[16];
        RTESec_MD5Final(digest, &ctx);
        EXPECT_EQ(ToHex(digest, 16), want) << "offset " << offset;
        EXPECT_EQ(room, copy);
    }
}

#ifdef CLIENTRTE_HAVE_OPENSSL
TEST(RTESecMD5, RandomMessagesInRandomPiecesMatchOpenSSL)
{
    // The fixed seed repeats the same sequence on each run, so a failing round can be reproduced.
    std::mt19937 rng(20261218);
    for (int round = 0; round < 300; ++round) {
        const std::size_t len = std::uniform_int_distribution<std::size_t>(0, 2000)(rng);
        const Bytes msg = cryptotest::RandomBytes(rng, len);
        RTESec_MD5Context ctx;
        RTESec_MD5Init(&ctx);
        cryptotest::FeedInPieces(rng, msg, 150, [&](const unsigned char *p, std::size_t n) {
            RTESec_MD5Update(&ctx, p, static_cast<uint32_t>(n));
        });
        unsigned char digest[16];
        RTESec_MD5Final(digest, &ctx);
        ASSERT_EQ(ToHex(digest, 16), testsupport::ToHex(cryptotest::OpenSSLDigest(EVP_md5(), msg)))
            << "length " << len;
    }
}
#endif

}  // namespace
