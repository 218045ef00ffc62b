/*
 * Stand-in for the runtime's SHA-1 digest object: SHA-1 of FIPS 180-4 in
 * portable C++, one pass over the data, whole blocks compressed straight
 * from the caller's buffer. It takes no key and has no key precomputation
 * (precalc and import do nothing).
 */
#include "RTECrypto_SHA1.hpp"

#include <string.h>

#include <atomic>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "crypto/RTECrypto_Testing.h"
#include "crypto/RTECrypto_TestingInternal.hpp"

namespace {

const int kDigestLength = 20;

inline uint32_t Rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

inline void StoreBE(unsigned char *p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

#if defined(__SSE2__)
/* With SSE2 (every x86-64 processor) the message schedule is computed four
 * words at a time, with the round constants added, into a table that the
 * scalar rounds then read; the rounds themselves are the dependency chain. */
#define SHA1_S(f, a, b, c, d, e, t) \
    e += wk[t];                     \
    e += f;                         \
    e += Rotl(a, 5);                \
    b = Rotl(b, 30)
#define SHA1_CH(a, b, c, d, e, t) SHA1_S((((c ^ d) & b) ^ d), a, b, c, d, e, t)
#define SHA1_PAR(a, b, c, d, e, t) SHA1_S((b ^ c ^ d), a, b, c, d, e, t)
#define SHA1_MAJ(a, b, c, d, e, t) SHA1_S(((d & (b ^ c)) + (b & c)), a, b, c, d, e, t)
#define SHA1_SCHED(g, w16, w12, w8, w4, k) \
    w16 = NextWords(w16, w12, w8, w4);     \
    _mm_store_si128(reinterpret_cast<__m128i *>(wk + 4 * (g)), _mm_add_epi32(w16, k))

/* Four message words in machine order from big-endian bytes. */
inline __m128i LoadWords(const unsigned char *p)
{
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    x = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xb1), 0xb1);
    return _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
}

inline __m128i Rotl4(__m128i x, int s)
{
    return _mm_or_si128(_mm_slli_epi32(x, s), _mm_srli_epi32(x, 32 - s));
}

/* Words t to t+3 of the schedule from the four groups before them (w16 holds
 * words t-16 to t-13, w12 t-12 to t-9, w8 t-8 to t-5, w4 t-4 to t-1). Word
 * t+3 needs word t, which is computed in the same step: its share is added
 * afterwards. */
inline __m128i NextWords(__m128i w16, __m128i w12, __m128i w8, __m128i w4)
{
    const __m128i w14 = _mm_or_si128(_mm_srli_si128(w16, 8), _mm_slli_si128(w12, 8));
    const __m128i w3 = _mm_srli_si128(w4, 4);
    const __m128i x = _mm_xor_si128(_mm_xor_si128(w16, w14), _mm_xor_si128(w8, w3));
    const __m128i lane0 = _mm_slli_si128(x, 12);
    return _mm_xor_si128(Rotl4(x, 1), Rotl4(lane0, 2));
}

