/* RTESys_MicroTime.h -- a monotonic microsecond timer and the wall clock in
 * microseconds. */
#ifndef RTESYS_MICROTIME_H
#define RTESYS_MICROTIME_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* RTESys_InitMicroSecTimer sets the process-wide start point of
 * RTESys_MicroSecTimer to now. */
void RTESys_InitMicroSecTimer(void);

/* RTESys_MicroSecTimer returns the microseconds of the monotonic clock since
 * the start point; before any RTESys_InitMicroSecTimer the value counts from
 * the clock's arbitrary origin. Changes of the wall clock do not affect it. */
uint64_t RTESys_MicroSecTimer(void);

/* RTESys_MicroSecondTime returns the wall-clock time in microseconds since
 * 1 January 1970, 00:00 UTC. */
uint64_t RTESys_MicroSecondTime(void);

#ifdef __cplusplus
}
#endif
#endif /* RTESYS_MICROTIME_H */
