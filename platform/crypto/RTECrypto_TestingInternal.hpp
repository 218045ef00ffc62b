/* RTECrypto_TestingInternal.hpp -- what the stand-ins call for the test seams. */
#ifndef RTECRYPTO_TESTINGINTERNAL_HPP
#define RTECRYPTO_TESTINGINTERNAL_HPP

/* Throws when RTECrypto_TestingThrowInConstructor asked for it; else nothing. */
void RTECrypto_TestingConstructorHook();

#endif
