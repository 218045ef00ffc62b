/* RTESys_Testing.h -- test seams of the sys stand-ins (not installed). */
#ifndef RTESYS_TESTING_H
#define RTESYS_TESTING_H

#ifdef __cplusplus
extern "C" {
#endif

/* RTESys_TestingYieldCount returns the number of yield calls so far, from
 * every thread. */
long RTESys_TestingYieldCount(void);

/* RTESys_TestingSetYieldHook makes every later yield call `hook(arg)` before
 * it yields; a null hook turns it off. */
typedef void (*RTESys_TestingYieldHook)(void *arg);
void RTESys_TestingSetYieldHook(RTESys_TestingYieldHook hook, void *arg);

#ifdef __cplusplus
}
#endif
#endif /* RTESYS_TESTING_H */
