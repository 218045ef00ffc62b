/* RTECrypto_Testing.h -- test seams of the digest and generator stand-ins
 * (not installed). */
#ifndef RTECRYPTO_TESTING_H
#define RTECRYPTO_TESTING_H

#ifdef __cplusplus
extern "C" {
#endif

/* RTECrypto_TestingThrowInConstructor makes the constructor of RTECrypto_MD5,
 * RTECrypto_SHA1 or RTECrypto_SHA1PRNG that runs after the next `count`
 * ones throw std::runtime_error (0: the very next one throws, once); a
 * negative count turns the switch off. */
void RTECrypto_TestingThrowInConstructor(long count);

/* RTECrypto_TestingSHA1Path names the compression that RTECrypto_SHA1 runs
 * at the level in force: "portable", "sse2", "avx2", "sha-extensions"
 * (x86-64) or "crypto-extension" (AArch64). */
const char *RTECrypto_TestingSHA1Path(void);

/* RTECrypto_TestingSHA1SkipInstructions(1) leaves the processor's SHA-1
 * instructions unused where the level allows them, so that tests reach the
 * code below them on processors that have them; 0 uses them again. */
void RTECrypto_TestingSHA1SkipInstructions(int on);

#ifdef __cplusplus
}
#endif
#endif /* RTECRYPTO_TESTING_H */