inline __attribute__((always_inline)) void CompressBlocks(uint32_t h[5], const unsigned char *p,
                                                          size_t blocks)
{
    alignas(16) uint32_t wk[80];
    const __m128i k0 = _mm_set1_epi32(0x5a827999), k1 = _mm_set1_epi32(0x6ed9eba1);
    const __m128i k2 = _mm_set1_epi32(static_cast<int>(0x8f1bbcdcu));
    const __m128i k3 = _mm_set1_epi32(static_cast<int>(0xca62c1d6u));
    for (; blocks != 0; --blocks, p += 64) {
        __m128i w0 = LoadWords(p), w1 = LoadWords(p + 16), w2 = LoadWords(p + 32),
                w3 = LoadWords(p + 48);
        _mm_store_si128(reinterpret_cast<__m128i *>(wk), _mm_add_epi32(w0, k0));
        _mm_store_si128(reinterpret_cast<__m128i *>(wk + 4), _mm_add_epi32(w1, k0));
        _mm_store_si128(reinterpret_cast<__m128i *>(wk + 8), _mm_add_epi32(w2, k0));
        _mm_store_si128(reinterpret_cast<__m128i *>(wk + 12), _mm_add_epi32(w3, k0));
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        /* Four rounds, then the schedule words that the rounds sixteen ahead need. */
        SHA1_CH(a, b, c, d, e, 0);
        SHA1_CH(e, a, b, c, d, 1);
        SHA1_CH(d, e, a, b, c, 2);
        SHA1_CH(c, d, e, a, b, 3);
        SHA1_SCHED(4, w0, w1, w2, w3, k0);
        SHA1_CH(b, c, d, e, a, 4);
        SHA1_CH(a, b, c, d, e, 5);
        SHA1_CH(e, a, b, c, d, 6);
        SHA1_CH(d, e, a, b, c, 7);
        SHA1_SCHED(5, w1, w2, w3, w0, k1);
        SHA1_CH(c, d, e, a, b, 8);
        SHA1_CH(b, c, d, e, a, 9);
        SHA1_CH(a, b, c, d, e, 10);
        SHA1_CH(e, a, b, c, d, 11);
        SHA1_SCHED(6, w2, w3, w0, w1, k1);
        SHA1_CH(d, e, a, b, c, 12);
        SHA1_CH(c, d, e, a, b, 13);
        SHA1_CH(b, c, d, e, a, 14);
        SHA1_CH(a, b, c, d, e, 15);
        SHA1_SCHED(7, w3, w0, w1, w2, k1);
        SHA1_CH(e, a, b, c, d, 16);
        SHA1_CH(d, e, a, b, c, 17);
        SHA1_CH(c, d, e, a, b, 18);
        SHA1_CH(b, c, d, e, a, 19);
        SHA1_SCHED(8, w0, w1, w2, w3, k1);
        SHA1_PAR(a, b, c, d, e, 20);
        SHA1_PAR(e, a, b, c, d, 21);
        SHA1_PAR(d, e, a, b, c, 22);
        SHA1_PAR(c, d, e, a, b, 23);
        SHA1_SCHED(9, w1, w2, w3, w0, k1);
        SHA1_PAR(b, c, d, e, a, 24);
        SHA1_PAR(a, b, c, d, e, 25);
        SHA1_PAR(e, a, b, c, d, 26);
        SHA1_PAR(d, e, a, b, c, 27);
        SHA1_SCHED(10, w2, w3, w0, w1, k2);
        SHA1_PAR(c, d, e, a, b, 28);
        SHA1_PAR(b, c, d, e, a, 29);
        SHA1_PAR(a, b, c, d, e, 30);
        SHA1_PAR(e, a, b, c, d, 31);
        SHA1_SCHED(11, w3, w0, w1, w2, k2);
        SHA1_PAR(d, e, a, b, c, 32);
        SHA1_PAR(c, d, e, a, b, 33);
        SHA1_PAR(b, c, d, e, a, 34);
        SHA1_PAR(a, b, c, d, e, 35);
        SHA1_SCHED(12, w0, w1, w2, w3, k2);
        SHA1_PAR(e, a, b, c, d, 36);
        SHA1_PAR(d, e, a, b, c, 37);
        SHA1_PAR(c, d, e, a, b, 38);
        SHA1_PAR(b, c, d, e, a, 39);
        SHA1_SCHED(13, w1, w2, w3, w0, k2);
        SHA1_MAJ(a, b, c, d, e, 40);
        SHA1_MAJ(e, a, b, c, d, 41);
        SHA1_MAJ(d, e, a, b, c, 42);
        SHA1_MAJ(c, d, e, a, b, 43);
        SHA1_SCHED(14, w2, w3, w0, w1, k2);
        SHA1_MAJ(b, c, d, e, a, 44);
        SHA1_MAJ(a, b, c, d, e, 45);
        SHA1_MAJ(e, a, b, c, d, 46);
        SHA1_MAJ(d, e, a, b, c, 47);
        SHA1_SCHED(15, w3, w0, w1, w2, k3);
        SHA1_MAJ(c, d, e, a, b, 48);
        SHA1_MAJ(b, c, d, e, a, 49);
        SHA1_MAJ(a, b, c, d, e, 50);
        SHA1_MAJ(e, a, b, c, d, 51);
        SHA1_SCHED(16, w0, w1, w2, w3, k3);
        SHA1_MAJ(d, e, a, b, c, 52);
        SHA1_MAJ(c, d, e, a, b, 53);
        SHA1_MAJ(b, c, d, e, a, 54);
        SHA1_MAJ(a, b, c, d, e, 55);
        SHA1_SCHED(17, w1, w2, w3, w0, k3);
        SHA1_MAJ(e, a, b, c, d, 56);
        SHA1_MAJ(d, e, a, b, c, 57);
        SHA1_MAJ(c, d, e, a, b, 58);
        SHA1_MAJ(b, c, d, e, a, 59);
        SHA1_SCHED(18, w2, w3, w0, w1, k3);
        SHA1_PAR(a, b, c, d, e, 60);
        SHA1_PAR(e, a, b, c, d, 61);
        SHA1_PAR(d, e, a, b, c, 62);
        SHA1_PAR(c, d, e, a, b, 63);
        SHA1_SCHED(19, w3, w0, w1, w2, k3);
        SHA1_PAR(b, c, d, e, a, 64);
        SHA1_PAR(a, b, c, d, e, 65);
        SHA1_PAR(e, a, b, c, d, 66);
        SHA1_PAR(d, e, a, b, c, 67);
        SHA1_PAR(c, d, e, a, b, 68);
        SHA1_PAR(b, c, d, e, a, 69);
        SHA1_PAR(a, b, c, d, e, 70);
        SHA1_PAR(e, a, b, c, d, 71);
        SHA1_PAR(d, e, a, b, c, 72);
        SHA1_PAR(c, d, e, a, b, 73);
        SHA1_PAR(b, c, d, e, a, 74);
        SHA1_PAR(a, b, c, d, e, 75);
        SHA1_PAR(e, a, b, c, d, 76);
        SHA1_PAR(d, e, a, b, c, 77);
        SHA1_PAR(c, d, e, a, b, 78);
        SHA1_PAR(b, c, d, e, a, 79);

        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    explicit_bzero(wk, sizeof wk);
}

void CompressSse2(uint32_t h[5], const unsigned char *p, size_t blocks)
{
    CompressBlocks(h, p, blocks);
}

#if defined(__x86_64__)
/* The same code where the processor has AVX2 and BMI2: three-operand vector
 * instructions and rotations that leave their source alone save the copies. */
__attribute__((target("avx2,bmi2"))) void CompressAvx2(uint32_t h[5], const unsigned char *p,
                                                       size_t blocks)
{
    CompressBlocks(h, p, blocks);
}
#endif

using CompressFunction = void (*)(uint32_t h[5], const unsigned char *p, size_t blocks);

/* Chosen once, by what the processor offers. */
CompressFunction ChooseCompress()
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2")) {
        return CompressAvx2;
    }
