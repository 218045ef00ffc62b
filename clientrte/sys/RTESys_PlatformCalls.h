/* RTESys_PlatformCalls.h -- the operating system's processor yield and
 * high-resolution clock, as the library and the platform layer see them.
 * Private: not installed and not part of the umbrella header, so that client
 * programs keep the names yield, gethrtime and hrtime_t for their own use. */
#ifndef RTESYS_PLATFORMCALLS_H
#define RTESYS_PLATFORMCALLS_H

#ifdef __cplusplus
extern "C" {
#endif

/* hrtime_t counts nanoseconds of the high-resolution clock. */
typedef long long hrtime_t;

/* yield gives the processor to another thread that is ready to run. */
void yield(void);

/* gethrtime returns the nanoseconds of a monotonic clock from an arbitrary
 * origin; changes of the wall clock do not affect it. */
hrtime_t gethrtime(void);

#ifdef __cplusplus
}
#endif
#endif /* RTESYS_PLATFORMCALLS_H */
