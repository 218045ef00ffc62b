/* ven69-a.h -- processor-time and stack checkpoints, and three checkpoint
 * routines that do nothing. The checkpoints are process-wide: one set by any
 * thread replaces the previous one for all. */
#ifndef VEN69_A_H
#define VEN69_A_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* vcinit records the processor time (user and system, of the whole process,
 * not of its children) used so far. */
void vcinit(void);

/* vccheck stores in `*milliseconds` the processor time used since vcinit, in
 * milliseconds. `unused` is not read. The count is 32 bits and wraps after
 * about 24.8 days of processor time. */
void vccheck(const void *unused, int32_t *milliseconds);

/* vsinit records the current stack position. */
void vsinit(void);

/* vscheck stores in `*bytes` the stack depth between the vsinit position and
 * the current one, whichever way the stack grows: close to 0 when called at
 * the depth of vsinit, larger by the stack used in between when deeper. */
void vscheck(int32_t *bytes);

/* vioinit, vsfill and vsscan do nothing. */
void vioinit(void);
void vsfill(void);
void vsscan(void);

/* ven69_TicksToMilliseconds converts processor time in clock ticks to
 * milliseconds the way vcinit and vccheck do: milliseconds per tick is the
 * integer quotient 1000 / `ticksPerSecond`, taken first (with 60 ticks a
 * second a tick counts 16 ms, with more than 1000 it counts 0), and the
 * product is kept in 32 bits. A rate of 0 or less counts 0 ms a tick. */
int32_t ven69_TicksToMilliseconds(long long ticks, long ticksPerSecond);

#ifdef __cplusplus
}
#endif
#endif /* VEN69_A_H */
