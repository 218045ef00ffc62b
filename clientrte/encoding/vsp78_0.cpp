/*
 * vsp78_0 -- conversion between the six encodings that client and server
 * exchange. The two entry functions check their arguments, cut the source to
 * whole characters and call one routine of a 6x6 table chosen by source and
 * target encoding. Copies, the UCS-2 byte swap and the UCS-2/UCS-4
 * conversions are done here on bytes (so the result does not depend on the
 * machine's byte order; vector kernels take the plain blocks first:
 * kernels/Fixed128.h and Short128.h at every vector level, kernels/Fixed256.h
 * under AVX2, as kernels/Dispatch.h picks them); the 8-bit and UTF-8
 * character work goes to the encoding component's converters, whose
 * character counts and positions are turned into byte counts here.
 */
#include "vsp78_0.h"

#include <cstddef>
#include <cstring>

#include "KORVA_UTF8Basis.hpp"
#include "RTE_ModuleIdent.h"
#include "kernels/Dispatch.h"
#include "kernels/Fixed128.h"
#include "kernels/Short128.h"

#if defined(__x86_64__)
#include "kernels/Fixed256.h"
#endif

CLIENTRTE_MODULE_IDENT(vsp78_0, "vsp78_0", "vsp78_0.cpp")

const tsp81_CodePage *sp81CodePage = nullptr;

