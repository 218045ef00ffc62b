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

/* RTECrypto_TestingSHA1Baseline(1) makes RTECrypto_SHA1 use the code for
 * the baseline processor even where a faster variant would be chosen, so
 * that tests cover it; 0 goes back to the choice by processor. */
void RTECrypto_TestingSHA1Baseline(int on);

#ifdef __cplusplus
}
#endif
#endif /* RTECRYPTO_TESTING_H */
