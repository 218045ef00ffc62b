/* RTESec_MD5.h -- MD5 message digests (RFC 1321) of data fed in pieces. */
#ifndef RTESEC_MD5_H
#define RTESEC_MD5_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* RTESec_MD5Context holds one digest in progress. The caller owns it (stack,
 * structure or object); nothing else is allocated. The HMAC-MD5 functions
 * read and write its fields directly, so their order is fixed. */
typedef struct RTESec_MD5Context {
    uint32_t state[4];       /* chaining words A, B, C, D in machine order */
    uint32_t byteCount[2];   /* message bytes fed so far: [0] low, [1] high word */
    unsigned char block[64]; /* pending bytes of the current block (byteCount[0] % 64 of them) */
} RTESec_MD5Context;

/* RTESec_MD5Init puts `ctx` into the start state: the RFC 1321 chaining
 * values and a byte count of 0. The block is not touched. */
void RTESec_MD5Init(RTESec_MD5Context *ctx);

/* RTESec_MD5Update feeds `length` bytes from `data`, which is only read and
 * may have any alignment. A length of 0 changes nothing. One call takes at
 * most 2^32 - 1 bytes; longer messages are fed in several calls. */
void RTESec_MD5Update(RTESec_MD5Context *ctx, const void *data, uint32_t length);

/* RTESec_MD5Final finishes the digest, writes its 16 bytes to `digest` and
 * sets every byte of `ctx` to zero; the context must be started again before
 * its next use. Note the order: the output comes first. */
void RTESec_MD5Final(unsigned char digest[16], RTESec_MD5Context *ctx);

#ifdef __cplusplus
}
#endif
#endif /* RTESEC_MD5_H */
