/*
 * RTESec_HMACMD5 -- HMAC-MD5 (RFC 2104) on the MD5 functions of RTESec_MD5,
 * with the precomputation of RFC 2104 section 4: the chaining values after
 * the inner and the outer pad block can be stored as 32 bytes in place of
 * the key and imported per message, which saves two compressions each time.
 * Pad buffers, hashed keys and working contexts live on the stack and are
 * wiped before the functions return.
 */
#include "RTESec_HMACMD5.h"

#include <cstring>

#include "RTECrypto_HMAC.hpp"
#include "RTESec_Wipe.hpp"
#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(RTESec_HMACMD5, "RTESec_HMACMD5", "RTESec_HMACMD5.cpp")

namespace {

const int kDigestLength = 16;

/* A 32-bit word in the stored byte order of the precomputed state (least
 * significant byte first); the same conversion reads it back. */
inline uint32_t HToNInt(uint32_t word)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return __builtin_bswap32(word);
#else
    return word;
#endif
}

/* One MD5 context of an HMAC context as the digest of the HMAC construction
 * that the MAC classes use too. */
class ContextDigest {
public:
    explicit ContextDigest(RTESec_MD5Context *ctx) : m_Ctx(ctx) {}
    void init() { RTESec_MD5Init(m_Ctx); }
    void update(const void *data, int length)
    {
        RTESec_MD5Update(m_Ctx, data, static_cast<uint32_t>(length));
    }
    void final(void *digest, int) { RTESec_MD5Final(static_cast<unsigned char *>(digest), m_Ctx); }

private:
    RTESec_MD5Context *m_Ctx;
};

/* Feeds the inner and outer pad blocks of a key to the two contexts. A key
 * above 64 bytes is replaced by its MD5 digest, computed in `ctx->inner`,
 * which is started afresh afterwards; a length of 0 is the empty key. */
void PadBlock(RTESec_HMACMD5Context *ctx, const void *key, std::size_t keyLength)
{
    ContextDigest inner(&ctx->inner), outer(&ctx->outer);
    rtecrypto::HmacInit<kDigestLength>(inner, outer, key, keyLength);
}

}  // namespace

void HMACMD5(const void *message, uint32_t messageLength, const void *key, int32_t keyLength,
             unsigned char mac[16])
{
    RTESec_HMACMD5Context ctx;
    PadBlock(&ctx, key, rtecrypto::HmacKeyBytes(keyLength));
    RTESec_MD5Update(&ctx.inner, message, messageLength);
    HMACMD5Final(mac, &ctx);
}

void HMACMD5Init(RTESec_HMACMD5Context *ctx, const void *key, int32_t keyLength)
{
    PadBlock(ctx, key, rtecrypto::HmacKeyBytes(keyLength));
}

void HMACMD5Final(unsigned char mac[16], RTESec_HMACMD5Context *ctx)
{
    ContextDigest inner(&ctx->inner), outer(&ctx->outer);
    rtecrypto::HmacFinish<kDigestLength>(inner, outer, mac);
}

void HMACMD5Precalc(unsigned char state[32], const void *key, int32_t keyLength)
{
    /* The string's length stays a size_t: a cast to 32 bits would turn a
     * key of 2 GiB or more into the empty key. */
    const std::size_t keyBytes = keyLength == 0 ? std::strlen(static_cast<const char *>(key))
                                                : rtecrypto::HmacKeyBytes(keyLength);
    RTESec_HMACMD5Context ctx;
    PadBlock(&ctx, key, keyBytes);
    for (std::size_t i = 0; i < 4; ++i) {
        const uint32_t inner = HToNInt(ctx.inner.state[i]);
        const uint32_t outer = HToNInt(ctx.outer.state[i]);
        std::memcpy(state + 4 * i, &inner, 4);
        std::memcpy(state + 16 + 4 * i, &outer, 4);
    }
    rtesec::Wipe(&ctx, sizeof ctx);
}

void HMACMD5Import(RTESec_HMACMD5Context *ctx, const unsigned char state[32])
{
    for (std::size_t i = 0; i < 4; ++i) {
        uint32_t inner, outer;
        std::memcpy(&inner, state + 4 * i, 4);
        std::memcpy(&outer, state + 16 + 4 * i, 4);
        ctx->inner.state[i] = HToNInt(inner);
        ctx->outer.state[i] = HToNInt(outer);
    }
    ctx->inner.byteCount[0] = rtecrypto::kHmacBlockLength;
    ctx->inner.byteCount[1] = 0;
    ctx->outer.byteCount[0] = rtecrypto::kHmacBlockLength;
    ctx->outer.byteCount[1] = 0;
}
