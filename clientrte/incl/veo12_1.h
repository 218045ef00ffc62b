/* veo12_1.h -- the default database name. */
#ifndef VEO12_1_H
#define VEO12_1_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* GetDefaultDBName asks the reader of connect arguments (sqlarg3) for the
 * default database name. On success it writes the name without trailing
 * blanks, null-terminated, into `dbName` (19 characters: 18 and the null) and
 * returns true. On failure it writes the reader's reason the same way into
 * `errText` (41 characters: 40 and the null) and returns false. The other
 * output is not touched. */
bool GetDefaultDBName(char *dbName, char *errText);

#ifdef __cplusplus
}
#endif
#endif /* VEO12_1_H */