#endif
    return CompressSse2;
}

/* Null until the first block; a test seam may set the baseline code. */
std::atomic<CompressFunction> g_compress{nullptr};

void Compress(uint32_t h[5], const unsigned char *p, size_t blocks)
{
    CompressFunction compress = g_compress.load(std::memory_order_relaxed);
    if (compress == nullptr) {
        compress = ChooseCompress();
        g_compress.store(compress, std::memory_order_relaxed);
    }
    compress(h, p, blocks);
}

#else
inline uint32_t LoadBE(const unsigned char *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

/* The message schedule is kept in a ring of sixteen words. In each round the
 * renaming of the five working variables is done by the macro arguments, so
 * no values move between registers. */
#define SHA1_W0(t) (w[t] = LoadBE(p + 4 * (t)))
#define SHA1_W(t) \
    (w[(t)&15] = Rotl(w[((t) + 13) & 15] ^ w[((t) + 8) & 15] ^ w[((t) + 2) & 15] ^ w[(t)&15], 1))
#define SHA1_R0(a, b, c, d, e, t)                                     \
    e += (((c ^ d) & b) ^ d) + SHA1_W0(t) + 0x5a827999u + Rotl(a, 5); \
    b = Rotl(b, 30)
#define SHA1_R1(a, b, c, d, e, t)                                    \
    e += (((c ^ d) & b) ^ d) + SHA1_W(t) + 0x5a827999u + Rotl(a, 5); \
    b = Rotl(b, 30)
#define SHA1_R2(a, b, c, d, e, t)                            \
    e += (b ^ c ^ d) + SHA1_W(t) + 0x6ed9eba1u + Rotl(a, 5); \
    b = Rotl(b, 30)
#define SHA1_R3(a, b, c, d, e, t)                                        \
    e += (d & (b ^ c)) + SHA1_W(t) + 0x8f1bbcdcu + (b & c) + Rotl(a, 5); \
    b = Rotl(b, 30)
#define SHA1_R4(a, b, c, d, e, t)                            \
    e += (b ^ c ^ d) + SHA1_W(t) + 0xca62c1d6u + Rotl(a, 5); \
    b = Rotl(b, 30)

/* Compresses `blocks` consecutive 64-byte blocks at `p` into `h`. */
void Compress(uint32_t h[5], const unsigned char *p, size_t blocks)
{
    uint32_t w[16];
    for (; blocks != 0; --blocks, p += 64) {
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        SHA1_R0(a, b, c, d, e, 0);
        SHA1_R0(e, a, b, c, d, 1);
        SHA1_R0(d, e, a, b, c, 2);
        SHA1_R0(c, d, e, a, b, 3);
        SHA1_R0(b, c, d, e, a, 4);
        SHA1_R0(a, b, c, d, e, 5);
        SHA1_R0(e, a, b, c, d, 6);
        SHA1_R0(d, e, a, b, c, 7);
        SHA1_R0(c, d, e, a, b, 8);
        SHA1_R0(b, c, d, e, a, 9);
        SHA1_R0(a, b, c, d, e, 10);
        SHA1_R0(e, a, b, c, d, 11);
        SHA1_R0(d, e, a, b, c, 12);
        SHA1_R0(c, d, e, a, b, 13);
        SHA1_R0(b, c, d, e, a, 14);
        SHA1_R0(a, b, c, d, e, 15);
        SHA1_R1(e, a, b, c, d, 16);
        SHA1_R1(d, e, a, b, c, 17);
        SHA1_R1(c, d, e, a, b, 18);
        SHA1_R1(b, c, d, e, a, 19);

        SHA1_R2(a, b, c, d, e, 20);
        SHA1_R2(e, a, b, c, d, 21);
        SHA1_R2(d, e, a, b, c, 22);
        SHA1_R2(c, d, e, a, b, 23);
        SHA1_R2(b, c, d, e, a, 24);
        SHA1_R2(a, b, c, d, e, 25);
        SHA1_R2(e, a, b, c, d, 26);
        SHA1_R2(d, e, a, b, c, 27);
        SHA1_R2(c, d, e, a, b, 28);
        SHA1_R2(b, c, d, e, a, 29);
        SHA1_R2(a, b, c, d, e, 30);
        SHA1_R2(e, a, b, c, d, 31);
        SHA1_R2(d, e, a, b, c, 32);
        SHA1_R2(c, d, e, a, b, 33);
        SHA1_R2(b, c, d, e, a, 34);
        SHA1_R2(a, b, c, d, e, 35);
        SHA1_R2(e, a, b, c, d, 36);
        SHA1_R2(d, e, a, b, c, 37);
        SHA1_R2(c, d, e, a, b, 38);
        SHA1_R2(b, c, d, e, a, 39);

        SHA1_R3(a, b, c, d, e, 40);
        SHA1_R3(e, a, b, c, d, 41);
        SHA1_R3(d, e, a, b, c, 42);
        SHA1_R3(c, d, e, a, b, 43);
        SHA1_R3(b, c, d, e, a, 44);
        SHA1_R3(a, b, c, d, e, 45);
        SHA1_R3(e, a, b, c, d, 46);
        SHA1_R3(d, e, a, b, c, 47);
        SHA1_R3(c, d, e, a, b, 48);
        SHA1_R3(b, c, d, e, a, 49);
        SHA1_R3(a, b, c, d, e, 50);
        SHA1_R3(e, a, b, c, d, 51);
        SHA1_R3(d, e, a, b, c, 52);
        SHA1_R3(c, d, e, a, b, 53);
        SHA1_R3(b, c, d, e, a, 54);
        SHA1_R3(a, b, c, d, e, 55);
        SHA1_R3(e, a, b, c, d, 56);
        SHA1_R3(d, e, a, b, c, 57);
        SHA1_R3(c, d, e, a, b, 58);
        SHA1_R3(b, c, d, e, a, 59);

        SHA1_R4(a, b, c, d, e, 60);
        SHA1_R4(e, a, b, c, d, 61);
        SHA1_R4(d, e, a, b, c, 62);
        SHA1_R4(c, d, e, a, b, 63);
        SHA1_R4(b, c, d, e, a, 64);
        SHA1_R4(a, b, c, d, e, 65);
        SHA1_R4(e, a, b, c, d, 66);
        SHA1_R4(d, e, a, b, c, 67);
        SHA1_R4(c, d, e, a, b, 68);
        SHA1_R4(b, c, d, e, a, 69);
        SHA1_R4(a, b, c, d, e, 70);
        SHA1_R4(e, a, b, c, d, 71);
        SHA1_R4(d, e, a, b, c, 72);
        SHA1_R4(c, d, e, a, b, 73);
        SHA1_R4(b, c, d, e, a, 74);
        SHA1_R4(a, b, c, d, e, 75);
        SHA1_R4(e, a, b, c, d, 76);
        SHA1_R4(d, e, a, b, c, 77);
        SHA1_R4(c, d, e, a, b, 78);
        SHA1_R4(b, c, d, e, a, 79);

        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    explicit_bzero(w, sizeof w);
}
#endif

}  // namespace

void RTECrypto_TestingSHA1Baseline(int on)
{
#if defined(__SSE2__)
    g_compress.store(on ? CompressSse2 : ChooseCompress(), std::memory_order_relaxed);
#else
    (void)on;
#endif
}

RTECrypto_SHA1::RTECrypto_SHA1() : RTECrypto_MAC(SHA1)
{
    RTECrypto_TestingConstructorHook();
    std::memset(m_Block, 0, sizeof m_Block);
    init();
}

RTECrypto_SHA1::~RTECrypto_SHA1()
{
    explicit_bzero(m_H, sizeof m_H);
    explicit_bzero(m_ByteCount, sizeof m_ByteCount);
    explicit_bzero(&m_Pending, sizeof m_Pending);
    explicit_bzero(m_Block, sizeof m_Block);
    explicit_bzero(&m_Finished, sizeof m_Finished);
}

void RTECrypto_SHA1::init()
{
    m_H[0] = 0x67452301u;
    m_H[1] = 0xefcdab89u;
    m_H[2] = 0x98badcfeu;
    m_H[3] = 0x10325476u;
    m_H[4] = 0xc3d2e1f0u;
    m_ByteCount[0] = 0;
    m_ByteCount[1] = 0;
    m_Pending = 0;
    m_Finished = 0;
}

int RTECrypto_SHA1::getLength() { return kDigestLength; }

void RTECrypto_SHA1::init(const void *, int) { init(); }

void RTECrypto_SHA1::update(const void *data, int length)
{
    if (m_Finished) {
        init();
    }
    if (length <= 0) {
        return;
    }
    const unsigned char *in = static_cast<const unsigned char *>(data);
    size_t n = static_cast<size_t>(length);
    const uint32_t old = m_ByteCount[0];
    m_ByteCount[0] = old + static_cast<uint32_t>(n);
    if (m_ByteCount[0] < old) {
        ++m_ByteCount[1];
    }
    if (m_Pending != 0) {
        const size_t room = 64 - m_Pending;
        if (n < room) {
            std::memcpy(m_Block + m_Pending, in, n);
            m_Pending += static_cast<uint32_t>(n);
            return;
        }
        std::memcpy(m_Block + m_Pending, in, room);
        Compress(m_H, m_Block, 1);
        in += room;
        n -= room;
    }
    Compress(m_H, in, n / 64);
    in += n & ~size_t(63);
    n &= 63;
    std::memcpy(m_Block, in, n);
    m_Pending = static_cast<uint32_t>(n);
}

void RTECrypto_SHA1::final(void *output, int length)
{
    if (m_Finished) {
        init();
    }
    const uint32_t bitsHigh = (m_ByteCount[1] << 3) | (m_ByteCount[0] >> 29);
    const uint32_t bitsLow = m_ByteCount[0] << 3;
    uint32_t k = m_Pending;
    m_Block[k++] = 0x80;
    if (k > 56) {
        std::memset(m_Block + k, 0, 64 - k);
        Compress(m_H, m_Block, 1);
        k = 0;
    }
    std::memset(m_Block + k, 0, 56 - k);
    StoreBE(m_Block + 56, bitsHigh);
    StoreBE(m_Block + 60, bitsLow);
    Compress(m_H, m_Block, 1);

    unsigned char digest[kDigestLength];
    for (int i = 0; i < 5; ++i) {
        StoreBE(digest + 4 * i, m_H[i]);
    }
    if (length > 0) {
        std::memcpy(output, digest,
                    static_cast<size_t>(length < kDigestLength ? length : kDigestLength));
    }
    explicit_bzero(m_H, sizeof m_H);
    explicit_bzero(m_Block, sizeof m_Block);
    m_ByteCount[0] = m_ByteCount[1] = 0;
    m_Pending = 0;
    m_Finished = 1;
}

void RTECrypto_SHA1::precalc(void *, int) {}

void RTECrypto_SHA1::import(void *, int) {}