namespace {

typedef const EncodingDescriptor Desc;

enum TypeCode : unsigned int {
    kTypeAscii = 0,
    kTypeUCS2Swapped = 19,
    kTypeUCS2 = 20,
    kTypeUTF8 = 22,
    kTypeUCS4 = 23,
    kTypeUCS4Swapped = 24
};

const char *const kResultNames[8] = {"Ok",
                                     "SourceExhausted",
                                     "SourceCorrupted",
                                     "TargetExhausted",
                                     "TargetNotTerminated",
                                     "BadSourceEncoding",
                                     "BadTargetEncoding",
                                     "NullArgument"};

/* Converter index by type code, -1 for none; 32 entries, so that the entry
 * bounds both of its look-ups with one test. */
constexpr unsigned int kTypeCodes = 32;
constexpr signed char kIndexOfType[kTypeCodes] = {0,  -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                  -1, -1, -1, -1, -1, -1, -1, -1, 2,  1,  -1,
                                                  3,  4,  5,  -1, -1, -1, -1, -1, -1, -1};

/* Converter index of a type code, -1 for none. */
inline int IndexOf(unsigned int type) { return type < kTypeCodes ? kIndexOfType[type] : -1; }

/* Copy within one encoding: all of it, or as much as fits without cutting a
 * character (any length for plain ASCII). */
int sp78_CallFromSame(Desc *, const void *src, unsigned int srcLength, unsigned int *srcParsed,
                      Desc *destEncoding, void *dest, unsigned int destLength,
                      unsigned int *destWritten)
{
    if (destLength >= srcLength) {
        if (srcLength != 0) {
            std::memcpy(dest, src, srcLength);
        }
        *srcParsed = srcLength;
        *destWritten = srcLength;
        return sp78_Ok;
    }
    unsigned int n = destLength;
    if (destEncoding != sp77encodingAscii) {
        destEncoding->wholeCharLength(src, destLength, &n);
        if (n > destLength) {
            n = destLength;
        }
    }
    if (n != 0) {
        std::memcpy(dest, src, n);
    }
    *srcParsed = n;
    *destWritten = n;
    return sp78_TargetExhausted;
}

int sp78_CallFromSameUCS2(Desc *srcEncoding, const void *src, unsigned int srcLength,
                          unsigned int *srcParsed, Desc *destEncoding, void *dest,
                          unsigned int destLength, unsigned int *destWritten)
{
    return sp78_CallFromSame(srcEncoding, src, srcLength & ~1u, srcParsed, destEncoding, dest,
                             destLength & ~1u, destWritten);
}

/* The kernels of the swap, UCS-2 to UCS-4 and UCS-4 to UCS-2, one set per
 * instruction set (kernels/Dispatch.h picks it): each returns how many
 * bytes, units or values it did; none at the scalar level. */
struct SwapKernels {
    struct Table {
        std::size_t (*swap)(unsigned char *d, const unsigned char *s, std::size_t bytes);
        unsigned int (*widen)(unsigned char *d, const unsigned char *s, unsigned int n,
                              int swapped);
        unsigned int (*narrow)(unsigned char *d, const unsigned char *s, unsigned int n,
                               int swapped);
    };
    static constexpr Table For(rte_kernels::Scalar) { return {nullptr, nullptr, nullptr}; }
#if defined(RTE_HAVE_SIMD128)
    static constexpr Table For(rte_kernels::Base128)
    {
        return {fixed128::Swap, fixed128::Ucs2ToUcs4, fixed128::Ucs4ToUcs2};
    }
#endif
#if defined(__x86_64__)
    static constexpr Table For(rte_kernels::Avx2)
    {
        return {fixed256::SwapAny, fixed256::Ucs2ToUcs4Any, fixed256::Ucs4ToUcs2Any};
    }
#endif
};

inline unsigned int SwapKernel(unsigned char *d, const unsigned char *s, unsigned int bytes)
{
    const auto swap = rte_kernels::Active<SwapKernels>().swap;
    return swap != nullptr ? static_cast<unsigned int>(swap(d, s, bytes)) : 0;
}

inline unsigned int UCS2toUCS4Kernel(unsigned char *d, const unsigned char *s, unsigned int n,
                                     int swapped)
{
    const auto widen = rte_kernels::Active<SwapKernels>().widen;
    return widen != nullptr ? widen(d, s, n, swapped) : 0;
}

inline unsigned int UCS4toUCS2Kernel(unsigned char *d, const unsigned char *s, unsigned int n,
                                     int swapped)
{
    const auto narrow = rte_kernels::Active<SwapKernels>().narrow;
    return narrow != nullptr ? narrow(d, s, n, swapped) : 0;
}

/* The short kernels of the same three (kernels/Short128.h): all of a text
 * of a few blocks at once (true) or nothing (false); none at the scalar
 * level. */
struct UCS2toUCS4Short {
    static bool Short(rte_kernels::Scalar, unsigned char *, const unsigned char *, unsigned int,
                      int)
    {
        return false;
    }
#if defined(RTE_HAVE_SIMD128)
    static bool Short(rte_kernels::Base128, unsigned char *d, const unsigned char *s,
                      unsigned int n, int swapped)
    {
        return short128::Within(n, 4, short128::kUcs2ToUcs4Max) &&
               short128::Ucs2ToUcs4(d, s, n, swapped);
    }
#endif
};

struct UCS4toUCS2Short {
    static bool Short(rte_kernels::Scalar, unsigned char *, const unsigned char *, unsigned int,
                      int)
    {
        return false;
    }
#if defined(RTE_HAVE_SIMD128)
    static bool Short(rte_kernels::Base128, unsigned char *d, const unsigned char *s,
                      unsigned int n, int swapped)
    {
        return short128::Within(n, 4, short128::kUcs4ToUcs2Max) &&
               short128::Ucs4ToUcs2(d, s, n, swapped);
    }
#endif
};

/* UCS-2 of one byte order to the other: the two bytes of each unit change
 * places. Swaps `bytes` (the whole units that fit), sets both counters to
 * them and returns `result`; the arguments sit in the registers the direct
 * cell has them in, so that the cell jumps with no moves. The long path:
 * the level's kernel, then byte by byte from where it stopped. */
__attribute__((noinline)) int SwapLong(unsigned int *srcParsed, unsigned char *d,
                                       unsigned int bytes, unsigned int *destWritten, int result,
                                       const unsigned char *s)
{
    for (unsigned int i = SwapKernel(d, s, bytes); i < bytes; i += 2) {
        const unsigned char hi = s[i];
        d[i] = s[i + 1];
        d[i + 1] = hi;
    }
    *srcParsed = bytes;
    *destWritten = bytes;
    return result;
}

/* The swap of each vector instruction set: short texts by the level's
 * short kernels in the entry itself, the rest by SwapLong (all of it at the
 * scalar level). */
#if defined(RTE_HAVE_SIMD128)
int SwapBase128(unsigned int *srcParsed, unsigned char *d, unsigned int bytes,
                unsigned int *destWritten, int result, const unsigned char *s)
{
    if (!short128::Within(bytes, 4, short128::kSwapMax)) {
        return SwapLong(srcParsed, d, bytes, destWritten, result, s);
    }
    short128::Swap(d, s, bytes);
    *srcParsed = bytes;
    *destWritten = bytes;
    return result;
}
#endif
#if defined(__x86_64__)
RTE_K256_FN int SwapAvx2(unsigned int *srcParsed, unsigned char *d, unsigned int bytes,
                         unsigned int *destWritten, int result, const unsigned char *s)
{
    if (__builtin_expect(!fixed256::SwapShort(d, s, bytes), 0)) {
        return SwapLong(srcParsed, d, bytes, destWritten, result, s);
    }
    *srcParsed = bytes;
    *destWritten = bytes;
    return result;
}
#endif

/* The swap by the level in force. */
struct SwapEntries {
    typedef int (*Table)(unsigned int *srcParsed, unsigned char *d, unsigned int bytes,
                         unsigned int *destWritten, int result, const unsigned char *s);
    static constexpr Table For(rte_kernels::Scalar) { return SwapLong; }
#if defined(RTE_HAVE_SIMD128)
    static constexpr Table For(rte_kernels::Base128) { return SwapBase128; }
#endif
#if defined(__x86_64__)
    static constexpr Table For(rte_kernels::Avx2) { return SwapAvx2; }
#endif
};

/* The bytes the swap converts: whole units that fit. */
inline unsigned int SwapBytes(unsigned int srcLength, unsigned int destLength)
{
    const unsigned int srcUnits = srcLength / 2;
    const unsigned int destUnits = destLength / 2;
    return 2 * (srcUnits <= destUnits ? srcUnits : destUnits);
}

inline int SwapResult(unsigned int srcLength, unsigned int destLength)
{
    return static_cast<int>(srcLength / 2 > destLength / 2) * sp78_TargetExhausted;
}

/* The swap by the level in force, once it is chosen. */
inline int SwapAt(int level, const void *src, unsigned int srcLength, unsigned int *srcParsed,
                  void *dest, unsigned int destLength, unsigned int *destWritten)
{
    return rte_kernels::ForLevel<SwapEntries>(level)(
        srcParsed, static_cast<unsigned char *>(dest), SwapBytes(srcLength, destLength),
        destWritten, SwapResult(srcLength, destLength), static_cast<const unsigned char *>(src));
}

/* The first swap, before the level is chosen: it chooses it. Out of line,
 * so that SwapUnits needs no frame. */
__attribute__((noinline, cold)) int FirstSwap(const void *src, unsigned int srcLength,
                                              unsigned int *srcParsed, void *dest,
                                              unsigned int destLength, unsigned int *destWritten)
{
    return SwapAt(RTE_Simd::Active(), src, srcLength, srcParsed, dest, destLength, destWritten);
}

/* The work of the swap cells, for the routine and the long way. */
inline int SwapUnits(const void *src, unsigned int srcLength, unsigned int *srcParsed, void *dest,
                     unsigned int destLength, unsigned int *destWritten)
{
    const int level = RTE_Simd::ActiveIfChosen();
    if (__builtin_expect(level < 0, 0)) {
        return FirstSwap(src, srcLength, srcParsed, dest, destLength, destWritten);
    }
    return SwapAt(level, src, srcLength, srcParsed, dest, destLength, destWritten);
}

int sp78_CallFromSwapped(Desc *, const void *src, unsigned int srcLength, unsigned int *srcParsed,
                         Desc *, void *dest, unsigned int destLength, unsigned int *destWritten)
{
    return SwapUnits(src, srcLength, srcParsed, dest, destLength, destWritten);
}

/* ASCII to UCS-2 of either byte order, through codePage when there is
 * one. */
inline int AsciiToUCS2(int swapped, const tsp81_CodePage *codePage, const void *src,
                       unsigned int srcLength, unsigned int *srcParsed, void *dest,
                       unsigned int destLength, unsigned int *destWritten)
{
    /* The result first: one value less to keep across the call. */
    const unsigned int capacity = destLength / 2;
    const int r = capacity < srcLength ? sp78_TargetExhausted : sp78_Ok;
    if (__builtin_expect(codePage != nullptr, 0)) {
        *srcParsed = sp81AnyASCIItoUCS2(dest, capacity, swapped, destWritten, src, srcLength,
                                        codePage);
    } else {
        *srcParsed = sp81ASCIItoUCS2(dest, capacity, swapped, destWritten, src, srcLength);
    }
    *destWritten *= 2;
    return r;
}

int sp78_CallFromAsciiToUCS2(Desc *, const void *src, unsigned int srcLength,
                             unsigned int *srcParsed, Desc *destEncoding, void *dest,
                             unsigned int destLength, unsigned int *destWritten)
{
    return AsciiToUCS2(destEncoding->encodingType == kTypeUCS2 ? 0 : 1, sp81CodePage, src,
                       srcLength, srcParsed, dest, destLength, destWritten);
}

inline int AsciiToUTF8(const void *src, unsigned int srcLength, unsigned int *srcParsed, void *dest,
                       unsigned int destLength, unsigned int *destWritten)
{
    const int r = sp83UTF8fromASCII(src, srcLength, srcParsed, dest, destLength, destWritten);
    return r == sp78_TargetExhausted ? sp78_TargetExhausted : sp78_Ok;
}

int sp78_CallFromAsciiToUTF8(Desc *, const void *src, unsigned int srcLength,
                             unsigned int *srcParsed, Desc *, void *dest, unsigned int destLength,
                             unsigned int *destWritten)
{
    return AsciiToUTF8(src, srcLength, srcParsed, dest, destLength, destWritten);
}

inline int AsciiToUCS4(int swapped, const void *src, unsigned int srcLength,
                       unsigned int *srcParsed, void *dest, unsigned int destLength,
                       unsigned int *destWritten)
{
    const unsigned int capacity = destLength / 4;
    *srcParsed = sp81AnyASCIItoUCS4(dest, capacity, swapped, destWritten, src, srcLength,
                                    sp81CodePage);
    *destWritten *= 4;
    return capacity < srcLength ? sp78_TargetExhausted : sp78_Ok;
}

int sp78_CallFromAsciiToUCS4(Desc *, const void *src, unsigned int srcLength,
                             unsigned int *srcParsed, Desc *destEncoding, void *dest,
                             unsigned int destLength, unsigned int *destWritten)
{
    return AsciiToUCS4(destEncoding->encodingType == kTypeUCS4Swapped ? 1 : 0, src, srcLength,
                       srcParsed, dest, destLength, destWritten);
}

/* UCS-2 of either byte order to ASCII, through codePage when there is one:
 * with a code page active, every character goes through it (the plain
 * mapping would take U+0080 to U+00FF as their own byte even where the code
 * page gives that byte another character). */
inline int UCS2toAscii(int swapped, const tsp81_CodePage *codePage, const void *src,
                       unsigned int srcLength, unsigned int *srcParsed, void *dest,
                       unsigned int destLength, unsigned int *destWritten)
{
    unsigned int n = srcLength / 2;
    int r = sp78_Ok;
    if (n > destLength) {
        n = destLength;
        r = sp78_TargetExhausted;
    }
    const unsigned int k = __builtin_expect(codePage != nullptr, 0)
                               ? sp81AnyUCS2toASCII(dest, destLength, destWritten, src, n, swapped,
                                                    codePage)
                               : sp81UCS2toASCII(dest, destLength, destWritten, src, n, swapped);
    *srcParsed = 2 * k;
    return k > *destWritten ? sp78_SourceCorrupted : r;
}

/* UCS-2 of either byte order to UTF-8. */
inline int UCS2toUTF8(int swapped, const void *src, unsigned int srcLength, unsigned int *srcParsed,
                      void *dest, unsigned int destLength, unsigned int *destWritten)
{
    const tsp81_UCS2Char *const s = static_cast<const tsp81_UCS2Char *>(src);
    unsigned char *const d = static_cast<unsigned char *>(dest);
    const tsp81_UCS2Char *srcAt = s;
    unsigned char *destAt = d;
    const int r = sp83UTF8ConvertFromUCS2(s, s + srcLength / 2, &srcAt, swapped, d, d + destLength,
                                          &destAt);
    *srcParsed = static_cast<unsigned int>(srcAt - s) * 2;
    *destWritten = static_cast<unsigned int>(destAt - d);
    return r >= sp78_SourceExhausted && r <= sp78_TargetExhausted ? r : sp78_Ok;
}

/* UCS-2 of either byte order to ASCII or UTF-8. */
int FromUCS2(int swapped, const void *src, unsigned int srcLength, unsigned int *srcParsed,
             Desc *destEncoding, void *dest, unsigned int destLength, unsigned int *destWritten)
{
    if (destEncoding->encodingType == kTypeAscii) {
        return UCS2toAscii(swapped, sp81CodePage, src, srcLength, srcParsed, dest, destLength,
                           destWritten);
    }
    return UCS2toUTF8(swapped, src, srcLength, srcParsed, dest, destLength, destWritten);
}

int sp78_CallFromUCS2(Desc *, const void *src, unsigned int srcLength, unsigned int *srcParsed,
                      Desc *destEncoding, void *dest, unsigned int destLength,
                      unsigned int *destWritten)
{
    return FromUCS2(0, src, srcLength, srcParsed, destEncoding, dest, destLength, destWritten);
}

int sp78_CallFromUCS2Swapped(Desc *, const void *src, unsigned int srcLength,
                             unsigned int *srcParsed, Desc *destEncoding, void *dest,
                             unsigned int destLength, unsigned int *destWritten)
{
    return FromUCS2(1, src, srcLength, srcParsed, destEncoding, dest, destLength, destWritten);
}

inline int UTF8toAscii(const void *src, unsigned int srcLength, unsigned int *srcParsed, void *dest,
                       unsigned int destLength, unsigned int *destWritten)
{
    unsigned int replaced = 0;
    const int r = sp83UTF8toASCII(src, srcLength, srcParsed, dest, destLength, '?', &replaced,
                                  destWritten);
    return r == sp78_TargetExhausted || r == sp78_SourceCorrupted ? r : sp78_Ok;
}

int sp78_CallFromUTF8toAscii(Desc *, const void *src, unsigned int srcLength,
                             unsigned int *srcParsed, Desc *, void *dest, unsigned int destLength,
                             unsigned int *destWritten)
{
    return UTF8toAscii(src, srcLength, srcParsed, dest, destLength, destWritten);
}

inline int UTF8toUCS2(int swapped, const void *src, unsigned int srcLength, unsigned int *srcParsed,
                      void *dest, unsigned int destLength, unsigned int *destWritten)
{
    const unsigned char *const s = static_cast<const unsigned char *>(src);
    tsp81_UCS2Char *const d = static_cast<tsp81_UCS2Char *>(dest);
    const unsigned char *srcAt = s;
    tsp81_UCS2Char *destAt = d;
    const int r = sp83UTF8ConvertToUCS2(s, s + srcLength, &srcAt, d, d + destLength / 2, &destAt,
                                        swapped);
    *srcParsed = static_cast<unsigned int>(srcAt - s);
    *destWritten = static_cast<unsigned int>(destAt - d) * 2;
    return r >= sp78_SourceExhausted && r <= sp78_TargetExhausted ? r : sp78_Ok;
}

int sp78_CallFromUTF8toUCS2(Desc *, const void *src, unsigned int srcLength,
                            unsigned int *srcParsed, Desc *destEncoding, void *dest,
                            unsigned int destLength, unsigned int *destWritten)
{
    return UTF8toUCS2(destEncoding->encodingType == kTypeUCS2 ? 0 : 1, src, srcLength, srcParsed,
                      dest, destLength, destWritten);
}

/* UCS-2 to UCS-4 of the same byte order: each unit gets two zero bytes on its
 * high side. Units D800 to D8FF are refused. */
__attribute__((noinline)) int UCS2toUCS4Long(bool highFirst, const void *src,
                                             unsigned int srcLength, unsigned int *srcParsed,
                                             void *dest, unsigned int destLength,
                                             unsigned int *destWritten)
{
    unsigned int n = srcLength / 2;
    int r = sp78_Ok;
    if (srcLength > destLength / 2) {
        n = destLength / 4;
        r = sp78_TargetExhausted;
    }
    const unsigned char *s = static_cast<const unsigned char *>(src);
    unsigned char *d = static_cast<unsigned char *>(dest);
    unsigned int i = UCS2toUCS4Kernel(d, s, n, highFirst ? 0 : 1);
    s += 2 * static_cast<std::size_t>(i);
    d += 4 * static_cast<std::size_t>(i);
    for (; i < n; ++i, s += 2, d += 4) {
        if (highFirst) {
            if (s[0] == 0xD8) {
                r = sp78_BadSourceEncoding;
                break;
            }
            d[0] = 0;
            d[1] = 0;
            d[2] = s[0];
            d[3] = s[1];
        } else {
            if (s[1] == 0xD8) {
                r = sp78_BadSourceEncoding;
                break;
            }
            d[0] = s[0];
            d[1] = s[1];
            d[2] = 0;
            d[3] = 0;
        }
    }
    *srcParsed = 2 * i;
    *destWritten = 4 * i;
    return r;
}

inline int UCS2toUCS4(bool highFirst, const void *src, unsigned int srcLength,
                      unsigned int *srcParsed, void *dest, unsigned int destLength,
                      unsigned int *destWritten)
{
    const unsigned int n = srcLength > destLength / 2 ? destLength / 4 : srcLength / 2;
    if (rte_kernels::Short<UCS2toUCS4Short>(static_cast<unsigned char *>(dest),
                                            static_cast<const unsigned char *>(src), n,
                                            highFirst ? 0 : 1)) {
        *srcParsed = 2 * n;
        *destWritten = 4 * n;
        return srcLength > destLength / 2 ? sp78_TargetExhausted : sp78_Ok;
    }
    return UCS2toUCS4Long(highFirst, src, srcLength, srcParsed, dest, destLength, destWritten);
}

int sp78_CallFromUCS2toUCS4(Desc *srcEncoding, const void *src, unsigned int srcLength,
                            unsigned int *srcParsed, Desc *destEncoding, void *dest,
                            unsigned int destLength, unsigned int *destWritten)
{
    const unsigned int from = srcEncoding->encodingType;
    const unsigned int to = destEncoding->encodingType;
    const bool highFirst = from == kTypeUCS2 && to == kTypeUCS4;
    if (!highFirst && !(from == kTypeUCS2Swapped && to == kTypeUCS4Swapped)) {
        *srcParsed = 0;
        *destWritten = 0;
        return sp78_BadTargetEncoding;
    }
    return UCS2toUCS4(highFirst, src, srcLength, srcParsed, dest, destLength, destWritten);
}

/* UCS-4 to UCS-2 of the same byte order: values up to U+FFFF except D800 to
 * D8FF lose their two zero bytes; any other value stops the conversion. */
__attribute__((noinline)) int UCS4toUCS2Long(bool highFirst, const void *src,
                                             unsigned int srcLength, unsigned int *srcParsed,
                                             void *dest, unsigned int destLength,
                                             unsigned int *destWritten)
{
    unsigned int n = srcLength / 4;
    int r = sp78_Ok;
    if (srcLength > 2ull * destLength) {
        n = destLength / 2;
        r = sp78_TargetExhausted;
    }
    if (n > srcLength / 4) {
        n = srcLength / 4;
    }
    const unsigned char *s = static_cast<const unsigned char *>(src);
    unsigned char *d = static_cast<unsigned char *>(dest);
    unsigned int i = UCS4toUCS2Kernel(d, s, n, highFirst ? 0 : 1);
    s += 4 * static_cast<std::size_t>(i);
    d += 2 * static_cast<std::size_t>(i);
    for (; i < n; ++i, s += 4, d += 2) {
        if (highFirst) {
            if (s[0] != 0 || s[1] != 0 || s[2] == 0xD8) {
                r = sp78_BadSourceEncoding;
                break;
            }
            d[0] = s[2];
            d[1] = s[3];
        } else {
            if (s[2] != 0 || s[3] != 0 || s[1] == 0xD8) {
                r = sp78_BadSourceEncoding;
                break;
            }
            d[0] = s[0];
            d[1] = s[1];
        }
    }
    *srcParsed = 4 * i;
    *destWritten = 2 * i;
    return r;
}

inline int UCS4toUCS2(bool highFirst, const void *src, unsigned int srcLength,
                      unsigned int *srcParsed, void *dest, unsigned int destLength,
                      unsigned int *destWritten)
{
    const bool cut = srcLength > 2ull * destLength;
    const unsigned int n = cut && destLength / 2 < srcLength / 4 ? destLength / 2 : srcLength / 4;
    if (rte_kernels::Short<UCS4toUCS2Short>(static_cast<unsigned char *>(dest),
                                            static_cast<const unsigned char *>(src), n,
                                            highFirst ? 0 : 1)) {
        *srcParsed = 4 * n;
        *destWritten = 2 * n;
        return cut ? sp78_TargetExhausted : sp78_Ok;
    }
    return UCS4toUCS2Long(highFirst, src, srcLength, srcParsed, dest, destLength, destWritten);
}

int sp78_CallFromUCS4toUCS2(Desc *srcEncoding, const void *src, unsigned int srcLength,
                            unsigned int *srcParsed, Desc *destEncoding, void *dest,
                            unsigned int destLength, unsigned int *destWritten)
{
    const unsigned int from = srcEncoding->encodingType;
    const unsigned int to = destEncoding->encodingType;
    const bool highFirst = from == kTypeUCS4 && to == kTypeUCS2;
    if (!highFirst && !(from == kTypeUCS4Swapped && to == kTypeUCS2Swapped)) {
        *srcParsed = 0;
        *destWritten = 0;
        return sp78_BadTargetEncoding;
    }
    return UCS4toUCS2(highFirst, src, srcLength, srcParsed, dest, destLength, destWritten);
}

int sp78_CallFromUTF8toUCS4(Desc *, const void *, unsigned int, unsigned int *, Desc *, void *,
                            unsigned int, unsigned int *)
{
    return sp78_BadTargetEncoding;
}

int sp78_CallFromUCS4toAscii(Desc *, const void *, unsigned int, unsigned int *, Desc *, void *,
                             unsigned int, unsigned int *)
{
    return sp78_BadSourceEncoding;
}

int sp78_CallFromUCS4toUTF8(Desc *, const void *, unsigned int, unsigned int *, Desc *, void *,
                            unsigned int, unsigned int *)
{
    return sp78_BadSourceEncoding;
}

int sp78_CallFromUCS4toUCS4(Desc *, const void *, unsigned int, unsigned int *, Desc *, void *,
                            unsigned int, unsigned int *)
{
    return sp78_BadSourceEncoding;
}

/* Appends the target's terminator unless the output already ends with one;
 * returns 4 when there is no room for it, else `result`. */
int sp78_AddTerminator(int result, Desc *destEncoding, void *dest, unsigned int destLength,
                       unsigned int *destWritten)
{
    const unsigned int t = destEncoding->terminatorSize;
    const unsigned int w = *destWritten;
    if (t == 0) {
        return result;
    }
    unsigned char *const d = static_cast<unsigned char *>(dest);
    if (w > t) {
        unsigned int i = w - t;
        while (i < w && d[i] == 0) {
            ++i;
        }
        if (i == w) {
            return result;
        }
    }
    if (t > destLength || w > destLength - t) {
        return sp78_TargetNotTerminated;
    }
    for (unsigned int i = 0; i < t; ++i) { /* t is 1 to 4 for the usual encodings */
        d[w + i] = 0;
    }
    *destWritten = w + t;
    return result;
}

/* The component's own descriptors by converter index. Their whole-character
 * rule is known, so it is applied here without the call; any other
 * descriptor (a client's own, whatever its type code) is asked. */
constexpr const EncodingDescriptor *const *kStandard[6] = {
    &sp77encodingAscii, &sp77encodingUCS2, &sp77encodingUCS2Swapped,
    &sp77encodingUTF8,  &sp77encodingUCS4, &sp77encodingUCS4Swapped};

/* Length bits below the character size of the fixed-size encodings. */
constexpr unsigned int kPartBits[6] = {0, 1, 1, 0, 3, 3};

/* The whole characters of UTF-8: the last character starts at the last
 * byte (of at most six) that is not 10xxxxxx; when its sequence runs past
 * the end, the whole characters end before it. */
inline bool UTF8WholeLength(const void *src, unsigned int srcLength, unsigned int *whole)
{
    const unsigned char *const p = static_cast<const unsigned char *>(src);
    *whole = srcLength;
    const unsigned int back = srcLength < 6 ? srcLength : 6;
    for (unsigned int i = 1; i <= back; ++i) {
        const unsigned char b = p[srcLength - i];
        if ((b & 0xC0) != 0x80) {
            if (KORVA_UTF8Basis::ElementSize[b] > i) {
                *whole = srcLength - i;
                return true;
            }
            return false;
        }
    }
    return false;
}

/* The UTF-8 text ends inside a character. */
inline bool UTF8EndsInside(const void *src, unsigned int srcLength)
{
    unsigned int whole;
    return UTF8WholeLength(src, srcLength, &whole);
}

/* Stores in *whole the length of the whole characters of src (at most
 * srcLength); true when the source ends inside a character. `from` is the
 * converter index of srcEncoding. */
inline bool WholeLength(Desc *srcEncoding, int from, const void *src, unsigned int srcLength,
                        unsigned int *whole)
{
    if (srcEncoding == *kStandard[from]) {
        if (from == 3) {
            return UTF8WholeLength(src, srcLength, whole);
        }
        const unsigned int part = kPartBits[from];
        *whole = srcLength & ~part;
        return (srcLength & part) != 0;
    }
    unsigned int n = srcLength;
    const bool incomplete = srcEncoding->wholeCharLength(src, srcLength, &n) != 0;
    *whole = n > srcLength ? srcLength : n;
    return incomplete;
}

/* The work of a cell for whole characters: what its routine does once the
 * cell has fixed the type codes. It takes the arguments of sp78convertBuffer
 * in their order, so that the entry reaches it with one jump and no moves
 * (the two on the stack stay where they are). Null for the copies, which ask
 * the target descriptor: they go through the routine. */
typedef int (*CellWork)(Desc *destEncoding, void *dest, unsigned int destLength,
                        unsigned int *destWritten, Desc *srcEncoding, const void *src,
                        unsigned int srcLength, unsigned int *srcParsed);

/* The work of six arguments, in the order of the entry. */
typedef int (*PlainWork)(const void *src, unsigned int srcLength, unsigned int *srcParsed,
                         void *dest, unsigned int destLength, unsigned int *destWritten);

template <PlainWork kWork>
int Cell(Desc *, void *dest, unsigned int destLength, unsigned int *destWritten, Desc *,
         const void *src, unsigned int srcLength, unsigned int *srcParsed)
{
    return kWork(src, srcLength, srcParsed, dest, destLength, destWritten);
}

template <int kSwapped>
int AsciiToUCS2Cell(const void *src, unsigned int srcLength, unsigned int *srcParsed, void *dest,
                    unsigned int destLength, unsigned int *destWritten)
{
    return AsciiToUCS2(kSwapped, sp81CodePage, src, srcLength, srcParsed, dest, destLength,
                       destWritten);
}

template <int kSwapped>
int AsciiToUCS4Cell(const void *src, unsigned int srcLength, unsigned int *srcParsed, void *dest,
                    unsigned int destLength, unsigned int *destWritten)
{
    return AsciiToUCS4(kSwapped, src, srcLength, srcParsed, dest, destLength, destWritten);
}

template <int kSwapped>
int UCS2toAsciiCell(const void *src, unsigned int srcLength, unsigned int *srcParsed, void *dest,
                    unsigned int destLength, unsigned int *destWritten)
{
    return UCS2toAscii(kSwapped, sp81CodePage, src, srcLength, srcParsed, dest, destLength,
                       destWritten);
}

template <int kSwapped>
int UCS2toUTF8Cell(const void *src, unsigned int srcLength, unsigned int *srcParsed, void *dest,
                   unsigned int destLength, unsigned int *destWritten)
{
    return UCS2toUTF8(kSwapped, src, srcLength, srcParsed, dest, destLength, destWritten);
}

template <int kSwapped>
int UTF8toUCS2Cell(const void *src, unsigned int srcLength, unsigned int *srcParsed, void *dest,
                   unsigned int destLength, unsigned int *destWritten)
{
    return UTF8toUCS2(kSwapped, src, srcLength, srcParsed, dest, destLength, destWritten);
}

template <bool kHighFirst>
int UCS2toUCS4Cell(const void *src, unsigned int srcLength, unsigned int *srcParsed, void *dest,
                   unsigned int destLength, unsigned int *destWritten)
{
    return UCS2toUCS4(kHighFirst, src, srcLength, srcParsed, dest, destLength, destWritten);
}

template <bool kHighFirst>
int UCS4toUCS2Cell(const void *src, unsigned int srcLength, unsigned int *srcParsed, void *dest,
                   unsigned int destLength, unsigned int *destWritten)
{
    return UCS4toUCS2(kHighFirst, src, srcLength, srcParsed, dest, destLength, destWritten);
}

/* The unsupported pairs: nothing converted, counters left as they are. */
template <int kResult>
int RefusedCell(Desc *, void *, unsigned int, unsigned int *, Desc *, const void *, unsigned int,
                unsigned int *)
{
    return kResult;
}

constexpr CellWork kBadSource = RefusedCell<sp78_BadSourceEncoding>;
constexpr CellWork kBadTarget = RefusedCell<sp78_BadTargetEncoding>;

/* By cell, as sp78Converter. */
constexpr CellWork kCellWork[36] = {
    /* from ASCII */
    nullptr, Cell<AsciiToUCS2Cell<0>>, Cell<AsciiToUCS2Cell<1>>, Cell<AsciiToUTF8>,
    Cell<AsciiToUCS4Cell<0>>, Cell<AsciiToUCS4Cell<1>>,
    /* from UCS-2 */
    Cell<UCS2toAsciiCell<0>>, nullptr, Cell<SwapUnits>, Cell<UCS2toUTF8Cell<0>>,
    Cell<UCS2toUCS4Cell<true>>, kBadTarget,
    /* from swapped UCS-2 */
    Cell<UCS2toAsciiCell<1>>, Cell<SwapUnits>, nullptr, Cell<UCS2toUTF8Cell<1>>, kBadTarget,
    Cell<UCS2toUCS4Cell<false>>,
    /* from UTF-8 */
    Cell<UTF8toAscii>, Cell<UTF8toUCS2Cell<0>>, Cell<UTF8toUCS2Cell<1>>, nullptr, kBadTarget,
    kBadTarget,
    /* from UCS-4 */
    kBadSource, Cell<UCS4toUCS2Cell<true>>, kBadTarget, kBadSource, kBadSource, kBadSource,
    /* from swapped UCS-4 */
    kBadSource, kBadTarget, Cell<UCS4toUCS2Cell<false>>, kBadSource, kBadSource, kBadSource};

/* The routine of `cell`, through its work when it has one. */
inline int ConvertCell(int cell, Desc *srcEncoding, const void *src, unsigned int srcLength,
                       unsigned int *srcParsed, Desc *destEncoding, void *dest,
                       unsigned int destLength, unsigned int *destWritten)
{
    if (kCellWork[cell] != nullptr) {
        return kCellWork[cell](destEncoding, dest, destLength, destWritten, srcEncoding, src,
                               srcLength, srcParsed);
    }
    return sp78Converter[cell](srcEncoding, src, srcLength, srcParsed, destEncoding, dest,
                               destLength, destWritten);
}

/* sp78convertBuffer with all its checks in their order, for what the short
 * path leaves: a null or empty argument, a type code without index, a
 * descriptor other than the component's own, a source that ends inside a
 * character, a copy, a refused pair. */
__attribute__((noinline)) int ConvertBufferChecked(Desc *destEncoding, void *dest,
                                                   unsigned int destLength,
                                                   unsigned int *destWritten, Desc *srcEncoding,
                                                   const void *src, unsigned int srcLength,
                                                   unsigned int *srcParsed)
{
    if (srcParsed != nullptr) {
        *srcParsed = 0;
    }
    if (destWritten != nullptr) {
        *destWritten = 0;
    }
    if (srcLength == 0) {
        return sp78_Ok;
    }
    if (srcEncoding == nullptr || destEncoding == nullptr || src == nullptr ||
        srcParsed == nullptr || dest == nullptr || destWritten == nullptr) {
        return sp78_NullArgument;
    }
    if (destLength == 0) {
        return sp78_TargetExhausted;
    }
    const int from = IndexOf(srcEncoding->encodingType);
    if (from < 0) {
        return sp78_BadSourceEncoding;
    }
    const int to = IndexOf(destEncoding->encodingType);
    if (to < 0) {
        return sp78_BadTargetEncoding;
    }
    unsigned int whole = srcLength;
    const bool incomplete = WholeLength(srcEncoding, from, src, srcLength, &whole);
    const int r = ConvertCell(from * 6 + to, srcEncoding, src, whole, srcParsed, destEncoding, dest,
                              destLength, destWritten);
    return incomplete && r == sp78_Ok ? sp78_SourceExhausted : r;
}

/* The cells whose work the entry may jump to: those that convert, and so
 * set both counters on every return. The refused pairs (which leave the
 * counters as they are) and the copies take the long way. A direct cell
 * takes the six arguments that are not descriptors, all in registers (so
 * that the entry reaches it with one jump and neither needs a frame): the
 * entry has found the source descriptor to be the component's own and the
 * target's type code to be the cell's, which is all these cells look at.
 * The entry tests what it has in registers; the cell tests the two
 * arguments that came on the stack (an empty source, no source counter)
 * and whether the source ends inside a character, and for any of them
 * takes ConvertBufferChecked with the source descriptor (the component's
 * own, as the entry found) and a target descriptor of the cell's type
 * code (kCellTargets): for these cells, that path looks at nothing else of
 * the target's, so the results are the same. sp78convertString calls them
 * only once it has made the same tests. */
typedef int (*DirectWork)(unsigned int *srcParsed, void *dest, unsigned int destLength,
                          unsigned int *destWritten, unsigned int srcLength, const void *src);

/* By converter index: the type code is all the checks read of them. */
const EncodingDescriptor kCellTargets[6] = {{"ASCII", kTypeAscii, nullptr, 1, 1},
                                            {"UCS2", kTypeUCS2, nullptr, 2, 2},
                                            {"UCS2Swapped", kTypeUCS2Swapped, nullptr, 2, 2},
                                            {"UTF8", kTypeUTF8, nullptr, 1, 1},
                                            {"UCS4", kTypeUCS4, nullptr, 4, 4},
                                            {"UCS4Swapped", kTypeUCS4Swapped, nullptr, 4, 4}};

template <int kCell>
__attribute__((noinline, cold)) int CellChecked(unsigned int *srcParsed, void *dest,
                                                unsigned int destLength, unsigned int *destWritten,
                                                unsigned int srcLength, const void *src)
{
    return ConvertBufferChecked(&kCellTargets[kCell % 6], dest, destLength, destWritten,
                                *kStandard[kCell / 6], src, srcLength, srcParsed);
}

template <PlainWork kWork, int kCell>
int UTF8WholeCell(unsigned int *srcParsed, void *dest, unsigned int destLength,
                  unsigned int *destWritten, unsigned int srcLength, const void *src)
{
    if (__builtin_expect(srcLength == 0 || srcParsed == nullptr || UTF8EndsInside(src, srcLength),
                         0)) {
        return CellChecked<kCell>(srcParsed, dest, destLength, destWritten, srcLength, src);
    }
    return kWork(src, srcLength, srcParsed, dest, destLength, destWritten);
}

/* The same for a source of fixed-size characters: whole when the length
 * has none of `kPart`'s bits. */
template <PlainWork kWork, int kCell, unsigned int kPart>
int WholeUnitsCell(unsigned int *srcParsed, void *dest, unsigned int destLength,
                   unsigned int *destWritten, unsigned int srcLength, const void *src)
{
    if (__builtin_expect((srcLength & kPart) != 0 || srcLength == 0 || srcParsed == nullptr, 0)) {
        return CellChecked<kCell>(srcParsed, dest, destLength, destWritten, srcLength, src);
    }
    return kWork(src, srcLength, srcParsed, dest, destLength, destWritten);
}

/* The swap cells: the whole swap of the level in force; before the level
 * is chosen, the long way, which chooses it. */
template <int kCell>
int SwapCell(unsigned int *srcParsed, void *dest, unsigned int destLength,
             unsigned int *destWritten, unsigned int srcLength, const void *src)
{
    const int level = RTE_Simd::ActiveIfChosen();
    if (__builtin_expect(
            (srcLength & 1) != 0 || srcLength == 0 || srcParsed == nullptr || level < 0, 0)) {
        return CellChecked<kCell>(srcParsed, dest, destLength, destWritten, srcLength, src);
    }
    return rte_kernels::ForLevel<SwapEntries>(level)(
        srcParsed, static_cast<unsigned char *>(dest), SwapBytes(srcLength, destLength),
        destWritten, SwapResult(srcLength, destLength), static_cast<const unsigned char *>(src));
}

/* A cell's work without tests, for sp78convertString. */
template <PlainWork kWork>
int PlainCell(unsigned int *srcParsed, void *dest, unsigned int destLength,
              unsigned int *destWritten, unsigned int srcLength, const void *src)
{
    return kWork(src, srcLength, srcParsed, dest, destLength, destWritten);
}

constexpr DirectWork kDirect[36] = {
    /* from ASCII */
    nullptr, WholeUnitsCell<AsciiToUCS2Cell<0>, 1, 0>, WholeUnitsCell<AsciiToUCS2Cell<1>, 2, 0>,
    WholeUnitsCell<AsciiToUTF8, 3, 0>, WholeUnitsCell<AsciiToUCS4Cell<0>, 4, 0>,
    WholeUnitsCell<AsciiToUCS4Cell<1>, 5, 0>,
    /* from UCS-2 */
    WholeUnitsCell<UCS2toAsciiCell<0>, 6, 1>, nullptr, SwapCell<8>,
    WholeUnitsCell<UCS2toUTF8Cell<0>, 9, 1>, WholeUnitsCell<UCS2toUCS4Cell<true>, 10, 1>, nullptr,
    /* from swapped UCS-2 */
    WholeUnitsCell<UCS2toAsciiCell<1>, 12, 1>, SwapCell<13>, nullptr,
    WholeUnitsCell<UCS2toUTF8Cell<1>, 15, 1>, nullptr, WholeUnitsCell<UCS2toUCS4Cell<false>, 17, 1>,
    /* from UTF-8 */
    UTF8WholeCell<UTF8toAscii, 18>, UTF8WholeCell<UTF8toUCS2Cell<0>, 19>,
    UTF8WholeCell<UTF8toUCS2Cell<1>, 20>, nullptr, nullptr, nullptr,
    /* from UCS-4 */
    nullptr, WholeUnitsCell<UCS4toUCS2Cell<true>, 25, 3>, nullptr, nullptr, nullptr, nullptr,
    /* from swapped UCS-4 */
    nullptr, nullptr, WholeUnitsCell<UCS4toUCS2Cell<false>, 32, 3>, nullptr, nullptr, nullptr};

/* The UTF-8 cells' work without their end test, by target index. */
constexpr DirectWork kFromUTF8[3] = {PlainCell<UTF8toAscii>, PlainCell<UTF8toUCS2Cell<0>>,
                                     PlainCell<UTF8toUCS2Cell<1>>};

/* The same by the two type codes, and the component's descriptor and the
 * length bits by source type code, so that the entry's look-ups all start
 * from the two codes at once instead of one after the other. */
struct ByType {
    DirectWork direct[kTypeCodes][kTypeCodes]; /* by target, then source type code */
    /* The work of the UTF-8 cells without their end test, by target type
     * code, for sp78convertString, which makes the test itself. */
    DirectWork fromUTF8[kTypeCodes];
    const EncodingDescriptor *const *standard[kTypeCodes];
    unsigned int partBits[kTypeCodes];
};

constexpr ByType MakeByType()
{
    ByType t{};
    for (unsigned int from = 0; from < kTypeCodes; ++from) {
        const int f = kIndexOfType[from];
        if (f < 0) {
            continue;
        }
        t.standard[from] = kStandard[f];
        t.partBits[from] = kPartBits[f];
        for (unsigned int to = 0; to < kTypeCodes; ++to) {
            const int d = kIndexOfType[to];
            if (d >= 0) {
                t.direct[to][from] = kDirect[f * 6 + d];
                if (f == 3 && d < 3) { /* to ASCII, UCS-2, swapped UCS-2 */
                    t.fromUTF8[to] = kFromUTF8[d];
                }
            }
        }
    }
    return t;
}

constexpr ByType kByType = MakeByType();

/* sp78convertString with all its checks in their order, for what its
 * short path leaves. */
__attribute__((noinline)) int ConvertStringChecked(Desc *destEncoding, void *dest,
                                                   unsigned int destLength,
                                                   unsigned int *destWritten, bool addTerminator,
                                                   Desc *srcEncoding, const void *src,
                                                   unsigned int srcLength, unsigned int *srcParsed)
{
    if (srcParsed != nullptr) {
        *srcParsed = 0;
    }
    if (destWritten != nullptr) {
        *destWritten = 0;
    }
    if (srcEncoding == nullptr || destEncoding == nullptr || (src == nullptr && srcLength > 0) ||
        srcParsed == nullptr || dest == nullptr || destWritten == nullptr) {
        return sp78_NullArgument;
    }
    if (destLength == 0) {
        return sp78_TargetExhausted;
    }
    const int from = IndexOf(srcEncoding->encodingType);
    if (from < 0) {
        return sp78_BadSourceEncoding;
    }
    const int to = IndexOf(destEncoding->encodingType);
    if (to < 0) {
        return sp78_BadTargetEncoding;
    }
    bool incomplete = false;
    if (srcLength != 0) {
        unsigned int whole = srcLength;
        incomplete = WholeLength(srcEncoding, from, src, srcLength, &whole);
        const int r = ConvertCell(from * 6 + to, srcEncoding, src, whole, srcParsed, destEncoding,
                                  dest, destLength, destWritten);
        if (r != sp78_Ok) {
            return r;
        }
    }
    if (addTerminator && sp78_AddTerminator(sp78_Ok, destEncoding, dest, destLength, destWritten) ==
                             sp78_TargetNotTerminated) {
        return sp78_TargetNotTerminated;
    }
    return incomplete ? sp78_SourceExhausted : sp78_Ok;
}

}  // namespace

