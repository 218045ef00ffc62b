/* RTEConf_BuildParamFileName.h -- the full name of a database's parameter
 * file. */
#ifndef RTECONF_BUILDPARAMFILENAME_H
#define RTECONF_BUILDPARAMFILENAME_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* RTEConf_BuildParamFileNameWithPath writes into `path` (260 characters,
 * RTE_CONFIG_PATH_SIZE, null-terminated) the configuration directory of
 * sqlGetIndependentConfigPath with its "/", then `name`, then, when `version`
 * is not 0, "." and the version with at least two digits (3 gives ".03", 10
 * ".10", 123 ".123"), and returns true. It returns false with a
 * null-terminated reason in `errText` (RTE_ERRTEXT_SIZE, 41 characters) when
 * the directory cannot be found (then `path` is as the directory lookup left
 * it) or when directory, name and suffix do not fit into the area (then
 * `path` holds the directory alone). It never writes past the 260
 * characters. */
bool RTEConf_BuildParamFileNameWithPath(const char *name, int version, char *path, char *errText);

#ifdef __cplusplus
}
#endif
#endif /* RTECONF_BUILDPARAMFILENAME_H */
