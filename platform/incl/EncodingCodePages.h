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
 * values that the code page leaves undefined stand for the unit of the same
 * number, or for the private-use unit U+F700 + byte where the code page
 * already uses that number, so that every byte survives a round trip. In
 * the few code pages where two bytes stand for one character (MAC-ARABIC and
 * MAC-FARSI for their second set of punctuation, CP875, CP1006), that
 * character goes back to the byte listed first, and the other byte does not
 * come back. A client may define code pages of its own in this form. */
struct tsp81_CodePage {
    const char *name;
    unsigned short toUCS2[256];
    tsp81_CodePageEntry fromUCS2[256];
};

/* Windows code page 1252 (Western European) and ISO-8859-15 (Latin-9). */
extern const tsp81_CodePage sp81CodePageWindows1252;
extern const tsp81_CodePage sp81CodePageISO8859_15;

/* sp81FindCodePage returns the code page of the given name, or null for a
 * null or unknown name. Only the ASCII letters and digits of a name count,
 * letters in either case; every other character is a separator and ignored
 * ("windows-1250", "CP1250", "Windows_1250" name one code page, and
 * "ISO_8859-1:1987" names ISO-8859-1). A name that Python's codec registry
 * knows never finds another code page than the registry gives; a name that
 * differs from one of its names only in separators finds that code page here
 * even where the registry finds none ("latin.1"). The code pages are every
 * single-byte code page of Python's codecs, found by their table names
 *     ISO-8859-1 to ISO-8859-16 (no -12), WINDOWS-874, WINDOWS-1250 to
 *     WINDOWS-1258, IBM437, IBM850, IBM852, IBM855, IBM857, IBM00858,
 *     IBM860 to IBM866, IBM869, IBM775, CP720, CP737, CP856, CP1125, CP1006,
 *     KOI8-R, KOI8-U, KOI8-T, KZ-1048, PTCP154, TIS-620, HP-ROMAN8, PALMOS,
 *     MACINTOSH, MAC-CROATIAN, MAC-CYRILLIC, MAC-GREEK, MAC-ICELAND,
 *     MAC-LATIN2, MAC-ROMANIAN, MAC-TURKISH, MAC-ARABIC, MAC-FARSI,
 *     and the EBCDIC code pages IBM037, IBM273, IBM424, IBM500, CP875,
 *     IBM1026, IBM01140,
 * by Python's codec names ("cp1250", "iso8859_2", "mac_roman", "koi8_r"),
 * and by every alias that Python's codec registry knows ("latin2", "l2",
 * "ISO_8859-2", "windows-1250", "ibm437", "437", "macintosh", "cyrillic",
 * "csisolatin2", ...), plus "LATIN-1" to "LATIN-10" and "MAC". */
const tsp81_CodePage *sp81FindCodePage(const char *name);

/* sp81CodePageAt returns the index-th code page of the list above (from 0),
 * or null past its end; for a client that offers the code pages by name. */
const tsp81_CodePage *sp81CodePageAt(unsigned int index);

/* sp81CodePageByte stores in *byte the byte that stands for `unit` in
 * `codePage` and returns 1, or returns 0 when the code page has none. */
int sp81CodePageByte(const tsp81_CodePage *codePage, unsigned int unit, unsigned char *byte);

#ifdef __cplusplus
}
#endif
#endif /* ENCODINGCODEPAGES_H */
