/* ven15.h -- the effective user identifier and a test whether a file can be
 * opened. */
#ifndef VEN15_H
#define VEN15_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* sqlgeteuid stores the effective user identifier in `*uid`. */
void sqlgeteuid(int *uid);

/* sqlfileexists sets `*exists` to true when the file named by the
 * 256-character field `fileName` (blank-padded, trailing blanks not part of
 * the name, no null needed) can be opened for reading, else to false; a
 * missing file and one that cannot be read both give false. The test opens
 * without blocking (a FIFO without writer counts as openable) and never makes
 * a terminal the controlling terminal. */
void sqlfileexists(const char *fileName, bool *exists);

#ifdef __cplusplus
}
#endif
#endif /* VEN15_H */
