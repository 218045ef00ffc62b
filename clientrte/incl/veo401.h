/* veo401.h -- router strings: addresses that reach a database server through
 * network routers. A router string is a chain of hops, each introduced by
 * "/H/" and a host name, where a hop may carry a service (port) number
 * introduced by "/S/"; the last hop names the server's own host, e.g.
 * "/H/router/S/7200/H/dbhost/S/7210". Markers are compared exactly and
 * case-sensitively; no other marker is known and the rest of the string is
 * not validated. */
#ifndef VEO401_H
#define VEO401_H

#ifdef __cplusplus
extern "C" {
#endif

/* eo40NiIsHopbridgeSring returns 1 when the first three characters of the
 * null-terminated `str` are "/H/", 0 otherwise. */
int eo40NiIsHopbridgeSring(const char *str);

/* eo40NiExtractDBNodeFromHopbridgeSring writes the host name of the last hop
 * of the router string `str` to `node` as a null-terminated string and
 * returns 1. The name runs from the last "/H/" to the next "/" or the end of
 * the string; names longer than 67 characters are cut to their first 67, so
 * `node` must hold 68 characters. A last hop without a name gives "". When
 * `str` is not a router string it returns 0 and leaves `node` untouched. */
int eo40NiExtractDBNodeFromHopbridgeSring(const char *str, char *node);

/* eo40NiExtractServiceFromHopbridgeSring stores the service number of the
 * last hop of the router string `str` in `*service` and returns 1: the
 * decimal digits right after the first "/S/" at or after the last "/H/", at
 * most five of them, kept as the low 16 bits of their value (99999 gives the
 * bit pattern of 34463). No "/S/" there, or no digit after it, gives 0; a
 * "/S/" of an earlier hop is never used. When `str` is not a router string it
 * returns 0 and leaves `*service` untouched. */
int eo40NiExtractServiceFromHopbridgeSring(const char *str, short *service);

#ifdef __cplusplus
}
#endif
#endif /* VEO401_H */
