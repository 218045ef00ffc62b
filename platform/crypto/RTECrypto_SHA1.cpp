/*
 * Stand-in for the runtime's SHA-1 digest object: SHA-1 of FIPS 180-4 in
 * portable C++, one pass over the data, whole blocks compressed straight
 * from the caller's buffer. It takes no key and has no key precomputation
 * (precalc and import do nothing).
 */
#include "RTECrypto_SHA1.hpp"

#include <string.h>

#include <cstring>

#include "crypto/RTECrypto_TestingInternal.hpp"

namespace {

const int kDigestLength = 20;

inline uint32_t Rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

inline uint32_t LoadBE(const unsigned char *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void StoreBE(unsigned char *p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

/* The message schedule is kept in a ring of sixteen words. In each round the
 * renaming of the five working variables is done by the macro arguments, so
 * no values move between registers. */
#define SHA1_W0(t) (w[t] = LoadBE(p + 4 * (t)))
#define SHA1_W(t)                                                                             \
    (w[(t)&15] = Rotl(w[((t) + 13) & 15] ^ w[((t) + 8) & 15] ^ w[((t) + 2) & 15] ^ w[(t)&15], \
                      1))
#define SHA1_R0(a, b, c, d, e, t)                                          \
    e += (((c ^ d) & b) ^ d) + SHA1_W0(t) + 0x5a827999u + Rotl(a, 5); \
    b = Rotl(b, 30)
#define SHA1_R1(a, b, c, d, e, t)                                         \
    e += (((c ^ d) & b) ^ d) + SHA1_W(t) + 0x5a827999u + Rotl(a, 5); \
    b = Rotl(b, 30)
#define SHA1_R2(a, b, c, d, e, t)                               \
    e += (b ^ c ^ d) + SHA1_W(t) + 0x6ed9eba1u + Rotl(a, 5); \
    b = Rotl(b, 30)
#define SHA1_R3(a, b, c, d, e, t)                                                \
    e += (d & (b ^ c)) + SHA1_W(t) + 0x8f1bbcdcu + (b & c) + Rotl(a, 5); \
    b = Rotl(b, 30)
#define SHA1_R4(a, b, c, d, e, t)                               \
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

}  // namespace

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
        std::memcpy(output, digest, static_cast<size_t>(length < kDigestLength ? length : kDigestLength));
    }
    explicit_bzero(m_H, sizeof m_H);
    explicit_bzero(m_Block, sizeof m_Block);
    m_ByteCount[0] = m_ByteCount[1] = 0;
    m_Pending = 0;
    m_Finished = 1;
}

void RTECrypto_SHA1::precalc(void *, int) {}

void RTECrypto_SHA1::import(void *, int) {}
