/* EncodingCodePages.h -- the code pages of the encoding component: tables
 * that map 8-bit text to and from UCS-2. A client activates one by pointing
 * sp81CodePage (vsp78_0.h) at it. */
#ifndef ENCODINGCODEPAGES_H
#define ENCODINGCODEPAGES_H

#include "EncodingComponent.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One entry of the reverse map: the byte that stands for a UCS-2 unit. */
typedef struct tsp81_CodePageEntry {
    unsigned short unit;
    unsigned char byte;
} tsp81_CodePageEntry;

/* tsp81_CodePage maps each of the 256 byte values to one UCS-2 unit
 * (toUCS2) and back (fromUCS2: the same 256 pairs sorted by unit). Byte
 * values that the code page leaves undefined stand for the control
 * character of the same number, so that every byte survives a round trip.
 * A client may define code pages of its own in this form. */
struct tsp81_CodePage {
    const char *name;
    unsigned short toUCS2[256];
    tsp81_CodePageEntry fromUCS2[256];
};

/* Windows code page 1252 (Western European) and ISO-8859-15 (Latin-9). */
extern const tsp81_CodePage sp81CodePageWindows1252;
extern const tsp81_CodePage sp81CodePageISO8859_15;

/* sp81FindCodePage returns the code page of the given name ("WINDOWS-1252",
 * "CP1252", "ISO-8859-15", "LATIN-9"; letters in either case), or null. */
const tsp81_CodePage *sp81FindCodePage(const char *name);

/* sp81CodePageByte stores in *byte the byte that stands for `unit` in
 * `codePage` and returns 1, or returns 0 when the code page has none. */
int sp81CodePageByte(const tsp81_CodePage *codePage, unsigned int unit, unsigned char *byte);

#ifdef __cplusplus
}
#endif
#endif /* ENCODINGCODEPAGES_H */
