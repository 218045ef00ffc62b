/*
 * Stand-in for the encoding component's code page lookup: finding a code
 * page by one of its names and the reverse mapping from UCS-2 to its byte.
 * The tables and the sorted name list are generated from Python's codecs
 * (sp81CodePageTables.cpp). Left out: loading code pages from files.
 */
#include "EncodingCodePages.h"

#include "EncodingCodePageList.h"

namespace {

/* The character of a name as the lookup compares it: letters in upper case;
 * separators are skipped by the caller. */
inline char Folded(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

/* A name is compared by its ASCII letters and digits; every other character
 * but the terminating zero is a separator, as in Python's codec registry.
 * That holds for bytes from 0x80 up too: of the characters they encode,
 * Python drops the letters and digits and takes the rest for separators, and
 * either way they do not count. */
inline bool IsSeparator(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u != 0 && !((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'));
}

/* Compares a name as given with a stored key: <0, 0 or >0. */
int CompareName(const char *name, const char *key)
{
    for (;;) {
        while (IsSeparator(*name)) {
            ++name;
        }
        const unsigned char x = static_cast<unsigned char>(Folded(*name));
        const unsigned char y = static_cast<unsigned char>(*key);
        if (x != y || x == 0) {
            return x < y ? -1 : x > y ? 1 : 0;
        }
        ++name;
        ++key;
    }
}

}  // namespace

const tsp81_CodePage *sp81FindCodePage(const char *name)
{
    if (name == nullptr) {
        return nullptr;
    }
    unsigned int lo = 0;
    unsigned int hi = sp81CodePageNamesLength;
    while (lo < hi) {
        const unsigned int mid = lo + (hi - lo) / 2;
        const int c = CompareName(name, sp81CodePageNames[mid].key);
        if (c == 0) {
            return sp81CodePageNames[mid].page;
        }
        if (c < 0) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return nullptr;
}

const tsp81_CodePage *sp81CodePageAt(unsigned int index)
{
    return index < sp81CodePageListLength ? sp81CodePageList[index] : nullptr;
}

int sp81CodePageByte(const tsp81_CodePage *codePage, unsigned int unit, unsigned char *byte)
{
    /* The first pair of the unit: where several bytes stand for one unit,
     * the table puts the preferred one first. */
    unsigned int lo = 0;
    unsigned int hi = 256;
    while (lo < hi) {
        const unsigned int mid = (lo + hi) / 2;
        if (codePage->fromUCS2[mid].unit < unit) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    if (lo == 256 || codePage->fromUCS2[lo].unit != unit) {
        return 0;
    }
    *byte = codePage->fromUCS2[lo].byte;
    return 1;
}
