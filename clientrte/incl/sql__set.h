/* sql__set.h -- the set operations of the runtime that the warning-set
 * conversion uses. A set of the elements `lower` to `upper` occupies
 * (upper - lower) / 8 + 1 bytes; element k is bit (k - lower) mod 8 (bit 0
 * the least significant) of byte (k - lower) div 8. */
#ifndef SQL__SET_H
#define SQL__SET_H

#ifdef __cplusplus
extern "C" {
#endif

/* sql__pcnst builds a set constant for the elements `lower` to `upper` in
 * `set` and returns `set`. The variable arguments (ints) are `rangeCount`
 * pairs of first and last element of a range, then `elementCount` single
 * elements; every element from them is in the set, all others are not.
 * Elements outside `lower` to `upper` are left out, and nothing is written
 * outside the set's bytes. Bounds with `upper` below `lower` describe no set:
 * nothing is written. */
unsigned char *sql__pcnst(unsigned char *set, int lower, int upper, int rangeCount,
                          int elementCount, ...);

/* sql__psetadd writes the union of the sets `left` and `right`, each of
 * `size` bytes, to `result` and returns `result`. `result` may be either of
 * them. */
unsigned char *sql__psetadd(unsigned char *result, const unsigned char *left,
                            const unsigned char *right, int size);

#ifdef __cplusplus
}
#endif
#endif /* SQL__SET_H */
