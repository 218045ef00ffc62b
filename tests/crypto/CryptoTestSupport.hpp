// Helpers shared by the crypto tests: a raw allocator that counts and can be
// broken, feeding data in random pieces, and OpenSSL oracles when present.
#ifndef CLIENTRTE_TESTS_CRYPTO_SUPPORT_HPP
#define CLIENTRTE_TESTS_CRYPTO_SUPPORT_HPP

#include <sys/resource.h>

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "KORVAMem_IRawAllocator.hpp"
#include "support/Hex.h"

#ifdef CLIENTRTE_HAVE_OPENSSL
#include <openssl/evp.h>
#include <openssl/hmac.h>
#endif

namespace cryptotest {

using testsupport::Bytes;

// Counts calls, can return null, and lets a test look at a block just before
// it goes back.
class CountingAllocator : public KORVAMem_IRawAllocator {
public:
    void *Allocate(std::size_t byteCount) override
    {
        ++allocations;
        lastSize = byteCount;
        if (failAll) {
            return nullptr;
        }
        lastBlock = std::malloc(byteCount);
        return lastBlock;
    }
    void Deallocate(void *block) override
    {
        ++deallocations;
        lastGivenBack = block;
        if (onDeallocate) {
            onDeallocate(block);
        }
        std::free(block);
    }

    int allocations = 0;
    int deallocations = 0;
    std::size_t lastSize = 0;
    void *lastBlock = nullptr;  // the last block handed out
    void *lastGivenBack = nullptr;
    bool failAll = false;
    std::function<void(void *)> onDeallocate;
};

// Random bytes of a seeded generator.
inline Bytes RandomBytes(std::mt19937 &rng, std::size_t n)
{
    Bytes b(n);
    for (auto &c : b) {
        c = static_cast<unsigned char>(rng());
    }
    return b;
}

// Calls feed(pointer, length) over `data` in random pieces of 0 to maxPiece bytes.
inline void FeedInPieces(std::mt19937 &rng, const Bytes &data, std::size_t maxPiece,
                         const std::function<void(const unsigned char *, std::size_t)> &feed)
{
    std::size_t at = 0;
    while (at < data.size()) {
        std::size_t n = std::uniform_int_distribution<std::size_t>(0, maxPiece)(rng);
        if (n > data.size() - at) {
            n = data.size() - at;
        }
        feed(data.data() + at, n);
        at += n;
    }
}

// While it lives, the process may open no further descriptor: open fails for
// real with EMFILE. Nothing may print or open files in between.
class NoDescriptorsLeft {
public:
    NoDescriptorsLeft()
    {
        getrlimit(RLIMIT_NOFILE, &m_Saved);
        struct rlimit none = m_Saved;
        none.rlim_cur = 0;
        m_Ok = setrlimit(RLIMIT_NOFILE, &none) == 0;
    }
    ~NoDescriptorsLeft() { setrlimit(RLIMIT_NOFILE, &m_Saved); }
    NoDescriptorsLeft(const NoDescriptorsLeft &) = delete;
    NoDescriptorsLeft &operator=(const NoDescriptorsLeft &) = delete;
    bool Ok() const { return m_Ok; }

private:
    struct rlimit m_Saved;
    bool m_Ok = false;
};

#ifdef CLIENTRTE_HAVE_OPENSSL
inline Bytes OpenSSLDigest(const EVP_MD *md, const Bytes &data)
{
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), out.data(), &n, md, nullptr);
    out.resize(n);
    return out;
}

inline Bytes OpenSSLHmac(const EVP_MD *md, const Bytes &key, const Bytes &data)
{
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int n = 0;
    static const unsigned char kNoKey = 0;
    HMAC(md, key.empty() ? &kNoKey : key.data(), static_cast<int>(key.size()), data.data(),
         data.size(), out.data(), &n);
    out.resize(n);
    return out;
}
#endif

}  // namespace cryptotest

#endif
