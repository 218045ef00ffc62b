/* veo12.h -- option parsing, the process identifier and the process-wide
 * UTF-8 option flag. */
#ifndef VEO12_H
#define VEO12_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* sqlgetopt returns what the system's getopt returns for the same
 * arguments; optarg, optind, opterr and optopt work as with getopt, whose
 * global state it shares. */
int sqlgetopt(int argc, char *const argv[], const char *optstring);

/* sqlgetpid stores the process identifier in `*pid`. */
void sqlgetpid(int *pid);

/* sqlSetOptionEncodingUTF8 sets the process-wide UTF-8 option flag. The flag
 * is a plain byte: set it before other threads read it. */
void sqlSetOptionEncodingUTF8(bool on);

/* sqlIsOptionEncodingUTF8 returns the flag: false until it is first set,
 * then the value set last. */
bool sqlIsOptionEncodingUTF8(void);

#ifdef __cplusplus
}
#endif
#endif /* VEO12_H */