const tsp78_ConvertFunc sp78Converter[36] = {
    /* from ASCII */
    sp78_CallFromSame, sp78_CallFromAsciiToUCS2, sp78_CallFromAsciiToUCS2, sp78_CallFromAsciiToUTF8,
    sp78_CallFromAsciiToUCS4, sp78_CallFromAsciiToUCS4,
    /* from UCS-2 */
    sp78_CallFromUCS2, sp78_CallFromSameUCS2, sp78_CallFromSwapped, sp78_CallFromUCS2,
    sp78_CallFromUCS2toUCS4, sp78_CallFromUCS2toUCS4,
    /* from swapped UCS-2 */
    sp78_CallFromUCS2Swapped, sp78_CallFromSwapped, sp78_CallFromSameUCS2, sp78_CallFromUCS2Swapped,
    sp78_CallFromUCS2toUCS4, sp78_CallFromUCS2toUCS4,
    /* from UTF-8 */
    sp78_CallFromUTF8toAscii, sp78_CallFromUTF8toUCS2, sp78_CallFromUTF8toUCS2, sp78_CallFromSame,
    sp78_CallFromUTF8toUCS4, sp78_CallFromUTF8toUCS4,
    /* from UCS-4 */
    sp78_CallFromUCS4toAscii, sp78_CallFromUCS4toUCS2, sp78_CallFromUCS4toUCS2,
    sp78_CallFromUCS4toUTF8, sp78_CallFromUCS4toUCS4, sp78_CallFromUCS4toUCS4,
    /* from swapped UCS-4 */
    sp78_CallFromUCS4toAscii, sp78_CallFromUCS4toUCS2, sp78_CallFromUCS4toUCS2,
    sp78_CallFromUCS4toUTF8, sp78_CallFromUCS4toUCS4, sp78_CallFromUCS4toUCS4};

