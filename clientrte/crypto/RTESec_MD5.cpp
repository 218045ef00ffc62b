/*
 * RTESec_MD5 -- MD5 message digests (RFC 1321) over data that arrives in
 * pieces. The context counts bytes, not bits; the bit length is formed only
 * when the digest is finished. Every block is copied into the context's block
 * buffer, converted there to machine word order and compressed, so the
 * caller's data is only read and its alignment does not matter.
 */
#include "RTESec_MD5.h"

#include <cstring>

#include "RTESec_Wipe.hpp"
#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(RTESec_MD5, "RTESec_MD5", "RTESec_MD5.cpp")

namespace {

/* Converts `count` 32-bit words in place between little-endian byte order
 * (the order in which MD5 reads message bytes into words) and the machine's;
 * the same conversion serves both directions. */
inline void byteSwap(void *words, unsigned int count)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    unsigned char *p = static_cast<unsigned char *>(words);
    for (unsigned int i = 0; i < count; ++i, p += 4) {
        uint32_t w;
        std::memcpy(&w, p, 4);
        w = __builtin_bswap32(w);
        std::memcpy(p, &w, 4);
    }
#else
    (void)words;
    (void)count;
#endif
}

inline uint32_t Rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

/* The four steps of RFC 1321. F and I are written so that the part which
 * does not depend on b is ready before b is; G is split into two terms that
 * add, so that c & ~d is computed off the dependency chain. */
inline void StepF(uint32_t &a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t)
{
    a += (((c ^ d) & b) ^ d) + x + t;
    a = Rotl(a, s) + b;
}

inline void StepG(uint32_t &a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t)
{
    a += (c & ~d) + x + t;
    a += b & d;
    a = Rotl(a, s) + b;
}

inline void StepH(uint32_t &a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t)
{
    a += (b ^ c ^ d) + x + t;
    a = Rotl(a, s) + b;
}

inline void StepI(uint32_t &a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, int s, uint32_t t)
{
    a += ((b | ~d) ^ c) + x + t;
    a = Rotl(a, s) + b;
}

/* The MD5 compression function: adds the contribution of the sixteen words
 * of `block` (machine order) to the four chaining words. */
void MD5Transform(uint32_t state[4], const unsigned char block[64])
{
    uint32_t x[16];
    std::memcpy(x, block, sizeof x);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    StepF(a, b, c, d, x[0], 7, 0xd76aa478);
    StepF(d, a, b, c, x[1], 12, 0xe8c7b756);
    StepF(c, d, a, b, x[2], 17, 0x242070db);
    StepF(b, c, d, a, x[3], 22, 0xc1bdceee);
    StepF(a, b, c, d, x[4], 7, 0xf57c0faf);
    StepF(d, a, b, c, x[5], 12, 0x4787c62a);
    StepF(c, d, a, b, x[6], 17, 0xa8304613);
    StepF(b, c, d, a, x[7], 22, 0xfd469501);
    StepF(a, b, c, d, x[8], 7, 0x698098d8);
    StepF(d, a, b, c, x[9], 12, 0x8b44f7af);
    StepF(c, d, a, b, x[10], 17, 0xffff5bb1);
    StepF(b, c, d, a, x[11], 22, 0x895cd7be);
    StepF(a, b, c, d, x[12], 7, 0x6b901122);
    StepF(d, a, b, c, x[13], 12, 0xfd987193);
    StepF(c, d, a, b, x[14], 17, 0xa679438e);
    StepF(b, c, d, a, x[15], 22, 0x49b40821);

    StepG(a, b, c, d, x[1], 5, 0xf61e2562);
    StepG(d, a, b, c, x[6], 9, 0xc040b340);
    StepG(c, d, a, b, x[11], 14, 0x265e5a51);
    StepG(b, c, d, a, x[0], 20, 0xe9b6c7aa);
    StepG(a, b, c, d, x[5], 5, 0xd62f105d);
    StepG(d, a, b, c, x[10], 9, 0x02441453);
    StepG(c, d, a, b, x[15], 14, 0xd8a1e681);
    StepG(b, c, d, a, x[4], 20, 0xe7d3fbc8);
    StepG(a, b, c, d, x[9], 5, 0x21e1cde6);
    StepG(d, a, b, c, x[14], 9, 0xc33707d6);
    StepG(c, d, a, b, x[3], 14, 0xf4d50d87);
    StepG(b, c, d, a, x[8], 20, 0x455a14ed);
    StepG(a, b, c, d, x[13], 5, 0xa9e3e905);
    StepG(d, a, b, c, x[2], 9, 0xfcefa3f8);
    StepG(c, d, a, b, x[7], 14, 0x676f02d9);
    StepG(b, c, d, a, x[12], 20, 0x8d2a4c8a);

    StepH(a, b, c, d, x[5], 4, 0xfffa3942);
    StepH(d, a, b, c, x[8], 11, 0x8771f681);
    StepH(c, d, a, b, x[11], 16, 0x6d9d6122);
    StepH(b, c, d, a, x[14], 23, 0xfde5380c);
    StepH(a, b, c, d, x[1], 4, 0xa4beea44);
    StepH(d, a, b, c, x[4], 11, 0x4bdecfa9);
    StepH(c, d, a, b, x[7], 16, 0xf6bb4b60);
    StepH(b, c, d, a, x[10], 23, 0xbebfbc70);
    StepH(a, b, c, d, x[13], 4, 0x289b7ec6);
    StepH(d, a, b, c, x[0], 11, 0xeaa127fa);
    StepH(c, d, a, b, x[3], 16, 0xd4ef3085);
    StepH(b, c, d, a, x[6], 23, 0x04881d05);
    StepH(a, b, c, d, x[9], 4, 0xd9d4d039);
    StepH(d, a, b, c, x[12], 11, 0xe6db99e5);
    StepH(c, d, a, b, x[15], 16, 0x1fa27cf8);
    StepH(b, c, d, a, x[2], 23, 0xc4ac5665);

    StepI(a, b, c, d, x[0], 6, 0xf4292244);
    StepI(d, a, b, c, x[7], 10, 0x432aff97);
    StepI(c, d, a, b, x[14], 15, 0xab9423a7);
    StepI(b, c, d, a, x[5], 21, 0xfc93a039);
    StepI(a, b, c, d, x[12], 6, 0x655b59c3);
    StepI(d, a, b, c, x[3], 10, 0x8f0ccc92);
    StepI(c, d, a, b, x[10], 15, 0xffeff47d);
    StepI(b, c, d, a, x[1], 21, 0x85845dd1);
    StepI(a, b, c, d, x[8], 6, 0x6fa87e4f);
    StepI(d, a, b, c, x[15], 10, 0xfe2ce6e0);
    StepI(c, d, a, b, x[6], 15, 0xa3014314);
    StepI(b, c, d, a, x[13], 21, 0x4e0811a1);
    StepI(a, b, c, d, x[4], 6, 0xf7537e82);
    StepI(d, a, b, c, x[11], 10, 0xbd3af235);
    StepI(c, d, a, b, x[2], 15, 0x2ad7d2bb);
    StepI(b, c, d, a, x[9], 21, 0xeb86d391);

    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

/* Converts the block in place to machine order and compresses it. */
inline void CompressBlock(RTESec_MD5Context *ctx)
{
    byteSwap(ctx->block, 16);
    MD5Transform(ctx->state, ctx->block);
}

}  // namespace

