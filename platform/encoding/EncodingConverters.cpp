/*
 * Stand-in for the encoding component's converters between 8-bit text,
 * UTF-8, UCS-2 and UCS-4. Without a code page, 8-bit text is ISO-8859-1
 * (byte value = code point); with one, bytes map through its table. The
 * UTF-8 converters are the routines of KORVA_UTF8Basis (a short UCS-2 text
 * of one- and two-byte characters is written here). Left out: the
 * component's other converters (to and from other multi-byte encodings).
 *
 * The byte-wise loops are the method; where the processor has vector units
 * (the instruction set that kernels/Dispatch.h picks), kernels do the plain
 * runs first: narrowing units below 0x100 (below 0x80 through a code page
 * that keeps ASCII as it is) and widening bytes. sp81UCS2toASCII and
 * sp81ASCIItoUCS2 go with one jump to the entry of the level in force,
 * which does all of the work: short texts by the level's short kernels
 * (encoding/kernels/Short128.h, and Fixed256.h under AVX2), the rest by
 * its long kernels (Fixed128.h, Fixed256.h); the loops below go on from
 * where a kernel stopped, so every result is the byte-wise one.
 */
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "EncodingCodePages.h"
#include "EncodingComponent.h"
#include "KORVA_UTF8Basis.hpp"
#include "encoding/kernels/Dispatch.h"
#include "encoding/kernels/Fixed128.h"
#include "encoding/kernels/Short128.h"

#if defined(__x86_64__)
#include "encoding/kernels/Fixed256.h"
#endif

