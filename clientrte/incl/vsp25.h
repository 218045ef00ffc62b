/* vsp25.h -- warning sets: sixteen warning flags in their set form and in
 * their packed form, one 16-bit signed integer. */
#ifndef VSP25_H
#define VSP25_H

#ifdef __cplusplus
extern "C" {
#endif

/* WarningSet holds flags 0 to 15: flag k is bit k mod 8 (bit 0 the least
 * significant) of byte k div 8. A set bit means the warning is present. */
typedef struct WarningSet {
    unsigned char bits[2];
} WarningSet;

/* s25pwarn writes the packed form of `*warnings` to `*packed`: bit 15 is
 * always 1 and bit 15 - i holds flag i for i from 1 to 15; flag 0 has no bit
 * and is ignored. The empty set gives -32768 (0x8000), all flags give -1. */
void s25pwarn(const WarningSet *warnings, short *packed);

/* s25gwarn writes the set form of `packed` to `*warnings`. Flag 0 is always
 * set; for a negative `packed` flag i (1 to 15) is set when bit 15 - i is 1,
 * and a `packed` of 0 or more sets all sixteen flags. */
void s25gwarn(WarningSet *warnings, short packed);

#ifdef __cplusplus
}
#endif
#endif /* VSP25_H */
