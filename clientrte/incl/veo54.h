/* veo54.h -- page numbers and 4-byte integers in a byte-order-independent
 * form for storage. */
#ifndef VEO54_H
#define VEO54_H

#ifdef __cplusplus
extern "C" {
#endif

/* eo54SavablePageNo returns the savable form of `pageNo`: the int whose four
 * bytes in memory are the value's bytes least significant first. On a
 * little-endian machine that is the value itself; on a big-endian machine its
 * bytes are reversed. */
int eo54SavablePageNo(int pageNo);

/* eo54SavableInt4 returns the savable form of a 4-byte integer, exactly as
 * eo54SavablePageNo does. */
int eo54SavableInt4(int value);

/* eo54RestoredPageNo returns the page number whose savable form is `saved`. */
int eo54RestoredPageNo(int saved);

/* eo54RestoredInt4 returns the 4-byte integer whose savable form is `saved`. */
int eo54RestoredInt4(int saved);

#ifdef __cplusplus
}
#endif
#endif /* VEO54_H */