void RTESec_MD5Init(RTESec_MD5Context *ctx)
{
    ctx->state[0] = 0x67452301;
    ctx->state[1] = 0xefcdab89;
    ctx->state[2] = 0x98badcfe;
    ctx->state[3] = 0x10325476;
    ctx->byteCount[0] = 0;
    ctx->byteCount[1] = 0;
}

void RTESec_MD5Update(RTESec_MD5Context *ctx, const void *data, uint32_t length)
{
    if (length == 0) {
        return;
    }
    const unsigned char *in = static_cast<const unsigned char *>(data);
    const uint32_t old = ctx->byteCount[0];
    ctx->byteCount[0] = old + length;
    if (ctx->byteCount[0] < old) {
        ++ctx->byteCount[1];
    }
    const uint32_t room = 64 - (old & 63);
    if (room > length) {
        std::memcpy(ctx->block + (64 - room), in, length);
        return;
    }
    std::memcpy(ctx->block + (64 - room), in, room);
    CompressBlock(ctx);
    in += room;
    length -= room;
    while (length >= 64) {
        std::memcpy(ctx->block, in, 64);
        CompressBlock(ctx);
        in += 64;
        length -= 64;
    }
    std::memcpy(ctx->block, in, length);
}

void RTESec_MD5Final(unsigned char digest[16], RTESec_MD5Context *ctx)
{
    const uint32_t k = ctx->byteCount[0] & 63;
    ctx->block[k] = 0x80;
    if (k > 55) {
        std::memset(ctx->block + k + 1, 0, 63 - k);
        CompressBlock(ctx);
        std::memset(ctx->block, 0, 56);
    } else {
        std::memset(ctx->block + k + 1, 0, 55 - k);
    }
    byteSwap(ctx->block, 14);
    /* The bit length modulo 2^64, low word first, stored as machine-order numbers. */
    const uint32_t bitsLow = ctx->byteCount[0] << 3;
    const uint32_t bitsHigh = (ctx->byteCount[1] << 3) | (ctx->byteCount[0] >> 29);
    std::memcpy(ctx->block + 56, &bitsLow, 4);
    std::memcpy(ctx->block + 60, &bitsHigh, 4);
    MD5Transform(ctx->state, ctx->block);

    byteSwap(ctx->state, 4);
    std::memcpy(digest, ctx->state, 16);
    /* The context may hold key material (HMAC). Field by field: small fixed
     * sizes become a few vector stores, where the whole context would become
     * a string instruction with a slow start. */
    rtesec::Wipe(ctx->state, sizeof ctx->state);
    rtesec::Wipe(ctx->byteCount, sizeof ctx->byteCount);
    rtesec::Wipe(ctx->block, sizeof ctx->block);
}