namespace {

/* Unit bits that a unit must have clear to narrow without a code page
 * (Latin-1) and through a code page by the ASCII kernel. */
constexpr unsigned int kLatin1Bits = 0xFF00;
constexpr unsigned int kAsciiBits = 0xFF80;

/* The long kernels of narrowing and widening of each instruction set (at
 * the scalar level portable narrowing only), for what the entries' short kernels leave: a kernel
 * does a prefix of the units or bytes and returns its length. Under AVX2,
 * below two AVX2 blocks of narrowing the 128-bit kernel runs, for which the
 * change of register width and the set-up cost more than the wider blocks
 * save; widening reaches its long kernel only past 256 bytes, or where
 * source and target overlap. */
namespace isa = rte_kernels;

/* The portable narrowing: four units a test, their high bytes and their low
 * bytes each ORed together and held against bits (the byte loop below then
 * finds the unit that stopped it). */
inline unsigned int NarrowKernel(isa::Scalar, unsigned char *d, const unsigned char *s,
                                 unsigned int n, int swapped, unsigned int bits)
{
    const unsigned int h = swapped ? 1 : 0; /* where a unit's high byte is */
    const unsigned int l = 1 - h;
    std::size_t i = 0;
    for (; n - i >= 4; i += 4) {
        const unsigned char *p = s + 2 * i;
        const unsigned int high = p[h] | p[2 + h] | p[4 + h] | p[6 + h];
        const unsigned int low = p[l] | p[2 + l] | p[4 + l] | p[6 + l];
        if ((((high << 8) | low) & bits) != 0) {
            break;
        }
        d[i] = p[l];
        d[i + 1] = p[2 + l];
        d[i + 2] = p[4 + l];
        d[i + 3] = p[6 + l];
    }
    return static_cast<unsigned int>(i);
}
inline unsigned int WidenKernel(isa::Scalar, unsigned char *, const unsigned char *, unsigned int,
                                int)
{
    return 0;
}
#if defined(RTE_HAVE_SIMD128)
inline unsigned int NarrowKernel(isa::Base128, unsigned char *d, const unsigned char *s,
                                 unsigned int n, int swapped, unsigned int bits)
{
    return fixed128::Narrow(d, s, n, swapped, bits);
}
inline unsigned int WidenKernel(isa::Base128, unsigned char *d, const unsigned char *s,
                                unsigned int n, int swapped)
{
    return fixed128::Widen(d, s, n, swapped);
}
#endif
#if defined(__x86_64__)
inline unsigned int NarrowKernel(isa::Avx2, unsigned char *d, const unsigned char *s,
                                 unsigned int n, int swapped, unsigned int bits)
{
    return n >= 64 ? fixed256::Narrow(d, s, n, swapped, bits)
                   : fixed128::Narrow(d, s, n, swapped, bits);
}
inline unsigned int WidenKernel(isa::Avx2, unsigned char *d, const unsigned char *s, unsigned int n,
                                int swapped)
{
    return fixed256::Widen(d, s, n, swapped);
}
#endif

/* Unit of UCS-2 character i of src. */
unsigned int UnitAt(const unsigned char *src, std::size_t i, int swapped)
{
    const unsigned char *p = src + 2 * i;
    return swapped ? (p[1] << 8u) | p[0] : (p[0] << 8u) | p[1];
}

/* Narrows n units to Latin-1 up to the first above 0xFF: the contract of
 * sp81UCS2toASCII. The kernel stops only in a block that holds such a unit;
 * the loop finds it there. */
template <class Isa>
unsigned int NarrowLatin1(unsigned char *d, unsigned int *destWritten, const unsigned char *s,
                          unsigned int n, int swapped)
{
    for (unsigned int i = NarrowKernel(Isa{}, d, s, n, swapped, kLatin1Bits); i < n; ++i) {
        const unsigned int u = UnitAt(s, i, swapped);
        if (u > 0xFF) {
            *destWritten = i;
            return i + 1;
        }
        d[i] = static_cast<unsigned char>(u);
    }
    *destWritten = n;
    return n;
}

/* The code page maps U+0000 to U+007F to the bytes of the same value and no
 * other unit below 0x80 to a byte: the first 128 pairs of its reverse map
 * are (i, i) and the next one is for a larger unit. */
bool KeepsAscii(const tsp81_CodePage *codePage)
{
    for (unsigned int i = 0; i < 128; ++i) {
        if (codePage->fromUCS2[i].unit != i || codePage->fromUCS2[i].byte != i) {
            return false;
        }
    }
    return codePage->fromUCS2[128].unit >= 128;
}

/* Code page narrowing takes the kernel only for texts this long: below it,
 * the test above costs more than the kernel saves. */
constexpr unsigned int kCodePageKernelMin = 32;

unsigned int Min(unsigned int a, unsigned int b) { return a < b ? a : b; }

/* The byte-wise widening of bytes [i, n). Out of line: the compiler
 * vectorises the loop, and its set-up and saved registers would otherwise
 * cost every short text the kernel has already widened whole. */
__attribute__((noinline)) void WidenBytes(unsigned char *d, const unsigned char *s, unsigned int i,
                                          unsigned int n, int swapped)
{
    const int h = swapped ? 1 : 0;
    for (std::size_t k = i; k < n; ++k) { /* 2 * k passes 4 GiB */
        d[2 * k + h] = 0;
        d[2 * k + 1 - h] = s[k];
    }
}

/* Writes the n bytes of src as UCS-2 units of their own value; returns n.
 * The kernel first. */
template <class Isa>
unsigned int WidenLatin1(unsigned char *d, const unsigned char *s, unsigned int n, int swapped)
{
    const unsigned int i = WidenKernel(Isa{}, d, s, n, swapped);
    if (i < n) {
        WidenBytes(d, s, i, n, swapped);
    }
    return n;
}

/* The long paths of the entries below: what the short kernels do not take
 * (too short, too long, or a unit they refuse). Out of line, so that the
 * entries need no frame. */
template <class Isa>
__attribute__((noinline)) unsigned int NarrowLong(unsigned char *d, unsigned int *destWritten,
                                                  const unsigned char *s, unsigned int n,
                                                  int swapped)
{
    return NarrowLatin1<Isa>(d, destWritten, s, n, swapped);
}

template <class Isa>
__attribute__((noinline)) unsigned int WidenLong(unsigned char *d, const unsigned char *s,
                                                 unsigned int n, int swapped)
{
    return WidenLatin1<Isa>(d, s, n, swapped);
}

/* The entries of sp81UCS2toASCII and sp81ASCIItoUCS2 at each instruction
 * set, with their arguments, one per storage (kSwapped, which the
 * converters pick by their byte-order flag): the whole narrowing and the
 * whole widening, short texts by the level's short kernels in the entry
 * itself, the rest by the long path. */
inline unsigned int NarrowAt(isa::Scalar, int swapped, unsigned char *d, unsigned int *destWritten,
                             const unsigned char *s, unsigned int n)
{
    return NarrowLong<isa::Scalar>(d, destWritten, s, n, swapped);
}

inline unsigned int WidenAt(isa::Scalar, int swapped, unsigned char *d, const unsigned char *s,
                            unsigned int n)
{
    return WidenLatin1<isa::Scalar>(d, s, n, swapped);
}

#if defined(RTE_HAVE_SIMD128)
__attribute__((always_inline)) inline unsigned int NarrowAt(isa::Base128, int swapped,
                                                            unsigned char *d,
                                                            unsigned int *destWritten,
                                                            const unsigned char *s, unsigned int n)
{
    if (__builtin_expect(short128::Within(n, 4, short128::kNarrowMax) &&
                             short128::Narrow(d, s, n, swapped, kLatin1Bits),
                         1)) {
        *destWritten = n;
        return n;
    }
    return NarrowLong<isa::Base128>(d, destWritten, s, n, swapped);
}

__attribute__((always_inline)) inline unsigned int
WidenAt(isa::Base128, int swapped, unsigned char *d, const unsigned char *s, unsigned int n)
{
    if (__builtin_expect(short128::Within(n, 4, short128::kWidenMax), 1)) {
        short128::Widen(d, s, n, swapped);
        return n;
    }
    return WidenLong<isa::Base128>(d, s, n, swapped);
}
#endif

template <class Isa, int kSwapped>
unsigned int NarrowEntry(void *dest, unsigned int destSize, unsigned int *destWritten,
                         const void *src, unsigned int srcChars, int)
{
    return NarrowAt(Isa{}, kSwapped, static_cast<unsigned char *>(dest), destWritten,
                    static_cast<const unsigned char *>(src), Min(destSize, srcChars));
}

template <class Isa, int kSwapped>
unsigned int WidenEntry(void *dest, unsigned int destCapacity, int, unsigned int *destCharsWritten,
                        const void *src, unsigned int srcLength)
{
    const unsigned int n = Min(destCapacity, srcLength);
    *destCharsWritten = n;
    return WidenAt(Isa{}, kSwapped, static_cast<unsigned char *>(dest),
                   static_cast<const unsigned char *>(src), n);
}

#if defined(__x86_64__)
/* At AVX2 one entry per storage (kLow: low byte first), which the
 * converters pick by their byte-order flag. */
template <bool kLow>
RTE_K256_FN unsigned int NarrowEntryAvx2(void *dest, unsigned int destSize,
                                         unsigned int *destWritten, const void *src,
                                         unsigned int srcChars, int)
{
    const unsigned int n = Min(destSize, srcChars);
    unsigned char *const d = static_cast<unsigned char *>(dest);
    const unsigned char *const s = static_cast<const unsigned char *>(src);
    if (__builtin_expect(fixed256::NarrowShort<kLow>(d, s, n, kLatin1Bits), 1)) {
        *destWritten = n;
        return n;
    }
    return NarrowLong<isa::Avx2>(d, destWritten, s, n, kLow);
}

template <bool kLow>
RTE_K256_FN unsigned int WidenEntryAvx2(void *dest, unsigned int destCapacity, int,
                                        unsigned int *destCharsWritten, const void *src,
                                        unsigned int srcLength)
{
    const unsigned int n = Min(destCapacity, srcLength);
    unsigned char *const d = static_cast<unsigned char *>(dest);
    const unsigned char *const s = static_cast<const unsigned char *>(src);
    *destCharsWritten = n;
    if (__builtin_expect(fixed256::WidenShort<kLow>(d, s, n), 1)) {
        return n;
    }
    return WidenLong<isa::Avx2>(d, s, n, kLow);
}
#endif

/* The routines of one instruction set; kernels/Dispatch.h picks the set. */
struct EncodingKernels {
    struct Table {
        /* sp81UCS2toASCII and sp81ASCIItoUCS2, by storage: high byte
         * first, low byte first */
        unsigned int (*narrowLatin1[2])(void *dest, unsigned int destSize,
                                        unsigned int *destWritten, const void *src,
                                        unsigned int srcChars, int swapped);
        unsigned int (*widenLatin1[2])(void *dest, unsigned int destCapacity, int swapped,
                                       unsigned int *destCharsWritten, const void *src,
                                       unsigned int srcLength);
        /* The kernel alone, for the code page loop. */
        unsigned int (*narrow)(unsigned char *d, const unsigned char *s, unsigned int n,
                               int swapped, unsigned int bits);
    };
    template <class Isa>
    static constexpr Table For(Isa)
    {
        return {{NarrowEntry<Isa, 0>, NarrowEntry<Isa, 1>},
                {WidenEntry<Isa, 0>, WidenEntry<Isa, 1>},
                NarrowAny<Isa>};
    }
#if defined(__x86_64__)
    static constexpr Table For(isa::Avx2)
    {
        return {{NarrowEntryAvx2<false>, NarrowEntryAvx2<true>},
                {WidenEntryAvx2<false>, WidenEntryAvx2<true>},
                NarrowAny<isa::Avx2>};
    }
#endif
    template <class Isa>
    static unsigned int NarrowAny(unsigned char *d, const unsigned char *s, unsigned int n,
                                  int swapped, unsigned int bits)
    {
        return NarrowKernel(Isa{}, d, s, n, swapped, bits);
    }
};

inline const EncodingKernels::Table &Kernels() { return rte_kernels::Active<EncodingKernels>(); }

/* The first calls, before the level is chosen: they choose it. Out of line,
 * so that the entries below reach the level's entry with one jump and need
 * no frame. */
__attribute__((noinline, cold)) unsigned int FirstNarrow(void *dest, unsigned int destSize,
                                                         unsigned int *destWritten, const void *src,
                                                         unsigned int srcChars, int swapped)
{
    return Kernels().narrowLatin1[swapped != 0](dest, destSize, destWritten, src, srcChars,
                                                swapped);
}

__attribute__((noinline, cold)) unsigned int FirstWiden(void *dest, unsigned int destCapacity,
                                                        int swapped, unsigned int *destCharsWritten,
                                                        const void *src, unsigned int srcLength)
{
    return Kernels().widenLatin1[swapped != 0](dest, destCapacity, swapped, destCharsWritten, src,
                                               srcLength);
}

/* Short UCS-2 texts to UTF-8: up to kShortUnits units, all below 0x800,
 * take one or two bytes each and no surrogate; where the target has room
 * for two bytes a unit, they are written here, without the set-up of the
 * general routine, which would give the same bytes. */
constexpr std::size_t kShortUnits = 16;

/* The 8 bytes at p. */
inline std::uint64_t Word(const unsigned char *p)
{
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

/* Every one of the n units (1 to kShortUnits) at s is below 0x800: their
 * high bytes have none of 0xF8's bits. From four units on, words of four
 * from the start and ending at the end, overlapping. */
inline bool BelowTwoBytes(const unsigned char *s, std::size_t n, int swapped)
{
    const std::size_t h = swapped ? 1 : 0; /* where a unit's high byte is */
    if (n < 4) {
        unsigned int high = s[h] | s[2 * (n - 1) + h] | s[2 * (n / 2) + h];
        return (high & 0xF8) == 0;
    }
    /* The mask by byte position, so that it holds in either host byte order. */
    const unsigned char f = h ? 0 : 0xF8, g = h ? 0xF8 : 0;
    const unsigned char maskBytes[8] = {f, g, f, g, f, g, f, g};
    std::uint64_t any = Word(s) | Word(s + 2 * n - 8);
    if (n > 8) {
        any |= Word(s + 8) | Word(s + 2 * n - 16);
    }
    return (any & Word(maskBytes)) == 0;
}

/* Writes the n units at s (each below 0x800) as UTF-8 at d; returns the end
 * of what it wrote. */
inline unsigned char *WriteBelowTwoBytes(unsigned char *d, const unsigned char *s, std::size_t n,
                                         int swapped)
{
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned int u = UnitAt(s, i, swapped);
        if (u < 0x80) {
            *d++ = static_cast<unsigned char>(u);
        } else {
            d[0] = static_cast<unsigned char>(0xC0 | (u >> 6));
            d[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
            d += 2;
        }
    }
    return d;
}

/* The general routine, out of line, so that the short path needs no frame
 * (the routine takes the target's ends by reference); one per storage, so
 * that its arguments all come in registers, the target position where the
 * entry has its byte-order flag, so that the entry moves one argument. */
template <int kSwapped>
__attribute__((noinline)) int FromUCS2Long(const tsp81_UCS2Char *srcBeg,
                                           const tsp81_UCS2Char *srcEnd,
                                           const tsp81_UCS2Char **srcAt, unsigned char **destAt,
                                           unsigned char *destBeg, unsigned char *destEnd)
{
    return KORVA_UTF8Basis::KernelConvertFromUTF16(srcBeg, srcEnd, *srcAt, kSwapped, destBeg,
                                                   destEnd, *destAt);
}

/* A text of 1 to kShortUnits units with room for two bytes a unit: here
 * when all are below 0x800, else by the general routine. Out of line for
 * the same reason. */
template <int kSwapped>
__attribute__((noinline)) int FromUCS2Short(const tsp81_UCS2Char *srcBeg,
                                            const tsp81_UCS2Char *srcEnd,
                                            const tsp81_UCS2Char **srcAt, unsigned char **destAt,
                                            unsigned char *destBeg, unsigned char *destEnd)
{
    const unsigned char *const s = srcBeg->c;
    const std::size_t n = static_cast<std::size_t>(srcEnd - srcBeg);
    if (!BelowTwoBytes(s, n, kSwapped)) {
        return FromUCS2Long<kSwapped>(srcBeg, srcEnd, srcAt, destAt, destBeg, destEnd);
    }
    *srcAt = srcEnd;
    *destAt = WriteBelowTwoBytes(destBeg, s, n, kSwapped);
    return KORVA_UTF8Basis::Success;
}

}  // namespace

unsigned int sp81ASCIItoUCS2(void *dest, unsigned int destCapacity, int swapped,
                             unsigned int *destCharsWritten, const void *src,
                             unsigned int srcLength)
{
    const int level = RTE_Simd::ActiveIfChosen();
    if (level < 0) {
        return FirstWiden(dest, destCapacity, swapped, destCharsWritten, src, srcLength);
    }
    return rte_kernels::ForLevel<EncodingKernels>(level).widenLatin1[swapped != 0](
        dest, destCapacity, swapped, destCharsWritten, src, srcLength);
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
    const int level = RTE_Simd::ActiveIfChosen();
    if (level < 0) {
        return FirstNarrow(dest, destSize, destWritten, src, srcChars, swapped);
    }
    return rte_kernels::ForLevel<EncodingKernels>(level).narrowLatin1[swapped != 0](
        dest, destSize, destWritten, src, srcChars, swapped);
}

unsigned int sp81AnyUCS2toASCII(void *dest, unsigned int destSize, unsigned int *destWritten,
                                const void *src, unsigned int srcChars, int swapped,
                                const tsp81_CodePage *codePage)
{
    const unsigned int n = Min(destSize, srcChars);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    unsigned char *d = static_cast<unsigned char *>(dest);
    if (codePage == nullptr) {
        return Kernels().narrowLatin1[swapped != 0](d, n, destWritten, s, n, swapped);
    }
    /* Through a code page, byte-wise work alternates with the kernel: a
     * block after the one where the kernel stopped, it is tried again. */
    const bool kernel = n >= kCodePageKernelMin && KeepsAscii(codePage);
    unsigned int kernelAt = 0;
    for (unsigned int i = 0; i < n; ++i) {
        if (kernel && i == kernelAt) {
            i += Kernels().narrow(d + i, s + 2 * std::size_t{i}, n - i, swapped, kAsciiBits);
            kernelAt = n - i > 16 ? i + 16 : n;
            if (i == n) {
                break;
            }
        }
        unsigned char b;
        if (!sp81CodePageByte(codePage, UnitAt(s, i, swapped), &b)) {
            *destWritten = i;
            return i + 1;
        }
        d[i] = b;
    }
    *destWritten = n;
    return n;
}

int sp83UTF8fromASCII(const void *src, unsigned int srcLength, unsigned int *srcParsed, void *dest,
                      unsigned int destSize, unsigned int *destWritten)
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

int sp83UTF8toASCII(const void *src, unsigned int srcLength, unsigned int *srcParsed, void *dest,
                    unsigned int destSize, char replacement, unsigned int *replaced,
                    unsigned int *destWritten)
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
                            const tsp81_UCS2Char **srcAt, int swapped, unsigned char *destBeg,
                            unsigned char *destEnd, unsigned char **destAt)
{
    /* The length first, then the first and the last unit, so that longer
     * text and text of other characters (CJK) go their way with hardly a
     * cost. */
    const int h = swapped != 0;
    if (srcEnd > srcBeg && srcEnd - srcBeg <= static_cast<std::ptrdiff_t>(kShortUnits) &&
        ((srcBeg->c[h] | srcEnd[-1].c[h]) & 0xF8) == 0 &&
        destEnd - destBeg >= 2 * (srcEnd - srcBeg)) {
        return swapped ? FromUCS2Short<1>(srcBeg, srcEnd, srcAt, destAt, destBeg, destEnd)
                       : FromUCS2Short<0>(srcBeg, srcEnd, srcAt, destAt, destBeg, destEnd);
    }
    return swapped ? FromUCS2Long<1>(srcBeg, srcEnd, srcAt, destAt, destBeg, destEnd)
                   : FromUCS2Long<0>(srcBeg, srcEnd, srcAt, destAt, destBeg, destEnd);
}

int sp83UTF8ConvertToUCS2(const unsigned char *srcBeg, const unsigned char *srcEnd,
                          const unsigned char **srcAt, tsp81_UCS2Char *destBeg,
                          tsp81_UCS2Char *destEnd, tsp81_UCS2Char **destAt, int swapped)
{
    return KORVA_UTF8Basis::KernelConvertToUTF16(srcBeg, srcEnd, *srcAt, destBeg, destEnd, *destAt,
                                                 swapped);
}
