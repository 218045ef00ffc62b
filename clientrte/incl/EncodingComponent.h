/* EncodingComponent.h -- what the conversion functions of vsp78_0.h need of
 * the runtime's encoding component: the encoding descriptor, the descriptors
 * of the convertible encodings, and the converters between 8-bit text, UTF-8,
 * UCS-2 and UCS-4 that the converter table hands its character work to.
 *
 * All lengths, sizes and counts are unsigned 32-bit. Byte-order flags are 0
 * for high byte first and 1 for low byte first. */
#ifndef ENCODINGCOMPONENT_H
#define ENCODINGCOMPONENT_H

#ifdef __cplusplus
extern "C" {
#endif

/* EncodingDescriptor describes one encoding. The component owns its own
 * descriptors; a client program may define further ones (a descriptor whose
 * encodingType has no converter index is refused by the conversion
 * functions). Conversion never copies or frees a descriptor. */
typedef struct EncodingDescriptor EncodingDescriptor;
struct EncodingDescriptor {
    /* Name of the encoding, for messages ("UTF8"). */
    const char *name;
    /* Type code: 0 ASCII, 20 UCS-2 high byte first, 19 UCS-2 low byte first,
     * 22 UTF-8, 23 UCS-4 most significant byte first, 24 UCS-4 least
     * significant byte first; other codes are not convertible. */
    unsigned int encodingType;
    /* wholeCharLength stores in *wholeLength the byte length of the whole
     * characters at the start of `buffer` that fit in `byteLength` bytes
     * (never more than byteLength) and returns nonzero when byteLength ends
     * inside a character. */
    int (*wholeCharLength)(const void *buffer, unsigned int byteLength, unsigned int *wholeLength);
    /* Number of zero bytes that end a string in this encoding. */
    unsigned int terminatorSize;
    /* Bytes of the smallest character (1, 2 or 4). */
    unsigned int minCharSize;
};

/* The component's descriptors: 8-bit ASCII (terminator 1 byte), UCS-2 high
 * byte first (type 20, terminator 2), UCS-2 low byte first (19, 2), UTF-8
 * (22, 1), UCS-4 most significant byte first (23, 4), UCS-4 least
 * significant byte first (24, 4). The converters compare a target
 * descriptor with sp77encodingAscii by address. */
extern const EncodingDescriptor *sp77encodingAscii;
extern const EncodingDescriptor *sp77encodingUCS2;
extern const EncodingDescriptor *sp77encodingUCS2Swapped;
extern const EncodingDescriptor *sp77encodingUTF8;
extern const EncodingDescriptor *sp77encodingUCS4;
extern const EncodingDescriptor *sp77encodingUCS4Swapped;

/* tsp81_UCS2Char is one UCS-2 unit as the two bytes it is stored in; the
 * byte-order flag of each call says which of them is the high one. */
typedef struct tsp81_UCS2Char {
    unsigned char c[2];
} tsp81_UCS2Char;

/* tsp81_CodePage is a table that maps 8-bit text to and from UCS-2 for one
 * code page. Its layout belongs to the component; see EncodingCodePages.h. */
typedef struct tsp81_CodePage tsp81_CodePage;

/* sp81ASCIItoUCS2 writes the bytes of `src` (ISO-8859-1: byte value = code
 * point) as UCS-2 units into `dest`, at most `destCapacity` units, in the
 * byte order of `swapped`. Stores the units written in *destCharsWritten and
 * returns the source bytes consumed (the same number). */
unsigned int sp81ASCIItoUCS2(void *dest, unsigned int destCapacity, int swapped,
                             unsigned int *destCharsWritten, const void *src,
                             unsigned int srcLength);

/* sp81AnyASCIItoUCS2 does what sp81ASCIItoUCS2 does, mapping each byte
 * through `codePage` (null: ISO-8859-1). */
unsigned int sp81AnyASCIItoUCS2(void *dest, unsigned int destCapacity, int swapped,
                                unsigned int *destCharsWritten, const void *src,
                                unsigned int srcLength, const tsp81_CodePage *codePage);

/* sp81AnyASCIItoUCS4 writes the bytes of `src` as 4-byte UCS-4 values into
 * `dest`, at most `destCapacity` values, mapping through `codePage` (null:
 * ISO-8859-1). Stores the values written in *destCharsWritten and returns the
 * source bytes consumed. */
unsigned int sp81AnyASCIItoUCS4(void *dest, unsigned int destCapacity, int swapped,
                                unsigned int *destCharsWritten, const void *src,
                                unsigned int srcLength, const tsp81_CodePage *codePage);

/* sp81UCS2toASCII converts `srcChars` UCS-2 units of `src` into bytes of
 * `dest` (room `destSize` bytes); a unit up to U+00FF is its own byte. It
 * stops at the first unit that it cannot map or when `dest` is full. Stores
 * the bytes written in *destWritten and returns the units processed: the
 * units written plus, when it stopped at a unit it cannot map, that unit.
 * A return value greater than *destWritten thus means that the last unit
 * processed was not mapped. */
unsigned int sp81UCS2toASCII(void *dest, unsigned int destSize, unsigned int *destWritten,
                             const void *src, unsigned int srcChars, int swapped);

/* sp81AnyUCS2toASCII does what sp81UCS2toASCII does, mapping through
 * `codePage` (null: ISO-8859-1). */
unsigned int sp81AnyUCS2toASCII(void *dest, unsigned int destSize, unsigned int *destWritten,
                                const void *src, unsigned int srcChars, int swapped,
                                const tsp81_CodePage *codePage);

/* sp83UTF8fromASCII writes the 8-bit text of `src` (ISO-8859-1) as UTF-8
 * into `dest` (room `destSize` bytes). Stores the bytes consumed and written
 * in *srcParsed and *destWritten; returns 0, or 3 when `dest` was too small
 * (a character that does not fit whole is not written). */
int sp83UTF8fromASCII(const void *src, unsigned int srcLength, unsigned int *srcParsed, void *dest,
                      unsigned int destSize, unsigned int *destWritten);

/* sp83UTF8toASCII converts UTF-8 `src` to 8-bit text (ISO-8859-1) in `dest`;
 * a character above U+00FF becomes `replacement` and is counted in
 * *replaced (a zero replacement refuses it with 2). Stores the bytes consumed
 * and written in *srcParsed and *destWritten; returns 0, 3 when `dest` was too
 * small, 2 for a malformed or cut source (*srcParsed then stops at the byte
 * that is at fault). */
int sp83UTF8toASCII(const void *src, unsigned int srcLength, unsigned int *srcParsed, void *dest,
                    unsigned int destSize, char replacement, unsigned int *replaced,
                    unsigned int *destWritten);

/* sp83UTF8ConvertFromUCS2 converts the UCS-2 units srcBeg..srcEnd (surrogate
 * pairs combined) into UTF-8 at destBeg..destEnd. Stores in *srcAt and
 * *destAt the first unit not converted and the first byte not written.
 * Returns 0 done, 1 the source ends inside a surrogate pair, 2 corrupted
 * source, 3 target too small. */
int sp83UTF8ConvertFromUCS2(const tsp81_UCS2Char *srcBeg, const tsp81_UCS2Char *srcEnd,
                            const tsp81_UCS2Char **srcAt, int swapped, unsigned char *destBeg,
                            unsigned char *destEnd, unsigned char **destAt);

/* sp83UTF8ConvertToUCS2 converts the UTF-8 bytes srcBeg..srcEnd into UCS-2
 * units at destBeg..destEnd (characters above U+FFFF as surrogate pairs), in
 * the byte order of `swapped`. Positions and results as for
 * sp83UTF8ConvertFromUCS2. */
int sp83UTF8ConvertToUCS2(const unsigned char *srcBeg, const unsigned char *srcEnd,
                          const unsigned char **srcAt, tsp81_UCS2Char *destBeg,
                          tsp81_UCS2Char *destEnd, tsp81_UCS2Char **destAt, int swapped);

#ifdef __cplusplus
}
#endif
#endif /* ENCODINGCOMPONENT_H */
