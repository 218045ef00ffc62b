// Arbitrary keys, messages and piece sizes through every MD5 and HMAC-MD5
// path: all must agree, finished contexts must be all zero, and nothing may
// be written past the output buffers.
#include <clientrte/clientrte.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"

// Input: byte 0 the key length (0-255, capped by the input), byte 1 the
// piece size for feeding (0 means one call), byte 2 an output length for
// the MAC object; the key follows, the rest is the message.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    if (size < 3) {
        return 0;
    }
    std::size_t keyLength = data[0];
    const std::size_t piece = data[1];
    const int outLength = static_cast<int8_t>(data[2]);
    data += 3;
    size -= 3;
    if (keyLength > size) {
        keyLength = size;
    }
    const uint8_t *key = data;
    const uint8_t *msg = data + keyLength;
    const std::size_t msgLength = size - keyLength;

    // MD5 in one call and in pieces.
    unsigned char whole[16], pieces[16];
    RTESec_MD5Context md5;
    RTESec_MD5Init(&md5);
    RTESec_MD5Update(&md5, msg, static_cast<uint32_t>(msgLength));
    RTESec_MD5Final(whole, &md5);
    Check(AllZero(&md5, sizeof md5));
    RTESec_MD5Init(&md5);
    for (std::size_t at = 0; at < msgLength;) {
        const std::size_t n =
            piece == 0 ? msgLength : (piece < msgLength - at ? piece : msgLength - at);
        RTESec_MD5Update(&md5, msg + at, static_cast<uint32_t>(n));
        at += n;
    }
    RTESec_MD5Final(pieces, &md5);
    Check(std::memcmp(whole, pieces, 16) == 0);

    // HMAC-MD5: one call, keyed context in pieces, precomputed state.
    unsigned char oneShot[16 + 8];
    std::memset(oneShot, 0xa5, sizeof oneShot);
    HMACMD5(msg, static_cast<uint32_t>(msgLength), key, static_cast<int32_t>(keyLength), oneShot);
    for (std::size_t i = 16; i < sizeof oneShot; ++i) {
        Check(oneShot[i] == 0xa5);
    }

    RTESec_HMACMD5Context ctx;
    HMACMD5Init(&ctx, key, static_cast<int32_t>(keyLength));
    for (std::size_t at = 0; at < msgLength;) {
        const std::size_t n =
            piece == 0 ? msgLength : (piece < msgLength - at ? piece : msgLength - at);
        RTESec_MD5Update(&ctx.inner, msg + at, static_cast<uint32_t>(n));
        at += n;
    }
    unsigned char keyed[16];
    HMACMD5Final(keyed, &ctx);
    Check(AllZero(&ctx, sizeof ctx));
    Check(std::memcmp(oneShot, keyed, 16) == 0);

    {
        // A length of 0 makes the precomputation measure a string: the empty
        // key is passed as "" then.
        RTESec_HMACMD5State state;
        HMACMD5Precalc(state, keyLength > 0 ? static_cast<const void *>(key) : "",
                       static_cast<int32_t>(keyLength));
        RTESec_HMACMD5State copy;
        std::memcpy(copy, state, sizeof state);
        HMACMD5Import(&ctx, state);
        RTESec_MD5Update(&ctx.inner, msg, static_cast<uint32_t>(msgLength));
        unsigned char imported[16];
        HMACMD5Final(imported, &ctx);
        Check(std::memcmp(oneShot, imported, 16) == 0);
        Check(std::memcmp(state, copy, sizeof state) == 0);
    }

    // The MAC object writes min(length, 16) bytes for lengths of 0 and more, none below.
    RTECrypto_HMACMD5 object;
    object.init(key, static_cast<int>(keyLength));
    object.update(msg, static_cast<int>(msgLength));
    unsigned char out[128 + 16];
    std::memset(out, 0x3c, sizeof out);
    object.final(out, outLength);
    const int written = outLength < 0 ? 0 : (outLength < 16 ? outLength : 16);
    Check(std::memcmp(out, oneShot, static_cast<std::size_t>(written)) == 0);
    for (std::size_t i = static_cast<std::size_t>(written); i < sizeof out; ++i) {
        Check(out[i] == 0x3c);
    }
    return 0;
}
