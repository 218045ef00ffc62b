// MD5, HMAC-MD5 and HMAC-SHA1 of the library beside OpenSSL's libcrypto; the
// SHA-1 rows at the compression the process chooses (BM_SHA1/<size>), as a
// client gets it, and at every compression the processor runs
// (BM_SHA1/<path>/<size>).
#include <benchmark/benchmark.h>
#include <clientrte/clientrte.h>

#include <cstring>
#include <string>
#include <vector>

#include "crypto/Sha1Paths.hpp"

#if __has_include(<openssl/evp.h>)
// Both the OpenSSL benchmark bodies and their registrations in main test this macro, so a build
// without the headers still compiles and reports the library's rows alone.
#define CRYPTO_BENCH_OPENSSL 1
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/hmac.h>
#endif

namespace {

// Byte i is (i * 131 + 7) mod 256, so the data starts 7, 138, 13. Because 131 is odd, 256
// consecutive bytes hold 256 different values. The result depends on n alone, which gives the
// library and OpenSSL rows of one size the same message.
std::vector<unsigned char> Data(std::size_t n)
{
    std::vector<unsigned char> d(n);
    for (std::size_t i = 0; i < n; ++i) {
        d[i] = static_cast<unsigned char>(i * 131 + 7);
    }
    return d;
}

const unsigned char kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Passed to Apply, this adds three runs to a row; the benchmark body reads the size back as
// state.range(0).
void Sizes(benchmark::internal::Benchmark *b) { b->Arg(64)->Arg(1024)->Arg(1 << 20); }

void BM_MD5(benchmark::State &state)
{
    const auto data = Data(static_cast<std::size_t>(state.range(0)));
    unsigned char digest[16];
    for (auto _ : state) {
        // A new context per iteration puts initialisation and the final padding into the measured
        // time. At 64 bytes that matters: the padding no longer fits the message block, so MD5
        // runs two compressions, not one.
        RTESec_MD5Context ctx;
        RTESec_MD5Init(&ctx);
        RTESec_MD5Update(&ctx, data.data(), static_cast<uint32_t>(data.size()));
        RTESec_MD5Final(digest, &ctx);
        benchmark::DoNotOptimize(digest);
    }
    // The rate counts message bytes, not the padding that is also hashed.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_MD5)->Apply(Sizes);

// Three compressions and nothing else of note: the least work of an HMAC-MD5
// of a 64-byte message from a precomputed state.
void BM_MD5ThreeCompressions(benchmark::State &state)
{
    // 192 bytes are three 64-byte MD5 blocks. They stand for the message block, the inner padding
    // block and the outer block holding the inner digest.
    const auto data = Data(192);
    RTESec_MD5Context ctx;
    // Initialised once and never finalised: the state chains from one iteration to the next. As
    // 192 is a multiple of the block size, an update begins and ends on a block boundary.
    RTESec_MD5Init(&ctx);
    for (auto _ : state) {
        RTESec_MD5Update(&ctx, data.data(), 192);
        benchmark::DoNotOptimize(ctx.state);
    }
}
BENCHMARK(BM_MD5ThreeCompressions);

void BM_HMACMD5OneShot(benchmark::State &state)
{
    const auto msg = Data(64);
    unsigned char mac[16];
    for (auto _ : state) {
        // Keyed on every call. By the HMAC definition a 64-byte message then costs five
        // compressions: inner key block, message, inner padding, outer key block and outer digest
        // block.
        HMACMD5(msg.data(), 64, kKey, sizeof kKey, mac);
        benchmark::DoNotOptimize(mac);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64);
}
BENCHMARK(BM_HMACMD5OneShot);

void BM_HMACMD5Imported(benchmark::State &state)
{
    const auto msg = Data(64);
    RTESec_HMACMD5State stored;
    // The key is processed once, outside the timed loop, which is what separates this row from
    // BM_HMACMD5OneShot.
    HMACMD5Precalc(stored, kKey, sizeof kKey);
    unsigned char mac[16];
    for (auto _ : state) {
        RTESec_HMACMD5Context ctx;
        // The context is loaded from the stored state again for each message, because the update
        // and final calls below work on it. The message goes straight into the inner MD5 context.
        HMACMD5Import(&ctx, stored);
        RTESec_MD5Update(&ctx.inner, msg.data(), 64);
        HMACMD5Final(mac, &ctx);
        benchmark::DoNotOptimize(mac);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64);
}
BENCHMARK(BM_HMACMD5Imported);

// The shared loop for SHA-1. main registers it directly for the process's own choice, and BM_SHA1
// calls it for a given path. One object serves the whole run, with init starting each message.
void Sha1Digests(benchmark::State &state)
{
    const auto data = Data(static_cast<std::size_t>(state.range(0)));
    RTECrypto_SHA1 sha1;
    unsigned char digest[20];
    for (auto _ : state) {
        sha1.init();
        sha1.update(data.data(), static_cast<int>(data.size()));
        sha1.final(digest, 20);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_SHA1(benchmark::State &state, const cryptotest::Sha1Path &path)
{
    // A named local lives until Sha1Digests has returned; an unnamed temporary would be destroyed
    // before the loop started.
    const cryptotest::UseSha1Path use(path);
    Sha1Digests(state);
}

// Every message keyed afresh through the class: init with the key, update, final.
void HmacSha1Macs(benchmark::State &state)
{
    const auto data = Data(static_cast<std::size_t>(state.range(0)));
    RTECrypto_HMACSHA1 hmac;
    unsigned char mac[20];
    for (auto _ : state) {
        hmac.init(kKey, sizeof kKey);
        hmac.update(data.data(), static_cast<int>(data.size()));
        hmac.final(mac, 20);
        benchmark::DoNotOptimize(mac);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_HMACSHA1(benchmark::State &state, const cryptotest::Sha1Path &path)
{
    // Held in a named local for the same reason as in BM_SHA1.
    const cryptotest::UseSha1Path use(path);
    HmacSha1Macs(state);
}

#ifdef CRYPTO_BENCH_OPENSSL
void OpenSSLDigest(benchmark::State &state, const EVP_MD *md)
{
    const auto data = Data(static_cast<std::size_t>(state.range(0)));
    // The context is allocated once and restarted by EVP_DigestInit_ex, so allocation stays out of
    // the timing. The digest buffer has OpenSSL's maximum size and therefore fits both MD5's 16
    // bytes and SHA-1's 20.
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n;
    for (auto _ : state) {
        EVP_DigestInit_ex(ctx, md, nullptr);
        EVP_DigestUpdate(ctx, data.data(), data.size());
        EVP_DigestFinal_ex(ctx, digest, &n);
        benchmark::DoNotOptimize(digest);
    }
    EVP_MD_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_OpenSSL_MD5(benchmark::State &state) { OpenSSLDigest(state, EVP_md5()); }
BENCHMARK(BM_OpenSSL_MD5)->Apply(Sizes);

void BM_OpenSSL_SHA1(benchmark::State &state) { OpenSSLDigest(state, EVP_sha1()); }

void BM_OpenSSL_HMACMD5OneShot(benchmark::State &state)
{
    const auto msg = Data(64);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int n;
    for (auto _ : state) {
        // Uses the message, key and size of BM_HMACMD5OneShot, so the two rows compare directly.
        HMAC(EVP_md5(), kKey, sizeof kKey, msg.data(), 64, mac, &n);
        benchmark::DoNotOptimize(mac);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64);
}
BENCHMARK(BM_OpenSSL_HMACMD5OneShot);

// A keyed HMAC_CTX reused for every message: OpenSSL's own key precomputation.
void OpenSSLReusedHmac(benchmark::State &state, const EVP_MD *md)
{
    const auto data = Data(static_cast<std::size_t>(state.range(0)));
    HMAC_CTX *ctx = HMAC_CTX_new();
    HMAC_Init_ex(ctx, kKey, sizeof kKey, md, nullptr);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int n;
    for (auto _ : state) {
        // With a null key and digest, OpenSSL keeps those set before the loop and only restarts
        // the computation. Passing the key here would put the key setup back into the timing.
        HMAC_Init_ex(ctx, nullptr, 0, nullptr, nullptr);
        HMAC_Update(ctx, data.data(), data.size());
        HMAC_Final(ctx, mac, &n);
        benchmark::DoNotOptimize(mac);
    }
    HMAC_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

void BM_OpenSSL_HMACMD5Reused(benchmark::State &state) { OpenSSLReusedHmac(state, EVP_md5()); }
// Limited to 64 bytes, the fixed message size of BM_HMACMD5Imported.
BENCHMARK(BM_OpenSSL_HMACMD5Reused)->Arg(64);

void BM_OpenSSL_HMACSHA1Reused(benchmark::State &state) { OpenSSLReusedHmac(state, EVP_sha1()); }

// Keyed afresh for every message.

void BM_OpenSSL_HMACSHA1(benchmark::State &state)
{
    const auto data = Data(static_cast<std::size_t>(state.range(0)));
    HMAC_CTX *ctx = HMAC_CTX_new();
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int n;
    for (auto _ : state) {
        // Passing the key again makes OpenSSL repeat the key setup for each message, matching
        // HmacSha1Macs.
        HMAC_Init_ex(ctx, kKey, sizeof kKey, EVP_sha1(), nullptr);
        HMAC_Update(ctx, data.data(), data.size());
        HMAC_Final(ctx, mac, &n);
        benchmark::DoNotOptimize(mac);
    }
    HMAC_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
#endif

}  // namespace

// The SHA-1 rows are registered here: the process's own choice, then one per
// compression, each group beside OpenSSL's.
int main(int argc, char **argv)
{
    // The vector outlives RunSpecifiedBenchmarks, and both path loops below use it, so the SHA-1
    // and HMAC-SHA1 groups cover the same paths in the same order.
    const std::vector<cryptotest::Sha1Path> paths = cryptotest::Sha1Paths();
    benchmark::RegisterBenchmark("BM_SHA1", Sha1Digests)->Apply(Sizes);
    for (const cryptotest::Sha1Path &path : paths) {
        benchmark::RegisterBenchmark(("BM_SHA1/" + path.name).c_str(), BM_SHA1, path)->Apply(Sizes);
    }
#ifdef CRYPTO_BENCH_OPENSSL
    benchmark::RegisterBenchmark("BM_OpenSSL_SHA1", BM_OpenSSL_SHA1)->Apply(Sizes);
#endif
    benchmark::RegisterBenchmark("BM_HMACSHA1", HmacSha1Macs)->Apply(Sizes);
    for (const cryptotest::Sha1Path &path : paths) {
        benchmark::RegisterBenchmark(("BM_HMACSHA1/" + path.name).c_str(), BM_HMACSHA1, path)
            ->Apply(Sizes);
    }
#ifdef CRYPTO_BENCH_OPENSSL
    benchmark::RegisterBenchmark("BM_OpenSSL_HMACSHA1Reused", BM_OpenSSL_HMACSHA1Reused)
        ->Apply(Sizes);
    benchmark::RegisterBenchmark("BM_OpenSSL_HMACSHA1", BM_OpenSSL_HMACSHA1)->Apply(Sizes);
#endif
    // Initialize takes the flags it knows out of argv. Whatever remains is reported as
    // unrecognised and ends the program with 1 before a benchmark runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