int sp78convertString(const EncodingDescriptor *destEncoding, void *dest, unsigned int destLength,
                      unsigned int *destWritten, bool addTerminator,
                      const EncodingDescriptor *srcEncoding, const void *src,
                      unsigned int srcLength, unsigned int *srcParsed)
{
    /* The short path of sp78convertBuffer, then the terminator. */
    if (srcParsed != nullptr && destWritten != nullptr && srcEncoding != nullptr &&
        destEncoding != nullptr && src != nullptr && dest != nullptr && srcLength != 0 &&
        destLength != 0) {
        const unsigned int fromType = srcEncoding->encodingType;
        const unsigned int toType = destEncoding->encodingType;
        if ((fromType | toType) < kTypeCodes) {
            const bool utf8 = fromType == kTypeUTF8;
            const DirectWork work = utf8 ? kByType.fromUTF8[toType]
                                         : kByType.direct[toType][fromType];
            if (work != nullptr && srcEncoding == *kByType.standard[fromType] &&
                (utf8 ? !UTF8EndsInside(src, srcLength)
                      : (srcLength & kByType.partBits[fromType]) == 0)) {
                const int r = work(srcParsed, dest, destLength, destWritten, srcLength, src);
                if (r != sp78_Ok || !addTerminator) {
                    return r;
                }
                return sp78_AddTerminator(sp78_Ok, destEncoding, dest, destLength, destWritten);
            }
        }
    }
    return ConvertStringChecked(destEncoding, dest, destLength, destWritten, addTerminator,
                                srcEncoding, src, srcLength, srcParsed);
}

