/*
 * Stand-in for the encoding component's converters between 8-bit text,
 * UTF-8, UCS-2 and UCS-4. Without a code page, 8-bit text is ISO-8859-1
 * (byte value = code point); with one, bytes map through its table. The
 * UTF-8 converters are the routines of KORVA_UTF8Basis. Left out: the
 * component's other converters (to and from other multi-byte encodings).
 */
#include <cstddef>
#include <cstring>

#include "EncodingCodePages.h"
#include "EncodingComponent.h"
#include "KORVA_UTF8Basis.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

unsigned int Min(unsigned int a, unsigned int b) { return a < b ? a : b; }

/* Unit of UCS-2 character i of src. */
unsigned int UnitAt(const unsigned char *src, std::size_t i, int swapped)
{
    const unsigned char *p = src + 2 * i;
    return swapped ? (p[1] << 8u) | p[0] : (p[0] << 8u) | p[1];
}

/* Writes the n bytes of src as UCS-2 units of their own value. Positions
 * are size_t: n may be up to 2^32 - 1, and 2 * i reaches past 4 GiB. */
void WidenLatin1(unsigned char *d, const unsigned char *s, std::size_t n, int swapped)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; n - i >= 16; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        const __m128i lo = swapped ? _mm_unpacklo_epi8(v, zero) : _mm_unpacklo_epi8(zero, v);
        const __m128i hi = swapped ? _mm_unpackhi_epi8(v, zero) : _mm_unpackhi_epi8(zero, v);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 2 * i), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 2 * i + 16), hi);
    }
#endif
    const int h = swapped ? 1 : 0;
    for (; i < n; ++i) {
        d[2 * i + h] = 0;
        d[2 * i + 1 - h] = s[i];
    }
}

}  // namespace

unsigned int sp81ASCIItoUCS2(void *dest, unsigned int destCapacity, int swapped,
                             unsigned int *destCharsWritten, const void *src,
                             unsigned int srcLength)
{
    const unsigned int n = Min(destCapacity, srcLength);
    WidenLatin1(static_cast<unsigned char *>(dest), static_cast<const unsigned char *>(src), n,
                swapped);
    *destCharsWritten = n;
    return n;
}

unsigned int sp81AnyASCIItoUCS2(void *dest, unsigned int destCapacity, int swapped,
                                unsigned int *destCharsWritten, const void *src,
                                unsigned int srcLength, const tsp81_CodePage *codePage)
{
    if (codePage == nullptr) {
        return sp81ASCIItoUCS2(dest, destCapacity, swapped, destCharsWritten, src, srcLength);
    }
    const unsigned int n = Min(destCapacity, srcLength);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    unsigned char *d = static_cast<unsigned char *>(dest);
    const int h = swapped ? 1 : 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned int u = codePage->toUCS2[s[i]];
        d[2 * i + h] = static_cast<unsigned char>(u >> 8);
        d[2 * i + 1 - h] = static_cast<unsigned char>(u);
    }
    *destCharsWritten = n;
    return n;
}

unsigned int sp81AnyASCIItoUCS4(void *dest, unsigned int destCapacity, int swapped,
                                unsigned int *destCharsWritten, const void *src,
                                unsigned int srcLength, const tsp81_CodePage *codePage)
{
    const unsigned int n = Min(destCapacity, srcLength);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    unsigned char *d = static_cast<unsigned char *>(dest);
    for (unsigned int i = 0; i < n; ++i, d += 4) {
        const unsigned int u = codePage != nullptr ? codePage->toUCS2[s[i]] : s[i];
        const unsigned char bytes[4] = {0, 0, static_cast<unsigned char>(u >> 8),
                                        static_cast<unsigned char>(u)};
        for (int k = 0; k < 4; ++k) {
            d[k] = bytes[swapped ? 3 - k : k];
        }
    }
    *destCharsWritten = n;
    return n;
}

unsigned int sp81UCS2toASCII(void *dest, unsigned int destSize, unsigned int *destWritten,
                             const void *src, unsigned int srcChars, int swapped)
{
    return sp81AnyUCS2toASCII(dest, destSize, destWritten, src, srcChars, swapped, nullptr);
}

unsigned int sp81AnyUCS2toASCII(void *dest, unsigned int destSize, unsigned int *destWritten,
                                const void *src, unsigned int srcChars, int swapped,
                                const tsp81_CodePage *codePage)
{
    const unsigned int n = Min(destSize, srcChars);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    unsigned char *d = static_cast<unsigned char *>(dest);
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned int u = UnitAt(s, i, swapped);
        unsigned char b = static_cast<unsigned char>(u);
        if (codePage != nullptr ? !sp81CodePageByte(codePage, u, &b) : u > 0xFF) {
            *destWritten = static_cast<unsigned int>(i);
            return static_cast<unsigned int>(i + 1);
        }
        d[i] = b;
    }
    *destWritten = n;
    return n;
}

int sp83UTF8fromASCII(const void *src, unsigned int srcLength, unsigned int *srcParsed,
                      void *dest, unsigned int destSize, unsigned int *destWritten)
{
    typedef KORVA_UTF8Basis B;
    const B::ASCII *const s = static_cast<const B::ASCII *>(src);
    const B::ASCII *const sEnd = s + srcLength;
    const B::ASCII *sAt = s;
    B::UTF8 *const d = static_cast<B::UTF8 *>(dest);
    B::UTF8 *const dEnd = d + destSize;
    B::UTF8 *dAt = d;
    const B::ConversionResult r = B::ConvertFromASCII(s, sEnd, sAt, d, dEnd, dAt);
    *srcParsed = static_cast<unsigned int>(sAt - s);
    *destWritten = static_cast<unsigned int>(dAt - d);
    return r;
}

int sp83UTF8toASCII(const void *src, unsigned int srcLength, unsigned int *srcParsed,
                    void *dest, unsigned int destSize, char replacement,
                    unsigned int *replaced, unsigned int *destWritten)
{
    typedef KORVA_UTF8Basis B;
    const B::UTF8 *const s = static_cast<const B::UTF8 *>(src);
    const B::UTF8 *const sEnd = s + srcLength;
    const B::UTF8 *sAt = s;
    B::ASCII *const d = static_cast<B::ASCII *>(dest);
    B::ASCII *const dEnd = d + destSize;
    B::ASCII *dAt = d;
    uint32_t count = 0;
    const B::ConversionResult r = B::ConvertToASCII(s, sEnd, sAt, d, dEnd, dAt, replacement, count);
    *srcParsed = static_cast<unsigned int>(sAt - s);
    *destWritten = static_cast<unsigned int>(dAt - d);
    *replaced = count;
    return r;
}

int sp83UTF8ConvertFromUCS2(const tsp81_UCS2Char *srcBeg, const tsp81_UCS2Char *srcEnd,
                            const tsp81_UCS2Char **srcAt, int swapped,
                            unsigned char *destBeg, unsigned char *destEnd,
                            unsigned char **destAt)
{
    return KORVA_UTF8Basis::KernelConvertFromUTF16(srcBeg, srcEnd, *srcAt, swapped, destBeg,
                                                   destEnd, *destAt);
}

int sp83UTF8ConvertToUCS2(const unsigned char *srcBeg, const unsigned char *srcEnd,
                          const unsigned char **srcAt, tsp81_UCS2Char *destBeg,
                          tsp81_UCS2Char *destEnd, tsp81_UCS2Char **destAt, int swapped)
{
    return KORVA_UTF8Basis::KernelConvertToUTF16(srcBeg, srcEnd, *srcAt, destBeg, destEnd,
                                                 *destAt, swapped);
}
