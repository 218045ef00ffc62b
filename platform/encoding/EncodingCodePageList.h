/* EncodingCodePageList.h -- the generated list of code pages and the names
 * they are found by (sp81CodePageTables.cpp); private to the component. */
#ifndef ENCODINGCODEPAGELIST_H
#define ENCODINGCODEPAGELIST_H

#include "EncodingCodePages.h"

/* One name of a code page: its ASCII letters and digits, in upper case. */
struct tsp81_CodePageName {
    const char *key;
    const tsp81_CodePage *page;
};

extern const tsp81_CodePage *const sp81CodePageList[];
extern const unsigned int sp81CodePageListLength;

/* Sorted by key (byte order), for a binary search. */
extern const tsp81_CodePageName sp81CodePageNames[];
extern const unsigned int sp81CodePageNamesLength;

#endif /* ENCODINGCODEPAGELIST_H */
