/* ven14.h -- the short terminal identifier of the process. */
#ifndef VEN14_H
#define VEN14_H

#ifdef __cplusplus
extern "C" {
#endif

/* sqltermid fills the 18-character field `termid` (blank-padded, no null)
 * with the terminal identifier: the last four characters of the node name
 * followed by the terminal part, at most eight characters in all. The
 * terminal part is the last path component of the terminal name of the first
 * of the descriptors 2, 1 and 0 that is a terminal, cut to its last four
 * characters ("/dev/pts/7" gives "7", "/dev/console" gives "sole"). Without a
 * terminal the identifier is the node part alone. When the node name cannot
 * be read it prints message -11987 with sql60c_msg_8, keeps errno as uname
 * left it and uses the terminal part alone. It never fails. */
void sqltermid(char *termid);

#ifdef __cplusplus
}
#endif
#endif /* VEN14_H */
