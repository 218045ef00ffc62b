/* RTEBuildNumber_PID2160.h -- the build number of the library. */
#ifndef RTEBUILDNUMBER_PID2160_H
#define RTEBUILDNUMBER_PID2160_H

#ifdef __cplusplus
extern "C" {
#endif

/* RTEBuildNumber returns the build number text "123-130-190" (static). */
const char *RTEBuildNumber(void);

/* RTEBuildNumberEx returns the same text; it also stores the build marker,
 * a blank, in `*marker` and the build number as an integer, 123130190 (the
 * digits without the hyphens), in `*number`, each only when its pointer is
 * not null. */
const char *RTEBuildNumberEx(char *marker, unsigned long *number);

#ifdef __cplusplus
}
#endif
#endif /* RTEBUILDNUMBER_PID2160_H */
