/* vsp42.h -- packed decimal numbers as text: fixed-point, floating and free
 * format.
 *
 * A packed decimal number lies at a position of a byte array: an exponent
 * byte, then two decimal digits per byte, the first digit in the high
 * half-byte. The value is 0.d1 d2 d3 ... times 10 to the power e. A number
 * with room for n digits (n at most 38) occupies 1 + (n + 1) / 2 bytes.
 *
 *   positive: exponent byte 0xC0 + e, e from -63 to +63 (0x81 to 0xFF)
 *   zero:     exponent byte 0x80, mantissa all 0
 *   negative: exponent byte 0x40 - e (0x01 to 0x7F), the mantissa in ten's
 *             complement (sp42complement)
 *   exponent byte 0 is no number.
 *
 * Examples: 123.45 is C3 12 34 50, -123.45 is 3D 87 65 50, 0.5 is C0 50.
 *
 * Positions in the source and the destination are counted from 1. The
 * functions keep no state, allocate nothing, never change their source and
 * are reentrant. Their text is a field of characters without a terminating
 * null; its first character is the sign position. */
#ifndef VSP42_H
#define VSP42_H

#ifdef __cplusplus
extern "C" {
#endif

/* ConvResult is the one-byte result of a conversion. */
typedef unsigned char ConvResult;
enum {
    convOk = 0,        /* the text shows the number */
    convTruncated = 1, /* nonzero digits were cut off; nothing is ever rounded */
    convOverflow = 2,  /* the number does not fit the format, its exponent byte
                        * is 0, or a parameter is out of range (see below) */
    convBadDigit = 3   /* a mantissa byte does not hold two decimal digits; the
                        * text stops before it */
};

/* sp42complement forms the ten's complement of the number at `num` in place;
 * `len` is its length in bytes, exponent byte included. The exponent byte and
 * the zero bytes after the last nonzero mantissa byte never change; applying
 * it twice restores the bytes. A `len` below 2 changes nothing. */
void sp42complement(unsigned char *num, int len);

/* s42gstr writes the number whose exponent byte is at position `numPos` of
 * `num` as text into the field that starts at position `destPos` of `dest`.
 *
 * `numLen` is the count of digits the source holds; at most
 * 1 + (numLen + 1) / 2 bytes are read (a count above 38 is read as 38).
 * `len` (1 to 38) is the count of digits of the target format and `frac` its
 * count of fraction digits (0 to `len`), or -1 for floating notation
 * (1.2345E+02). The caller provides the field width at `destPos`:
 *
 *   frac = -1:        6 for len 1, len + 6 otherwise
 *   frac = 0:         len + 1
 *   0 < frac < len:   len + 2
 *   frac = len:       len + 3
 *
 * Fixed-point text is right-aligned in the field with blanks in front; a
 * negative number gets a "-" just before its first character. `*destLen`
 * receives the length of the text, sign position included; characters of
 * the field after it have no meaning. Digits that do not fit are cut, never
 * rounded (convTruncated). With frac = 0 a number below 0.1 in magnitude is
 * the single character "0" at the sign position, `*destLen` 1. A number too
 * large for the format, or with exponent byte 0, fills the field with "*"
 * (convOverflow). On a bad digit (convBadDigit) the text is the sign position
 * and the digits before the bad byte.
 *
 * Out-of-range parameters give convOverflow: with `len` outside 1 to 38,
 * `frac` outside -1 to `len` or `destPos` below 1 the field is unknown, so
 * nothing is written and `*destLen` is 0; with `numLen` or `numPos` below 1
 * nothing is read and the field is filled with "*". */
void s42gstr(const unsigned char *num, int numPos, int len, int frac, int numLen, char *dest,
             int destPos, int *destLen, ConvResult *result);

/* s42gchr converts exactly as s42gstr and then moves the text to the left
 * end of the field: the blanks at its start (at most `*destLen` - 1 of them)
 * are removed, the freed positions at the end of the old length become
 * blanks and `*destLen` decreases by their count. This happens for every
 * result, a row of "*" and a partial text included. */
void s42gchr(const unsigned char *num, int numPos, int len, int frac, int numLen, char *dest,
             int destPos, int *destLen, ConvResult *result);

/* s42gostr writes the number at position `numPos` of `num` in free format:
 * all its significant digits, a decimal point only where it has a fraction,
 * no exponent and no fill. The source is always a number of 20 bytes (38
 * digits); the caller provides 41 characters from `destPos`.
 *
 * The text is the sign position, then the number: " 123.45", "-50", and
 * below 1 a blank in place of the leading zero, " .01", " -.5". At most 38
 * characters follow the point (more are cut: convTruncated); a number below
 * 1e-38 in magnitude is " ." and 38 zeros without a minus sign. Digits are
 * not checked: a half-byte value v is written as the character 0x30 + v.
 * An exponent above 38 or exponent byte 0 gives 41 characters "*"
 * (convOverflow). `*destLen` receives the length of the text.
 *
 * With `numPos` below 1 nothing is read and the text is 41 "*"; with
 * `destPos` below 1 nothing is written and `*destLen` is 0 (convOverflow). */
void s42gostr(const unsigned char *num, int numPos, char *dest, int destPos, int *destLen,
              ConvResult *result);

/* s42gochr converts exactly as s42gostr and then removes the blanks in
 * front of the text as s42gchr does: "123.45", ".01", "-.5". */
void s42gochr(const unsigned char *num, int numPos, char *dest, int destPos, int *destLen,
              ConvResult *result);

#ifdef __cplusplus
}
#endif
#endif /* VSP42_H */
