// The digest factory and the digest objects it makes: allocator use, the
// exception path, wiping in destroy, and the MD5 and SHA-1 objects' results.
#include "RTECrypto_MAC.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

#include "RTECrypto_MD5.hpp"
#include "RTECrypto_SHA1.hpp"
#include "crypto/CryptoTestSupport.hpp"
#include "crypto/FactoryChecks.hpp"
#include "crypto/Sha1Paths.hpp"
#include "support/VectorFile.h"

namespace {

using cryptotest::Bytes;
using cryptotest::CountingAllocator;
using testsupport::ToHex;

// True when `n` bytes at `p` are all zero.
bool AllZero(const void *p, std::size_t n)
{
    // The bytes of any object may be read through unsigned char. With `n` of 0 the loop does not
    // run and the answer is true.
    const unsigned char *b = static_cast<const unsigned char *>(p);
    for (std::size_t i = 0; i < n; ++i) {
        if (b[i] != 0) {
            return false;
        }
    }
    return true;
}

// Hashes `msg` in one update and returns the digest in hex. It starts with init, so one object can
// serve for many messages, and it takes the length from getLength, so it works for both digests
// through the base class.
std::string Digest(RTECrypto_MAC &d, const Bytes &msg)
{
    d.init(nullptr, 0);
    d.update(msg.data(), static_cast<int>(msg.size()));
    Bytes out(d.getLength());
    d.final(out.data(), d.getLength());
    return ToHex(out);
}

// The table that the shared factory checks run over. The sizes are those of the derived classes,
// since that is what the factory must ask the allocator for.
const cryptotest::FactoryKind<RTECrypto_MAC> kKinds[] = {
    {RTECrypto_MAC::MD5, sizeof(RTECrypto_MD5), true},
    {RTECrypto_MAC::SHA1, sizeof(RTECrypto_SHA1), true},
};

// After the shared check of blocks and tags, the digests of "abc" show that each tag led to the
// class that computes it; the tag and the size alone would not prove that.
TEST(RTECryptoMAC, CreateInstanceMakesBothDigestKinds)
{
    cryptotest::CheckCreateInstance(kKinds);

    CountingAllocator alloc;
    RTECrypto_MAC *md5 = RTECrypto_MAC::createInstance(RTECrypto_MAC::MD5, alloc);
    ASSERT_NE(md5, nullptr);
    RTECrypto_MAC *sha1 = RTECrypto_MAC::createInstance(RTECrypto_MAC::SHA1, alloc);
    ASSERT_NE(sha1, nullptr);
    EXPECT_EQ(md5->getLength(), 16);
    EXPECT_EQ(Digest(*md5, {'a', 'b', 'c'}), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(sha1->getLength(), 20);
    EXPECT_EQ(Digest(*sha1, {'a', 'b', 'c'}), "a9993e364706816aba3e25717850c26c9cd0d89d");
    RTECrypto_MAC::destroy(md5);
    RTECrypto_MAC::destroy(sha1);
    EXPECT_EQ(alloc.deallocations, 2);
}

TEST(RTECryptoMAC, OtherTypesAskTheAllocatorForNothing)
{
    cryptotest::CheckOtherTypesAskForNothing<RTECrypto_MAC>();
}

// The constructors are set to throw during this check, so a plain null shows that the result of
// the allocation is tested before anything is built in it.
TEST(RTECryptoMAC, NoMemoryGivesNullAndRunsNoConstructor) { cryptotest::CheckNoMemory(kKinds); }

TEST(RTECryptoMAC, ThrowingConstructorGivesTheBlockBackOnce)
{
    cryptotest::CheckThrowingConstructor(kKinds);
}

// destroy overwrites the hashing state before Deallocate sees the block.
TEST(RTECryptoMAC, DestroyWipesBeforeGivingBack)
{
    CountingAllocator alloc;
    const Bytes msg(100, 0xab);

    RTECrypto_MAC *md5 = RTECrypto_MAC::createInstance(RTECrypto_MAC::MD5, alloc);
    ASSERT_NE(md5, nullptr);
    // 100 bytes are one full 64-byte block and 36 more, so the context holds both a changed
    // chaining state and buffered message bytes.
    md5->update(msg.data(), 100);
    RTECrypto_MD5 *m = static_cast<RTECrypto_MD5 *>(md5);
    // The hook receives only the address of the block, so the place of the context is kept as an
    // offset from the start of the object, which is also the start of the block.
    const std::size_t at = reinterpret_cast<char *>(&m->m_Context) - reinterpret_cast<char *>(md5);
    // A context that was zero from the start would make the check in the hook pass without any
    // wiping.
    ASSERT_FALSE(AllZero(&m->m_Context, sizeof m->m_Context));
    bool wiped = false;
    // The look has to happen inside the deallocation: once destroy has returned, the block no
    // longer belongs to the test and may not be read.
    alloc.onDeallocate = [&](void *b) {
        wiped = AllZero(static_cast<char *>(b) + at, sizeof(RTESec_MD5Context));
    };
    RTECrypto_MAC::destroy(md5);
    EXPECT_EQ(alloc.deallocations, 1);
    EXPECT_TRUE(wiped);

    RTECrypto_MAC *sha1 = RTECrypto_MAC::createInstance(RTECrypto_MAC::SHA1, alloc);
    ASSERT_NE(sha1, nullptr);
    sha1->update(msg.data(), 100);
    RTECrypto_SHA1 *s = static_cast<RTECrypto_SHA1 *>(sha1);
    s->m_Finished = 1;  // so that the one-byte field is checked as well
    struct Field {
        std::size_t at, size;
    };
    auto field = [&](const void *p, std::size_t n) {
        return Field{
            static_cast<std::size_t>(static_cast<const char *>(p) - reinterpret_cast<char *>(sha1)),
            n};
    };
    // The fields are checked one by one because the object also holds its tag and its allocator
    // pointer, which are not hashing state.
    const Field fields[] = {
        field(s->m_H, sizeof s->m_H), field(s->m_ByteCount, sizeof s->m_ByteCount),
        field(&s->m_Pending, sizeof s->m_Pending), field(s->m_Block, sizeof s->m_Block),
        field(&s->m_Finished, sizeof s->m_Finished)};
    for (const Field &f : fields) {
        ASSERT_FALSE(AllZero(reinterpret_cast<char *>(sha1) + f.at, f.size)) << f.at;
    }
    // Each field found zero adds 1, so the 5 expected below also fails if the hook never ran.
    int zeroFields = 0;
    alloc.onDeallocate = [&](void *b) {
        for (const Field &f : fields) {
            zeroFields += AllZero(static_cast<char *>(b) + f.at, f.size);
        }
    };
    RTECrypto_MAC::destroy(sha1);
    EXPECT_EQ(zeroFields, 5);
}

TEST(RTECryptoMAC, DestroyOfNullAndOfObjectsWithoutAllocator)
{
    RTECrypto_MAC::destroy(nullptr);

    // Not from the factory: wiped, memory left with its owner.
    RTECrypto_MD5 md5;
    md5.update("abc", 3);
    RTECrypto_MAC::destroy(&md5);
    EXPECT_TRUE(AllZero(&md5.m_Context, sizeof md5.m_Context));
    // The tag survives, so the wipe covers the hashing state and not the whole object.
    EXPECT_EQ(md5.m_Type, RTECrypto_MAC::MD5);

    // A tag destroy does not know: no clean-up, memory given back.
    CountingAllocator alloc;
    RTECrypto_MAC *obj = RTECrypto_MAC::createInstance(RTECrypto_MAC::MD5, alloc);
    ASSERT_NE(obj, nullptr);
    obj->update("abc", 3);
    // The tag selects the clean-up, while the allocator pointer alone decides whether memory goes
    // back. With a tag of 7 the first is left out and the second still happens.
    obj->m_Type = static_cast<RTECrypto_MAC::Type>(7);
    bool untouched = false;
    // Copied before destroy, as the hook needs something to compare the block with.
    const RTESec_MD5Context before = static_cast<RTECrypto_MD5 *>(obj)->m_Context;
    alloc.onDeallocate = [&](void *b) {
        untouched = std::memcmp(&static_cast<RTECrypto_MD5 *>(b)->m_Context, &before,
                                sizeof before) == 0;
    };
    RTECrypto_MAC::destroy(obj);
    EXPECT_EQ(alloc.deallocations, 1);
    EXPECT_TRUE(untouched);
}

TEST(RTECryptoMAC, DigestObjectsOverTheRfc1321Suite)
{
    CLIENTRTE_REQUIRE_TESTDATA(path, "rfc1321-md5.txt");
    // One object serves the whole suite, so a message that left traces behind after init would
    // spoil the digest of the next.
    RTECrypto_MD5 md5;
    for (const auto &v : testsupport::ReadVectorFile(path)) {
        SCOPED_TRACE(v.Where());
        const Bytes msg = v.Hex("Msg");
        EXPECT_EQ(Digest(md5, msg), v.Text("Digest"));
    }
}

// FIPS 180-4 example messages, the NIST long message and the boundary lengths.
TEST(RTECryptoMAC, Sha1KnownAnswers)
{
    struct Case {
        std::string msg;
        const char *digest;
    };
    // SHA-1 padding needs at least 9 bytes, a marker byte and an 8-byte length: 55 + 9 = 64 just
    // fills one block, 56 spills into a second, and 64 puts all the padding into a block of its
    // own.
    const Case kCases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqr"
         "lmnopqrsmnopqrstnopqrstu",
         "a49b2446a02c645bf419f995b67091253a04a259"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {std::string(55, 'x'), "cef734ba81a024479e09eb5a75b6ddae62e6abf1"},
        {std::string(56, 'x'), "901305367c259952f4e7af8323f480d59f81335b"},
        {std::string(64, 'x'), "bb2fa3ee7afb9f54c6dfb5d021f14b1ffe40c163"},
    };
    RTECrypto_SHA1 sha1;
    for (const cryptotest::Sha1Path &path : cryptotest::Sha1Paths()) {
        SCOPED_TRACE(path.name);
        const cryptotest::UseSha1Path use(path);
        for (const Case &c : kCases) {
            SCOPED_TRACE(c.msg.size());
            const Bytes msg(c.msg.begin(), c.msg.end());
            EXPECT_EQ(Digest(sha1, msg), c.digest);
            // Pieces of 1 fill a block byte by byte, 63 stops one short so that the next piece
            // straddles the boundary, and 65 is a whole block with one byte over.
            for (std::size_t piece : {1, 63, 65}) {
                if (msg.size() > 1000) {
                    break;  // the million bytes once, in one call, are enough
                }
                // Starts a new message after the final of the round before. For the empty message
                // the loop below does not run, and final follows init directly.
                sha1.init();
                for (std::size_t at = 0; at < msg.size(); at += piece) {
                    sha1.update(msg.data() + at,
                                static_cast<int>(std::min(piece, msg.size() - at)));
                }
                unsigned char out[20];
                sha1.final(out, 20);
                EXPECT_EQ(ToHex(out, 20), c.digest) << "piece " << piece;
            }
        }
    }
}

// The SHA-1 digest of `msg`, fed as two updates split at `split`.
std::string Sha1Of(const Bytes &msg, std::size_t split = 0)
{
    RTECrypto_SHA1 sha1;
    // No init is called, so this also relies on the constructor leaving the object ready. With a
    // split of 0 the first update is empty and the second takes the whole message.
    sha1.update(msg.data(), static_cast<int>(split));
    sha1.update(msg.data() + split, static_cast<int>(msg.size() - split));
    unsigned char out[20];
    sha1.final(out, 20);
    return ToHex(out, 20);
}

// A compression faster than the portable one, by the name the stand-in gives
// it, and what a processor lacks where it cannot run.
struct FastSha1 {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char *name;
    // Must be spelled as Sha1Paths spells it; a name not found there makes the test skip.
    const char *path;
    const char *needs;
};

class RTECryptoSHA1Fast : public testing::TestWithParam<FastSha1> {};
// On other processors there is no table and no instantiation below, which GoogleTest would
// otherwise report as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RTECryptoSHA1Fast);

#if defined(__x86_64__) || defined(__aarch64__)
const FastSha1 kFastSha1[] = {
#if defined(__x86_64__)
    {"Sse2Schedule", "sse2", "SSE2"},
    {"Avx2Schedule", "avx2", "AVX2 and BMI2"},
    {"ShaExtensions", "sha-extensions", "the SHA extensions"},
#elif defined(__aarch64__)
    {"CryptoExtension", "crypto-extension",
     "the SHA1 instructions of the crypto extension (under qemu: -cpu max)"},
#endif
};
#endif

// The fast compression gives the portable one's digests: random messages up
// to 4 KiB fed in random pieces, and every split into two updates of
// messages around the block and padding boundaries.
TEST_P(RTECryptoSHA1Fast, MatchesPortable)
{
    // `fast` points into this vector, which therefore has to stay alive and unchanged to the end
    // of the test.
    const std::vector<cryptotest::Sha1Path> paths = cryptotest::Sha1Paths();
    const cryptotest::Sha1Path *fast = nullptr;
    for (const cryptotest::Sha1Path &p : paths) {
        fast = p.name == GetParam().path ? &p : fast;
    }
    if (fast == nullptr) {
        GTEST_SKIP() << GetParam().path << " does not run here: the processor lacks "
                     << GetParam().needs;
    }
    // The first entry supplies the expected digests, so the comparison means something only if it
    // is the portable one.
    ASSERT_EQ(paths.front().name, "portable");

    std::mt19937 rng(4096);
    for (int round = 0; round < 300; ++round) {
        const Bytes msg = cryptotest::RandomBytes(rng,
                                                  std::uniform_int_distribution<int>(0, 4096)(rng));
        SCOPED_TRACE(msg.size());
        std::string want;
        {
            // The inner block ends the portable choice before the fast one is made, so the two
            // never overlap.
            const cryptotest::UseSha1Path use(paths.front());
            want = Sha1Of(msg);
        }
        const cryptotest::UseSha1Path use(*fast);
        RTECrypto_SHA1 sha1;
        cryptotest::FeedInPieces(rng, msg, 300, [&](const unsigned char *p, std::size_t n) {
            sha1.update(p, static_cast<int>(n));
        });
        unsigned char out[20];
        sha1.final(out, 20);
        ASSERT_EQ(ToHex(out, 20), want);
    }
    // The padding of 55 and 119 bytes just fits into one and two blocks (119 + 9 = 128), while 56
    // and 120 need one block more. 200 and 1000 bring several whole blocks into one update.
    for (std::size_t length : {55, 56, 64, 119, 120, 200, 1000}) {
        SCOPED_TRACE(length);
        const Bytes msg = cryptotest::RandomBytes(rng, length);
        std::string want;
        {
            const cryptotest::UseSha1Path use(paths.front());
            want = Sha1Of(msg);
        }
        const cryptotest::UseSha1Path use(*fast);
        // Both ends are included: at 0 the first update is empty, at `length` the second one is.
        for (std::size_t split = 0; split <= length; ++split) {
            ASSERT_EQ(Sha1Of(msg, split), want) << "split at " << split;
        }
    }
}

#if defined(__x86_64__) || defined(__aarch64__)
INSTANTIATE_TEST_SUITE_P(Paths, RTECryptoSHA1Fast, testing::ValuesIn(kFastSha1),
                         [](const testing::TestParamInfo<FastSha1> &info) {
                             return std::string(info.param.name);
                         });
#endif

// The compression chosen from the processor and CLIENTRTE_SIMD: the fastest
// one unless the variable asks for scalar or names no level, which leave
// every processor-specific method out. The log names the compressions here.
TEST(RTECryptoMAC, Sha1PathFromTheEnvironment)
{
    const std::vector<cryptotest::Sha1Path> paths = cryptotest::Sha1Paths();
    std::string list;
    for (const cryptotest::Sha1Path &p : paths) {
        list += " " + p.name;
    }
    std::cout << "SHA-1 compressions on this processor:" << list << "\n";
    // Relies on the order of Sha1Paths, the portable compression first and the fastest last.
    const std::string fastest = paths.back().name;
#if defined(__x86_64__)
    // Checked in both directions: the SHA instructions must come last where the hardware has them
    // and must not be there where it lacks them.
    EXPECT_EQ(fastest == "sha-extensions", RTE_Simd::HardwareHasSHA());
#elif defined(__aarch64__)
    EXPECT_EQ(fastest == "crypto-extension", RTE_Simd::HardwareHasSHA());
#endif

    const char *saved = std::getenv("CLIENTRTE_SIMD");
    // The text is copied because setenv may overwrite what getenv pointed to. After this `saved`
    // is only compared with null, which keeps an unset variable apart from an empty one.
    const std::string savedValue = saved != nullptr ? saved : "";
    const struct {
        const char *value;  // nullptr: unset
        std::string path;
    } kCases[] = {
        {nullptr, fastest},
        {"", fastest},
        {"scalar", "portable"},
        {"no-such-level", "portable"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.value != nullptr ? c.value : "(unset)");
        if (c.value != nullptr) {
            setenv("CLIENTRTE_SIMD", c.value, 1);
        } else {
            unsetenv("CLIENTRTE_SIMD");
        }
        // Has to follow the change of the variable, so that the compression is chosen again from
        // the new value.
        RTE_Simd::Force(-1);
        EXPECT_EQ(RTECrypto_TestingSHA1Path(), c.path);
    }
    if (saved != nullptr) {
        setenv("CLIENTRTE_SIMD", savedValue.c_str(), 1);
    } else {
        unsetenv("CLIENTRTE_SIMD");
    }
    // Makes the choice once more from the restored variable, so that later tests do not inherit
    // the last case.
    RTE_Simd::Force(-1);
}

TEST(RTECryptoMAC, DigestFinalLengthsAndKeylessInit)
{
    for (auto type : {RTECrypto_MAC::MD5, RTECrypto_MAC::SHA1}) {
        SCOPED_TRACE(type);
        CountingAllocator alloc;
        RTECrypto_MAC *d = RTECrypto_MAC::createInstance(type, alloc);
        ASSERT_NE(d, nullptr);
        const std::string full = Digest(*d, {'a', 'b', 'c'});
        const int n = d->getLength();
        // Nothing, a refused length, a truncated digest, the exact length and one beyond it. The
        // largest, 20 + 8 = 28, still leaves bytes of `out` to check.
        for (int length : {0, -1, 5, n, n + 8}) {
            SCOPED_TRACE(length);
            unsigned char out[40];
            std::memset(out, 0xee, sizeof out);
            d->init("ignored key", 11);  // a plain digest takes no key
            d->update("abc", 3);
            // Neither call may add to the message: `full` was computed from "abc" alone.
            d->update("zzz", 0);
            d->update("zzz", -3);
            d->final(out, length);
            // A byte is two hex digits, so a length of 5 compares 10 characters. For MD5 a length
            // of 24 is cut to 16, and -1 counts as 0.
            const int written = length < 0 ? 0 : std::min(length, n);
            EXPECT_EQ(ToHex(out, written), full.substr(0, 2 * written));
            // The 0xee fill shows that final wrote nothing past the bytes it owes.
            for (std::size_t i = written; i < sizeof out; ++i) {
                ASSERT_EQ(out[i], 0xee) << i;
            }
        }
        // precalc and import do nothing.
        unsigned char buf[32];
        std::memset(buf, 0x11, sizeof buf);
        d->precalc(buf, 32);
        d->import(buf, 32);
        for (unsigned char b : buf) {
            ASSERT_EQ(b, 0x11);
        }
        RTECrypto_MAC::destroy(d);
    }
}

#ifdef CLIENTRTE_HAVE_OPENSSL
TEST(RTECryptoMAC, RandomMessagesMatchOpenSSL)
{
    std::mt19937 rng(180);
    const std::vector<cryptotest::Sha1Path> paths = cryptotest::Sha1Paths();
    RTECrypto_MD5 md5;
    RTECrypto_SHA1 sha1;
    for (int round = 0; round < 200; ++round) {
        const Bytes msg = cryptotest::RandomBytes(rng,
                                                  std::uniform_int_distribution<int>(0, 1500)(rng));
        SCOPED_TRACE(msg.size());
        // The rounds take the compressions in turn; with four of them, each would serve 50 of the
        // 200 rounds.
        const cryptotest::Sha1Path &path = paths[static_cast<std::size_t>(round) % paths.size()];
        SCOPED_TRACE(path.name);
        const cryptotest::UseSha1Path use(path);
        // Both objects are used through the base class and are kept for all rounds, so init has to
        // clear what the previous message left.
        for (RTECrypto_MAC *d :
             {static_cast<RTECrypto_MAC *>(&md5), static_cast<RTECrypto_MAC *>(&sha1)}) {
            d->init(nullptr, 0);
            cryptotest::FeedInPieces(rng, msg, 130, [&](const unsigned char *p, std::size_t n) {
                d->update(p, static_cast<int>(n));
            });
            Bytes out(d->getLength());
            d->final(out.data(), d->getLength());
            ASSERT_EQ(out, cryptotest::OpenSSLDigest(d == &md5 ? EVP_md5() : EVP_sha1(), msg));
        }
    }
}
#endif

}  // namespace
