/* RTE_ServicesPlatform.h -- runtime services outside the library that its
 * client service modules call: fixed-length field conversion, bounded
 * formatting, diagnostic messages, number text, the configuration path, the
 * version string and the reader of connect arguments. The platform layer
 * provides them. */
#ifndef RTE_SERVICESPLATFORM_H
#define RTE_SERVICESPLATFORM_H

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Sizes of the areas exchanged with these functions, in characters. */
#define RTE_ERRTEXT_LENGTH 40      /* error texts: at most 40 characters ... */
#define RTE_ERRTEXT_SIZE 41        /* ... plus the terminating null */
#define RTE_CONFIG_PATH_SIZE 260   /* path areas, terminating null included */
#define RTE_VERSION_STRING_SIZE 44 /* version string area, null included */

/* eo46CtoP writes the null-terminated `text` left-aligned into the
 * fixed-length field `field` of `length` characters and fills the rest with
 * blanks. It writes exactly `length` characters and no terminating null; a
 * longer text is cut. A null `text` gives an all-blank field. */
void eo46CtoP(char *field, const char *text, int length);

/* eo46PtoC writes the content of the `length`-character field `field`
 * without its trailing blanks, null-terminated, into `text`, which holds
 * `length` + 1 characters. */
void eo46PtoC(char *text, const char *field, int length);

/* sp77sprintf formats like sprintf into `buffer`, writing at most `size`
 * characters including the terminating null (a longer result is cut; a
 * `size` of 0 or less writes nothing). It returns the number of characters
 * stored, the null not counted. */
int sp77sprintf(char *buffer, int size, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

/* sql60c_msg_8 outputs one diagnostic message to standard error: the type
 * label, the number, the eight-character `label`, then `format` expanded with
 * the arguments (printf conversions). A line end is added unless the text
 * ends in one. Type 1 is an error, 2 a warning, 3 information. */
void sql60c_msg_8(int number, int type, const char *label, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 4, 5)))
#endif
    ;

/* sql47_itoa writes the decimal digits of `value` (with a leading "-" when
 * negative), null-terminated, into `text`, writing at most `size` characters
 * including the null; digits that do not fit are cut. */
void sql47_itoa(int value, char *text, int size);

/* sqlGetIndependentConfigPath writes into `path` (RTE_CONFIG_PATH_SIZE
 * characters) the directory that holds the installation-independent
 * configuration, ending with "/" when `withDelimiter` is 1 and without a
 * trailing "/" otherwise, and returns true. The directory is the value of the
 * environment variable CLIENTRTE_CONFIG_DIR when that is set and not empty,
 * else "/etc/opt/clientrte". When the directory with its delimiter does not
 * fit into the area it returns false, leaves `path` empty and writes a
 * null-terminated reason of at most RTE_ERRTEXT_LENGTH characters into
 * `errText` (RTE_ERRTEXT_SIZE characters). */
bool sqlGetIndependentConfigPath(char *path, int withDelimiter, char *errText);

/* sp100_GetVersionString writes the version string, null-terminated, into
 * `text` (RTE_VERSION_STRING_SIZE characters): "clientrte", the kit version,
 * the `platform` text as given and the build number that `buildNumber`
 * returns, separated by single blanks, for example
 * "clientrte 1.0.0 X64/SUN   123-130-190". A longer result is cut. */
void sp100_GetVersionString(const char *platform, const char *(*buildNumber)(void), char *text);

/* Layout of the records of sqlarg3, in bytes. */
#define SQLARG3_ARG_RECORD_SIZE 192  /* argument record */
#define SQLARG3_DBNAME_OFFSET 84     /* database name field in it ... */
#define SQLARG3_DBNAME_LENGTH 18     /* ... of 18 characters */
#define SQLARG3_USER_AREA_SIZE 20    /* second area */
#define SQLARG3_OPTION_RECORD_SIZE 8 /* option record */
#define SQLARG3_OPTION_KIND_OFFSET 3 /* byte naming the caller's kind of options */
#define SQLARG3_CMD_AREA_SIZE 2      /* fourth area */

/* sqlarg3 reads the connect arguments. The default database name is the
 * value of the environment variable CLIENTRTE_DEFAULT_DB. On success it
 * writes the name into the 18-character field at SQLARG3_DBNAME_OFFSET of
 * `argRecord` and sets `*ok` to true. When the variable is unset or empty,
 * or its value is longer than 18 characters, it sets `*ok` to false and
 * writes the reason into the 40-character field `errText` (blank-padded, no
 * null). The user area, the option record and the command area are not
 * changed; other bytes of the argument record are not touched. */
void sqlarg3(char *argRecord, char *userArea, char *optionRecord, char *cmdArea, char *errText,
             bool *ok);

#ifdef __cplusplus
}
#endif
#endif /* RTE_SERVICESPLATFORM_H */
