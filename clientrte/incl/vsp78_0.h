/* vsp78_0.h -- conversion of text between 8-bit ASCII, UCS-2 in both byte
 * orders, UTF-8 and UCS-4 in both byte orders, through a table of converter
 * routines chosen by the source and target encodings.
 *
 * Every length and counter here counts bytes, whatever the encoding. They
 * are 32-bit and take any value up to 2^32 - 1: a counter never exceeds its
 * length, so none of them wraps, and a target of 2^32 - 1 bytes is filled to
 * its last byte. A text of 4 GiB or more goes in pieces, each call going on
 * from the counters of the one before. */
#ifndef VSP78_0_H
#define VSP78_0_H

#include <stdbool.h>

#include "EncodingComponent.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of the conversion functions and converter routines. */
enum {
    sp78_Ok = 0,                  /* everything converted */
    sp78_SourceExhausted = 1,     /* the source ends inside a character; the
                                     whole characters before it were converted */
    sp78_SourceCorrupted = 2,     /* a character the target cannot take, or a
                                     malformed one */
    sp78_TargetExhausted = 3,     /* the target is too small; what fitted was
                                     converted */
    sp78_TargetNotTerminated = 4, /* converted, but no room for the terminator */
    sp78_BadSourceEncoding = 5,   /* source encoding not convertible, or a source
                                     value the routine rejects */
    sp78_BadTargetEncoding = 6,   /* target encoding not convertible, or the pair
                                     is not supported */
    sp78_NullArgument = 7         /* a required pointer is null */
};

/* tsp78_ConvertFunc is a converter routine of the table sp78Converter. It
 * converts `srcLength` bytes of `src` into `dest` (room `destLength` bytes),
 * stores the source bytes consumed in *srcParsed and the target bytes
 * written in *destWritten, and returns a result code. Called directly, it
 * expects what sp78convertBuffer makes sure of: no null pointer, destLength
 * not 0, both counters 0, and srcLength cut to whole source characters. */
typedef int (*tsp78_ConvertFunc)(const EncodingDescriptor *srcEncoding, const void *src,
                                 unsigned int srcLength, unsigned int *srcParsed,
                                 const EncodingDescriptor *destEncoding, void *dest,
                                 unsigned int destLength, unsigned int *destWritten);

/* sp78Converter holds the converter routines as six rows of six: the entry
 * for a conversion is at source index * 6 + target index, both indexes from
 * sp78getConvertFuncIndex. Unsupported pairs (UTF-8 to UCS-4, UCS-4 to
 * ASCII, UTF-8 or UCS-4, and mixed byte orders between UCS-2 and UCS-4)
 * have routines that return 5 or 6 and convert nothing. */
extern const tsp78_ConvertFunc sp78Converter[36];

/* sp81CodePage points at the active code page (null: none, which is the
 * start value). When set, the conversions between 8-bit text and UCS-2/UCS-4
 * map every character through it; a UCS-2 character that it has no byte for
 * stops the conversion with 2, counted in *srcParsed as the last character
 * read. Without a code page 8-bit text is ISO-8859-1. The conversions between
 * 8-bit text and UTF-8 never use it (ISO-8859-1; characters above U+00FF
 * become "?"). Read at each call without synchronisation: set it before
 * other threads convert. */
extern const tsp81_CodePage *sp81CodePage;

/* sp78convertString converts `srcLength` bytes of `src` (null allowed when
 * srcLength is 0) into `dest` (room `destLength` bytes) and, when
 * `addTerminator` is true, ends the output with the target encoding's zero
 * terminator unless the output already ends with one. Stores the source
 * bytes consumed in *srcParsed and the target bytes written, terminator
 * included, in *destWritten.
 * Returns 0; 1 when the source ends inside a character (that character is
 * neither converted nor counted); 2, 3, 5 or 6 from the converter (counters
 * say how far it came, no terminator added); 3 at once when destLength is 0;
 * 4 when converted but no room was left for the terminator (the text is in
 * `dest` and counted); 5 or 6 for an encoding without converter index; 7 for
 * a null pointer. On 7, on a destLength of 0 and on an unconvertible
 * encoding, both counters are 0 and `dest` is untouched. */
int sp78convertString(const EncodingDescriptor *destEncoding, void *dest, unsigned int destLength,
                      unsigned int *destWritten, bool addTerminator,
                      const EncodingDescriptor *srcEncoding, const void *src,
                      unsigned int srcLength, unsigned int *srcParsed);

/* sp78convertBuffer does what sp78convertString does without the terminator;
 * an empty source returns 0 at once with both counters 0. */
int sp78convertBuffer(const EncodingDescriptor *destEncoding, void *dest, unsigned int destLength,
                      unsigned int *destWritten, const EncodingDescriptor *srcEncoding,
                      const void *src, unsigned int srcLength, unsigned int *srcParsed);

/* sp78getConvertFuncIndex returns the converter index of the descriptor's
 * type code (0 ASCII 0, 20 UCS-2 1, 19 swapped UCS-2 2, 22 UTF-8 3, 23 UCS-4
 * 4, 24 swapped UCS-4 5), or -1 when it has none. `encoding` must not be
 * null. */
int sp78getConvertFuncIndex(const EncodingDescriptor *encoding);

/* sp78errString returns the name of result code `code` ("Ok" ...
 * "NullArgument"), or "UnknownResult" for a code outside 0 to 7. The text is
 * static. */
const char *sp78errString(int code);

#ifdef __cplusplus
}
#endif
#endif /* VSP78_0_H */
