/* ven37.h -- joining a directory and a file name in fixed-length fields. */
#ifndef VEN37_H
#define VEN37_H

#ifdef __cplusplus
extern "C" {
#endif

/* sqlconcat joins the 64-character fields `directory` and `name` (blank
 * padded, trailing blanks dropped) as directory "/" name and writes the text
 * into the 64-character field `result`, blank-padded; a longer text is cut
 * after 64 characters. An empty directory gives "/" and the name; a
 * directory ending in "/" gives two slashes. `*status` is set to 0, always. */
void sqlconcat(const char *directory, const char *name, char *result, char *status);

#ifdef __cplusplus
}
#endif
#endif /* VEN37_H */
