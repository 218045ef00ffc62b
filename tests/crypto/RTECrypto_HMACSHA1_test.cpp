// The HMAC-SHA1 class: RFC 2202, the NIST and Wycheproof vectors with their
// truncated tags, keying rules, and random keys and messages against OpenSSL,
// the vectors and the random cases at every SHA-1 compression the processor runs.
#include "RTECrypto_HMACSHA1.hpp"

#include <fstream>
#include <sstream>
#include <vector>

#include "crypto/HmacObjectChecks.hpp"
#include "crypto/Sha1Paths.hpp"

namespace {

using cryptotest::Bytes;
using cryptotest::Sha1Path;
using cryptotest::Sha1Paths;
using cryptotest::UseSha1Path;

// Goes through the RFC 2202 file once for each SHA-1 compression that Sha1Paths lists, so a fault
// in one compression shows under its own name and is not mistaken for one in the keying.
TEST(RTECryptoHMACSHA1, Rfc2202)
{
    CLIENTRTE_REQUIRE_TESTDATA(path, "rfc2202-hmac-sha1.txt");
    for (const Sha1Path &sha1 : Sha1Paths()) {
        SCOPED_TRACE(sha1.name);
        // The object lives to the end of the loop body, so the choice of compression spans the
        // whole check.
        const UseSha1Path use(sha1);
        cryptotest::CheckRfc2202<RTECrypto_HMACSHA1>(path, 20);
    }
}

TEST(RTECryptoHMACSHA1, NistCavpTruncatedMacs)
{
    CLIENTRTE_REQUIRE_TESTDATA(path, "nist-cavp-hmac-sha1-L20.rsp");
    const auto cases = testsupport::ReadVectorFile(path);
    const std::vector<Sha1Path> paths = Sha1Paths();
    int checked = 0;
    for (const auto &v : cases) {
        // An entry without a Mac is no test case; the total at the end shows that this skip did
        // not swallow real ones.
        if (!v.Has("Mac")) {
            continue;
        }
        SCOPED_TRACE(v.Where());
        EXPECT_EQ(v.Section(), "[L=20]");
        // The value is dropped: Count is read so that it is not among the fields that Unread
        // reports below.
        v.Int("Count");
        const Bytes key = v.Hex("Key");
        EXPECT_EQ(static_cast<long>(key.size()), v.Int("Klen"));
        const int tlen = static_cast<int>(v.Int("Tlen"));
        const Bytes msg = v.Hex("Msg");
        const std::string mac = v.Text("Mac");
        for (const Sha1Path &sha1 : paths) {
            const UseSha1Path use(sha1);
            // Tlen counts bytes and the MAC is compared as hex, so a Tlen of 10 gives 20
            // characters.
            EXPECT_EQ(cryptotest::ObjectMac<RTECrypto_HMACSHA1>(key, msg, tlen), mac) << sha1.name;
        }
        EXPECT_TRUE(v.Unread().empty());
        ++checked;
    }
    EXPECT_EQ(checked, 300);
}

// The value of the JSON string field `name` at or after `from`; `at` is set after it.
std::string JsonString(const std::string &text, const std::string &name, std::size_t from,
                       std::size_t &at)
{
    const std::string marker = "\"" + name + "\": \"";
    const std::size_t b = text.find(marker, from);
    // A missing field sets `at` to npos. A search that starts at npos finds nothing either, so in
    // a chain of calls the failure carries through to the last one.
    if (b == std::string::npos) {
        at = std::string::npos;
        return "";
    }
    const std::size_t s = b + marker.size();
    // The value runs to the next quote, which suits the hex strings and plain words read here, as
    // they hold no escaped quotes.
    const std::size_t e = text.find('"', s);
    at = e;
    return text.substr(s, e - s);
}

// Valid tags must equal the computed, truncated MAC; invalid ones must differ.
TEST(RTECryptoHMACSHA1, WycheproofTags)
{
    CLIENTRTE_REQUIRE_TESTDATA(path, "wycheproof-hmac_sha1_test.json");
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    const std::vector<Sha1Path> paths = Sha1Paths();
    int valid = 0, invalid = 0;
    std::size_t pos = 0;
    int tagBits = 0;
    for (;;) {
        const std::size_t test = text.find("\"tcId\"", pos);
        if (test == std::string::npos) {
            break;
        }
        // The tag size stands ahead of the cases it applies to, so the search goes backwards from
        // the case to the nearest one. The 11 and the 8 below skip the quoted name, the colon and
        // the space.
        const std::size_t group = text.rfind("\"tagSize\": ", test);
        ASSERT_NE(group, std::string::npos);
        tagBits = std::atoi(text.c_str() + group + 11);
        const int tcId = std::atoi(text.c_str() + test + 8);
        SCOPED_TRACE(tcId);
        std::size_t at;
        // The fields are read in file order, key, msg, tag, result, each search starting where the
        // last one ended. One check of `at` after the fourth therefore covers them all.
        const Bytes key = testsupport::FromHex(JsonString(text, "key", test, at));
        const Bytes msg = testsupport::FromHex(JsonString(text, "msg", at, at));
        const std::string tag = JsonString(text, "tag", at, at);
        const std::string result = JsonString(text, "result", at, at);
        ASSERT_NE(at, std::string::npos);
        // A hex digit holds 4 bits, so a 160-bit tag has 40 digits.
        ASSERT_EQ(tag.size() * 4, static_cast<std::size_t>(tagBits));
        for (const Sha1Path &sha1 : paths) {
            const UseSha1Path use(sha1);
            const std::string mac = cryptotest::ObjectMac<RTECrypto_HMACSHA1>(key, msg,
                                                                              tagBits / 8);
            if (result == "valid") {
                EXPECT_EQ(mac, tag) << sha1.name;
            } else {
                EXPECT_EQ(result, "invalid");
                EXPECT_NE(mac, tag) << sha1.name;
            }
        }
        // Counted outside the loop over the compressions, so the totals do not depend on the
        // processor.
        if (result == "valid") {
            ++valid;
        } else {
            ++invalid;
        }
        pos = at;
    }
    EXPECT_EQ(valid, 66);
    EXPECT_EQ(invalid, 104);
}

TEST(RTECryptoHMACSHA1, LengthsKeysAndNoPrecomputation)
{
    cryptotest::CheckObjectRules<RTECrypto_HMACSHA1>(20, RTECrypto_MAC::SHA1);
}

#ifdef CLIENTRTE_HAVE_OPENSSL
TEST(RTECryptoHMACSHA1, RandomKeysAndMessagesMatchOpenSSL)
{
    for (const Sha1Path &sha1 : Sha1Paths()) {
        SCOPED_TRACE(sha1.name);
        const UseSha1Path use(sha1);
        // Each call seeds its own generator with 2202, so all compressions meet the same 200 keys
        // and messages.
        cryptotest::CheckAgainstOpenSSL<RTECrypto_HMACSHA1>(EVP_sha1(), 2202);
    }
}
#endif

}  // namespace