int sp78convertBuffer(const EncodingDescriptor *destEncoding, void *dest, unsigned int destLength,
                      unsigned int *destWritten, const EncodingDescriptor *srcEncoding,
                      const void *src, unsigned int srcLength, unsigned int *srcParsed)
{
    /* The short path: the descriptors, both buffers and the target counter
     * given, room in the target, the component's own source descriptor, a
     * cell with work of its own (which tests the rest: kDirect). The work
     * sets both counters, so they are not cleared first; the results are
     * those of the checks in their order (ConvertBufferChecked), which every
     * other call takes. */
    if (__builtin_expect(srcEncoding != nullptr && destEncoding != nullptr, 1)) {
        const unsigned int fromType = srcEncoding->encodingType;
        const unsigned int toType = destEncoding->encodingType;
        if (__builtin_expect((fromType | toType) < kTypeCodes, 1)) {
            const DirectWork work = kByType.direct[toType][fromType];
            if (__builtin_expect(work != nullptr && srcEncoding == *kByType.standard[fromType] &&
                                     src != nullptr && dest != nullptr && destWritten != nullptr &&
                                     destLength != 0,
                                 1)) {
                return work(srcParsed, dest, destLength, destWritten, srcLength, src);
            }
        }
    }
    return ConvertBufferChecked(destEncoding, dest, destLength, destWritten, srcEncoding, src,
                                srcLength, srcParsed);
}

int sp78getConvertFuncIndex(const EncodingDescriptor *encoding)
{
    return IndexOf(encoding->encodingType);
}

const char *sp78errString(int code)
{
    if (code < 0 || code > 7) {
        return "UnknownResult";
    }
    return kResultNames[code];
}
