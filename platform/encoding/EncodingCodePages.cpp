/*
 * Stand-in for the encoding component's code page lookup: finding a code
 * page by name and the reverse mapping from UCS-2 to its byte. The tables
 * themselves are generated (sp81CodePageTables.cpp). Left out: loading code
 * pages from files.
 */
#include "EncodingCodePages.h"

namespace {

/* Compares ASCII names, letters in either case. */
bool SameName(const char *a, const char *b)
{
    for (;; ++a, ++b) {
        char x = *a;
        char y = *b;
        if (x >= 'a' && x <= 'z') {
            x = static_cast<char>(x - 'a' + 'A');
        }
        if (y >= 'a' && y <= 'z') {
            y = static_cast<char>(y - 'a' + 'A');
        }
        if (x != y) {
            return false;
        }
        if (x == 0) {
            return true;
        }
    }
}

}  // namespace

const tsp81_CodePage *sp81FindCodePage(const char *name)
{
    if (name == nullptr) {
        return nullptr;
    }
    if (SameName(name, "WINDOWS-1252") || SameName(name, "CP1252")) {
        return &sp81CodePageWindows1252;
    }
    if (SameName(name, "ISO-8859-15") || SameName(name, "LATIN-9")) {
        return &sp81CodePageISO8859_15;
    }
    return nullptr;
}

int sp81CodePageByte(const tsp81_CodePage *codePage, unsigned int unit, unsigned char *byte)
{
    unsigned int lo = 0;
    unsigned int hi = 256;
    while (lo < hi) {
        const unsigned int mid = (lo + hi) / 2;
        const unsigned int u = codePage->fromUCS2[mid].unit;
        if (u == unit) {
            *byte = codePage->fromUCS2[mid].byte;
            return 1;
        }
        if (u < unit) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return 0;
}
