/* RTESec_HMACMD5.h -- HMAC-MD5 (RFC 2104) with a storable precomputed key
 * state, built on the MD5 functions of RTESec_MD5.h. */
#ifndef RTESEC_HMACMD5_H
#define RTESEC_HMACMD5_H

#include <stdint.h>

#include "RTESec_MD5.h"

#ifdef __cplusplus
extern "C" {
#endif

/* RTESec_HMACMD5Context holds one MAC in progress; the caller owns it.
 * `inner` comes first, so a pointer to the context is also a pointer to its
 * inner MD5 context: message data is fed with RTESec_MD5Update on `inner`. */
typedef struct RTESec_HMACMD5Context {
    RTESec_MD5Context inner; /* MD5 over the inner pad block and the message */
    RTESec_MD5Context outer; /* MD5 over the outer pad block, later the inner digest */
} RTESec_HMACMD5Context;

/* RTESec_HMACMD5State is the precomputed key state, a stored format of 32
 * bytes without header, version or length: bytes 0-15 the inner chaining
 * words A-D after the inner pad block, bytes 16-31 the outer ones after the
 * outer pad block, every word least significant byte first on any machine.
 * It stands in for the key: keep it as secret as the key itself. */
typedef unsigned char RTESec_HMACMD5State[32];

/* HMACMD5 writes the 16-byte MAC of `messageLength` bytes of `message` under
 * the key of `keyLength` bytes to `mac`. Keys longer than 64 bytes are
 * replaced by their MD5 digest; a length of 0 or below is the empty key. */
void HMACMD5(const void *message, uint32_t messageLength, const void *key, int32_t keyLength,
             unsigned char mac[16]);

/* HMACMD5Init keys `ctx` with `keyLength` bytes of `key` (0 or below: the
 * empty key). Feed the message with RTESec_MD5Update(&ctx->inner, ...) and
 * finish with HMACMD5Final. */
void HMACMD5Init(RTESec_HMACMD5Context *ctx, const void *key, int32_t keyLength);

/* HMACMD5Final writes the 16-byte MAC to `mac` and leaves both MD5 contexts
 * of `ctx` all zero; the context must be keyed again for the next message.
 * The output comes first. */
void HMACMD5Final(unsigned char mac[16], RTESec_HMACMD5Context *ctx);

/* HMACMD5Precalc writes the 32-byte precomputed state of a key to `state`.
 * Unlike the other functions, a key length of 0 means that `key` is a
 * NUL-terminated string; a negative length is the empty key. */
void HMACMD5Precalc(unsigned char state[32], const void *key, int32_t keyLength);

/* HMACMD5Import starts `ctx` from a precomputed `state` (left unchanged), as
 * HMACMD5Init with the key would; message data and HMACMD5Final follow. */
void HMACMD5Import(RTESec_HMACMD5Context *ctx, const unsigned char state[32]);

#ifdef __cplusplus
}
#endif
#endif /* RTESEC_HMACMD5_H */
