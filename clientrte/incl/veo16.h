/* veo16.h -- the version string in a fixed-length field. */
#ifndef VEO16_H
#define VEO16_H

#ifdef __cplusplus
extern "C" {
#endif

/* sqlversion fills the 40-character field `version` (blank-padded, no null)
 * with the version string of sp100_GetVersionString for the platform text
 * "X64/SUN  " and the build number of RTEBuildNumber. */
void sqlversion(char *version);

#ifdef __cplusplus
}
#endif
#endif /* VEO16_H */
