/*
 * KORVA_UTF8Basis -- table-driven conversion between UTF-8 and UTF-16, UCS-4
 * and 8-bit text. The lead byte gives the sequence length, the bytes are
 * summed six bits at a time and a per-length offset removes the markers.
 * Five- and six-byte sequences are read and written like the shorter ones.
 *
 * Every routine but Bytelen is a template over an instruction set's tag,
 * instantiated once per set; kernels/Dispatch.h picks the instantiation of
 * the level chosen once per process (RTE_SimdLevel.h; the environment
 * variable CLIENTRTE_SIMD caps it). The UTF-16 routines run the block
 * kernels of that set (kernels/Utf16Ascii128.h: ASCII runs under SSE2;
 * kernels/ToUtf16_128.h, ToUtf16_128x2.h, FromUtf16_128.h and
 * FromUtf16_128x2.h: SSSE3 and Advanced SIMD; kernels/ToUtf16_256.h and
 * FromUtf16_256.h: AVX2). Each direction is one algorithm
 * (kernels/ToUtf16Blocks.h, FromUtf16Blocks.h, FromLatin1Blocks.h) over the
 * primitives of kernels/Simd128.h, Simd128x2.h or Simd256_avx2.h, with the
 * character-wise method taking every character that a kernel leaves. A
 * kernel takes only characters that it reads exactly as the character-wise
 * method does and leaves every target byte after its output as it found
 * it, so results, positions and the target bytes beyond the output do not
 * depend on the level. The scalar instantiation runs no vector instruction.
 *
 * The 8-bit and UCS-4 routines take ASCII runs (and, with byte lookups,
 * runs of two-byte Latin-1 characters) by the kernels of kernels/Ascii128.h,
 * kernels/Ascii256.h and kernels/Latin1_128.h under the same
 * rule; Latin-1 text to UTF-8 goes through the UTF-16 kernels' blocks and
 * writer.
 */
#include "KORVA_UTF8Basis.hpp"

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "RTE_ModuleIdent.h"
#include "kernels/Ascii128.h"
#include "kernels/Dispatch.h"
#include "kernels/Latin1_128.h"
#include "kernels/Utf16Ascii128.h"
#include "kernels/FromUtf16_128.h"
#include "kernels/FromUtf16_128x2.h"
#include "kernels/ToUtf16_128.h"
#include "kernels/ToUtf16_128x2.h"
#include "kernels/Utf16Tables.h"

#if defined(__x86_64__)
#include "kernels/Ascii256.h"
#include "kernels/FromUtf16_256.h"
#include "kernels/Simd256_avx2.h"
#include "kernels/ToUtf16_256.h"
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#if defined(RTE_SIMD_NEON)
#include <arm_neon.h>
#endif

CLIENTRTE_MODULE_IDENT(KORVA_UTF8Basis, "KORVA_UTF8Basis", "KORVA_UTF8Basis.cpp")

const unsigned char KORVA_UTF8Basis::ElementSize[256] = {
    /* 0x00 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /* 0x10 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /* 0x20 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /* 0x30 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /* 0x40 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /* 0x50 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /* 0x60 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /* 0x70 */ 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    /* 0x80 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0x90 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0xA0 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0xB0 */ 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    /* 0xC0 */ 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    /* 0xD0 */ 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    /* 0xE0 */ 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
    /* 0xF0 */ 4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6,
};

const unsigned char KORVA_UTF8Basis::LeadingByteMark[7] = {0x00, 0x00, 0xC0, 0xE0,
                                                           0xF0, 0xF8, 0xFC};

const uint32_t KORVA_UTF8Basis::UTF8Offsets[7] = {
    0, 0, 0x00003080UL, 0x000E2080UL, 0x03C82080UL, 0xFA082080UL, 0x82082080UL};

namespace {

typedef KORVA_UTF8Basis B;
typedef B::UTF8 UTF8;
typedef B::UTF16 UTF16;
typedef B::UCS4 UCS4;
typedef B::ASCII ASCII;
typedef B::ConversionResult Result;

static_assert(sizeof(tsp81_UCS2Char) == 2, "a UCS-2 unit is two bytes");

constexpr uint32_t kReplacementChar = 0xFFFD;

/* Units in the machine's byte order. */
struct NativeUnits {
    typedef UTF16 Unit;
    static constexpr bool kLowFirst = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    static uint32_t Get(const Unit *p) { return *p; }
    static void Put(Unit *p, uint32_t u) { *p = static_cast<UTF16>(u); }
};

/* Units stored as byte pairs, high byte first. */
struct HighFirstUnits {
    typedef tsp81_UCS2Char Unit;
    static constexpr bool kLowFirst = false;
    static uint32_t Get(const Unit *p) { return (uint32_t{p->c[0]} << 8) | p->c[1]; }
    static void Put(Unit *p, uint32_t u)
    {
        p->c[0] = static_cast<unsigned char>(u >> 8);
        p->c[1] = static_cast<unsigned char>(u);
    }
};

/* Units stored as byte pairs, low byte first. */
struct LowFirstUnits {
    typedef tsp81_UCS2Char Unit;
    static constexpr bool kLowFirst = true;
    static uint32_t Get(const Unit *p) { return (uint32_t{p->c[1]} << 8) | p->c[0]; }
    static void Put(Unit *p, uint32_t u)
    {
        p->c[0] = static_cast<unsigned char>(u);
        p->c[1] = static_cast<unsigned char>(u >> 8);
    }
};

/* The value of the n-byte sequence at s, which lies wholly inside the source. */
inline uint32_t ReadSequence(const UTF8 *s, unsigned int n)
{
    uint32_t v = 0;
    /* One line per sequence length. */
    // clang-format off
    switch (n) {
        case 6: v += *s++; v <<= 6; [[fallthrough]];
        case 5: v += *s++; v <<= 6; [[fallthrough]];
        case 4: v += *s++; v <<= 6; [[fallthrough]];
        case 3: v += *s++; v <<= 6; [[fallthrough]];
        case 2: v += *s++; v <<= 6; [[fallthrough]];
        default: v += *s;
    }
    // clang-format on
    return v - B::UTF8Offsets[n];
}

/* Length of the UTF-8 form of v (at most 0x7FFFFFFF). */
inline unsigned int SequenceLength(uint32_t v)
{
    if (v < 0x80) {
        return 1;
    }
    if (v < 0x800) {
        return 2;
    }
    if (v < 0x10000) {
        return 3;
    }
    if (v < 0x200000) {
        return 4;
    }
    return v < 0x4000000 ? 5 : 6;
}

/* Writes v as n UTF-8 bytes at d, from the last byte to the first. */
inline void WriteSequence(uint32_t v, unsigned int n, UTF8 *d)
{
    UTF8 *p = d + n;
    /* One line per sequence length. */
    // clang-format off
    switch (n) {
        case 6: *--p = static_cast<UTF8>(0x80 | (v & 0x3F)); v >>= 6; [[fallthrough]];
        case 5: *--p = static_cast<UTF8>(0x80 | (v & 0x3F)); v >>= 6; [[fallthrough]];
        case 4: *--p = static_cast<UTF8>(0x80 | (v & 0x3F)); v >>= 6; [[fallthrough]];
        case 3: *--p = static_cast<UTF8>(0x80 | (v & 0x3F)); v >>= 6; [[fallthrough]];
        case 2: *--p = static_cast<UTF8>(0x80 | (v & 0x3F)); v >>= 6; [[fallthrough]];
        default: *--p = static_cast<UTF8>(v | B::LeadingByteMark[n]);
    }
    // clang-format on
}

/* Stores value v as UTF-8 at d unless fewer than its length remain before
 * destEnd; returns false when there is no room. Values above 0x7FFFFFFF
 * are written as U+FFFD. */
inline bool PutValue(uint32_t v, UTF8 *&d, UTF8 *destEnd)
{
    if (v > 0x7FFFFFFF) {
        v = kReplacementChar;
    }
    const unsigned int n = SequenceLength(v);
    if (static_cast<size_t>(destEnd - d) < n) {
        return false;
    }
    WriteSequence(v, n, d);
    d += n;
    return true;
}

/* Stores value v as UTF-16 at d: one unit up to 0xFFFF, U+FFFD above
 * 0x10FFFF, else a surrogate pair. Returns false when there is no room. */
template <class Units>
inline bool PutUnits(uint32_t v, typename Units::Unit *&d, typename Units::Unit *destEnd)
{
    if (v <= 0xFFFF || v > 0x10FFFF) {
        if (d == destEnd) {
            return false;
        }
        Units::Put(d++, v <= 0xFFFF ? v : kReplacementChar);
        return true;
    }
    if (destEnd - d < 2) {
        return false;
    }
    v -= 0x10000;
    Units::Put(d++, (v >> 10) + 0xD800);
    Units::Put(d++, (v & 0x3FF) + 0xDC00);
    return true;
}

/* The character-wise method of the UTF-16 routines. It is the reference
 * that the block kernels are tested against and the whole conversion when
 * the level is "scalar"; it uses no vector instructions. */

/* Eight bytes at p, all below 0x80. */
inline bool EightAsciiBytes(const void *p)
{
    uint64_t w;
    std::memcpy(&w, p, 8);
    return (w & 0x8080808080808080ULL) == 0;
}

/* UTF-8 to UTF-16 units of the given storage, character by character, from
 * s while s is before `stop` (a character that starts before it is read to
 * its end). Two-, three- and four-byte sequences have their own branches:
 * the sum written out for a fixed length is the same as the loop over the
 * bytes. */
template <class Units>
__attribute__((always_inline)) inline Result
ToUTF16Chars(const UTF8 *&sRef, const UTF8 *srcEnd, typename Units::Unit *&dRef,
             typename Units::Unit *destEnd, const UTF8 *stop)
{
    const UTF8 *s = sRef;
    typename Units::Unit *d = dRef;
    Result r = B::Success;
    while (s < stop) {
        const uint32_t b = *s;
        if (b < 0x80) {
            if (d == destEnd) {
                r = B::TargetExhausted;
                break;
            }
            Units::Put(d++, b);
            ++s;
            while (srcEnd - s >= 8 && destEnd - d >= 8 && EightAsciiBytes(s)) {
                for (int i = 0; i < 8; ++i) {
                    Units::Put(d + i, s[i]);
                }
                s += 8;
                d += 8;
            }
            continue;
        }
        const unsigned int n = B::ElementSize[b];
        if (n == 0) {
            r = B::SourceCorrupted;
            break;
        }
        if (static_cast<size_t>(srcEnd - s) < n) {
            r = B::SourceExhausted;
            break;
        }
        uint32_t v;
        if (n == 2) {
            v = (b << 6) + s[1] - B::UTF8Offsets[2];
        } else if (n == 3) {
            v = (b << 12) + (uint32_t{s[1]} << 6) + s[2] - B::UTF8Offsets[3];
            /* A run of three-byte characters (CJK text) in a tight loop. */
            while (v <= 0xFFFF && d != destEnd && srcEnd - s >= 6 && (s[3] & 0xF0) == 0xE0) {
                Units::Put(d++, v);
                s += 3;
                v = (uint32_t{s[0]} << 12) + (uint32_t{s[1]} << 6) + s[2] - B::UTF8Offsets[3];
            }
        } else if (n == 4) {
            v = (b << 18) + (uint32_t{s[1]} << 12) + (uint32_t{s[2]} << 6) + s[3] -
                B::UTF8Offsets[4];
        } else {
            v = ReadSequence(s, n);
        }
        if (!PutUnits<Units>(v, d, destEnd)) {
            r = B::TargetExhausted;
            break;
        }
        s += n;
    }
    sRef = s;
    dRef = d;
    return r;
}

/* UTF-16 units of the given storage to UTF-8, character by character, from
 * s while s is before `stop` (a surrogate pair that starts before it is
 * read whole). */
template <class Units>
__attribute__((always_inline)) inline Result
FromUTF16Chars(const typename Units::Unit *&sRef, const typename Units::Unit *srcEnd, UTF8 *&dRef,
               UTF8 *destEnd, const typename Units::Unit *stop)
{
    const typename Units::Unit *s = sRef;
    UTF8 *d = dRef;
    Result r = B::Success;
    while (s < stop) {
        uint32_t v = Units::Get(s);
        if (v < 0x80) {
            if (d == destEnd) {
                r = B::TargetExhausted;
                break;
            }
            *d++ = static_cast<UTF8>(v);
            ++s;
            continue;
        }
        if (v < 0x800) {
            if (destEnd - d < 2) {
                r = B::TargetExhausted;
                break;
            }
            d[0] = static_cast<UTF8>(0xC0 | (v >> 6));
            d[1] = static_cast<UTF8>(0x80 | (v & 0x3F));
            d += 2;
            ++s;
            /* A burst of up to 16 units below 0x800 without a branch on
             * their length: the second byte goes to a scratch byte when
             * there is none, so nothing is written beyond the output. */
            const typename Units::Unit *const burstEnd = stop - s > 16 ? s + 16 : stop;
            UTF8 scratch;
            while (s < burstEnd && destEnd - d >= 2) {
                const uint32_t u = Units::Get(s);
                if (u >= 0x800) {
                    break;
                }
                /* Masks instead of conditions keep the compiler from
                 * turning this into a branch. */
                const uint32_t two = u >= 0x80;
                const uint32_t mask = 0u - two;
                d[0] = static_cast<UTF8>((u & ~mask) | ((0xC0 | (u >> 6)) & mask));
                UTF8 *const second[2] = {&scratch, d + 1};
                *second[two] = static_cast<UTF8>(0x80 | (u & 0x3F));
                d += 1 + two;
                ++s;
            }
            continue;
        }
        if (v < 0xD800 || v > 0xDBFF) {
            /* This and the units after it that take three bytes (CJK text)
             * in a tight loop. */
            do {
                if (destEnd - d < 3) {
                    r = B::TargetExhausted;
                    break;
                }
                d[0] = static_cast<UTF8>(0xE0 | (v >> 12));
                d[1] = static_cast<UTF8>(0x80 | ((v >> 6) & 0x3F));
                d[2] = static_cast<UTF8>(0x80 | (v & 0x3F));
                d += 3;
                ++s;
            } while (s < stop && (v = Units::Get(s)) >= 0x800 && (v < 0xD800 || v > 0xDBFF));
            if (r != B::Success) {
                break;
            }
            continue;
        }
        /* A high surrogate: with a low one after it, one character. */
        if (srcEnd - s == 1) {
            r = B::SourceExhausted;
            break;
        }
        int units = 1;
        const uint32_t w = Units::Get(s + 1);
        if (w >= 0xDC00 && w <= 0xDFFF) {
            v = ((v - 0xD800) << 10) + (w - 0xDC00) + 0x10000;
            units = 2;
        }
        if (!PutValue(v, d, destEnd)) {
            r = B::TargetExhausted;
            break;
        }
        s += units;
    }
    sRef = s;
    dRef = d;
    return r;
}

/* A block kernel: converts whole blocks from s and d (the target as bytes)
 * and leaves both after the last character it converted. */
typedef void (*ToUTF16Kernel)(const UTF8 *&, const UTF8 *, unsigned char *&, unsigned char *);
typedef void (*FromUTF16Kernel)(const unsigned char *&, const unsigned char *, UTF8 *&, UTF8 *);

/* The kernel and the character-wise method taking turns: after the kernel
 * one character, or up to 16 bytes of them where the kernel could take
 * none, and the kernel again. Less than kKernelMinBytes of source goes to
 * the character-wise method alone: below one AVX2 block the kernel's set-up
 * costs more than it saves. */
constexpr ptrdiff_t kKernelMinBytes = 32;

/* The character-wise method over a whole text, the same function at every
 * level: the scalar level's routine and, at the others, what takes a text
 * too short for the kernels. Out of line, so that a short text runs the
 * same code whatever the level (inlined into each level's routine, its
 * speed came to vary with where the copy fell). */
template <class Units>
__attribute__((noinline)) Result ToUTF16Text(const UTF8 *s, const UTF8 *srcEnd, const UTF8 *&srcAt,
                                             typename Units::Unit *d, typename Units::Unit *destEnd,
                                             typename Units::Unit *&destAt)
{
    const Result r = ToUTF16Chars<Units>(s, srcEnd, d, destEnd, srcEnd);
    srcAt = s;
    destAt = d;
    return r;
}

template <class Units>
__attribute__((noinline)) Result
FromUTF16Text(const typename Units::Unit *s, const typename Units::Unit *srcEnd,
              const typename Units::Unit *&srcAt, UTF8 *d, UTF8 *destEnd, UTF8 *&destAt)
{
    const Result r = FromUTF16Chars<Units>(s, srcEnd, d, destEnd, srcEnd);
    srcAt = s;
    destAt = d;
    return r;
}

template <class Units, ToUTF16Kernel kKernel>
Result ToUTF16With(const UTF8 *s, const UTF8 *srcEnd, const UTF8 *&srcAt, typename Units::Unit *d,
                   typename Units::Unit *destEnd, typename Units::Unit *&destAt)
{
    typedef typename Units::Unit Unit;
    if (srcEnd - s < kKernelMinBytes) {
        return ToUTF16Text<Units>(s, srcEnd, srcAt, d, destEnd, destAt);
    }
    Result r = B::Success;
    while (s < srcEnd) {
        if (srcEnd - s < kKernelMinBytes) {
            r = ToUTF16Chars<Units>(s, srcEnd, d, destEnd, srcEnd);
            break;
        }
        const UTF8 *const before = s;
        unsigned char *db = reinterpret_cast<unsigned char *>(d);
        kKernel(s, srcEnd, db, reinterpret_cast<unsigned char *>(destEnd));
        d = reinterpret_cast<Unit *>(db);
        if (s == srcEnd) {
            break;
        }
        const UTF8 *const stop = s != before ? s + 1 : srcEnd - s > 16 ? s + 16 : srcEnd;
        r = ToUTF16Chars<Units>(s, srcEnd, d, destEnd, stop);
        if (r != B::Success) {
            break;
        }
    }
    srcAt = s;
    destAt = d;
    return r;
}

template <class Units, FromUTF16Kernel kKernel, FromUTF16Kernel kShort = nullptr>
Result FromUTF16With(const typename Units::Unit *s, const typename Units::Unit *srcEnd,
                     const typename Units::Unit *&srcAt, UTF8 *d, UTF8 *destEnd, UTF8 *&destAt)
{
    typedef typename Units::Unit Unit;
    if (srcEnd - s < kKernelMinBytes / 2 &&
        (kShort == nullptr || s == srcEnd || Units::Get(s) < 0x800)) {
        return FromUTF16Text<Units>(s, srcEnd, srcAt, d, destEnd, destAt);
    }
    Result r = B::Success;
    while (s < srcEnd) {
        const bool few = srcEnd - s < kKernelMinBytes / 2;
        if (few && (kShort == nullptr || Units::Get(s) < 0x800)) {
            r = FromUTF16Chars<Units>(s, srcEnd, d, destEnd, srcEnd);
            break;
        }
        const Unit *const before = s;
        const unsigned char *sb = reinterpret_cast<const unsigned char *>(s);
        (few ? kShort : kKernel)(sb, reinterpret_cast<const unsigned char *>(srcEnd), d, destEnd);
        s = reinterpret_cast<const Unit *>(sb);
        if (s == srcEnd) {
            break;
        }
        const Unit *const stop = s != before ? s + 1 : srcEnd - s > 16 ? s + 16 : srcEnd;
        r = FromUTF16Chars<Units>(s, srcEnd, d, destEnd, stop);
        if (r != B::Success) {
            break;
        }
    }
    srcAt = s;
    destAt = d;
    return r;
}

/* The block kernels of each instruction set (none at the scalar level). */
namespace isa = rte_kernels;

template <bool kLowFirst>
constexpr ToUTF16Kernel ToKernel(isa::Scalar)
{
    return nullptr;
}
template <bool kLowFirst>
constexpr FromUTF16Kernel FromKernel(isa::Scalar)
{
    return nullptr;
}
/* The kernel of short UTF-16 texts of CJK characters, which have no room
 * for the block kernels' writer. */
template <bool kLowFirst>
constexpr FromUTF16Kernel FromShortKernel(isa::Scalar)
{
    return nullptr;
}
/* Latin-1 to UTF-8 in blocks. */
constexpr FromUTF16Kernel FromLatin1Kernel(isa::Scalar) { return nullptr; }

#if defined(__x86_64__)
/* SSE2 has no byte shuffle: ASCII runs only. */
template <bool kLowFirst>
constexpr ToUTF16Kernel ToKernel(isa::Sse2)
{
    return utf16_ascii128::ToUtf16Ascii<kLowFirst>;
}
template <bool kLowFirst>
constexpr FromUTF16Kernel FromKernel(isa::Sse2)
{
    return utf16_ascii128::FromUtf16Ascii<kLowFirst>;
}
/* The level that runs the whole 128-bit algorithm. */
using Full128 = isa::Ssse3;
#elif defined(RTE_SIMD_NEON)
using Full128 = isa::Neon;
#endif

#if defined(__x86_64__) || defined(RTE_SIMD_NEON)
template <bool kLowFirst>
constexpr ToUTF16Kernel ToKernel(Full128)
{
    return to_utf16_128x2::ToUtf16Blocks<kLowFirst>;
}
template <bool kLowFirst>
constexpr FromUTF16Kernel FromKernel(Full128)
{
    return from_utf16_128x2::FromUtf16Blocks<kLowFirst>;
}
template <bool kLowFirst>
constexpr FromUTF16Kernel FromShortKernel(Full128)
{
    return from_utf16_128::FromUtf16Cjk<kLowFirst>;
}
constexpr FromUTF16Kernel FromLatin1Kernel(Full128) { return from_utf16_128::FromLatin1Blocks; }
#endif

#if defined(__x86_64__)
template <bool kLowFirst>
constexpr ToUTF16Kernel ToKernel(isa::Avx2)
{
    return to_utf16_256::ToUtf16Blocks<kLowFirst>;
}
template <bool kLowFirst>
constexpr FromUTF16Kernel FromKernel(isa::Avx2)
{
    return from_utf16_256::FromUtf16Blocks<kLowFirst>;
}
constexpr FromUTF16Kernel FromLatin1Kernel(isa::Avx2) { return from_utf16_256::FromLatin1Blocks; }
#endif

/* UTF-8 to UTF-16 units of the given storage with the kernels of Isa. */
template <class Units, class Isa>
Result ToUTF16(const UTF8 *s, const UTF8 *srcEnd, const UTF8 *&srcAt, typename Units::Unit *d,
               typename Units::Unit *destEnd, typename Units::Unit *&destAt)
{
    /* Every level but the scalar one has block kernels. A test of the
     * kernel's address itself is no constant under the sanitizers. */
    if constexpr (!std::is_same<Isa, isa::Scalar>::value) {
        constexpr ToUTF16Kernel kKernel = ToKernel<Units::kLowFirst>(Isa{});
        return ToUTF16With<Units, kKernel>(s, srcEnd, srcAt, d, destEnd, destAt);
    } else {
        return ToUTF16Text<Units>(s, srcEnd, srcAt, d, destEnd, destAt);
    }
}

/* UTF-16 units of the given storage to UTF-8 with the kernels of Isa. */
template <class Units, class Isa>
Result FromUTF16(const typename Units::Unit *s, const typename Units::Unit *srcEnd,
                 const typename Units::Unit *&srcAt, UTF8 *d, UTF8 *destEnd, UTF8 *&destAt)
{
    if constexpr (!std::is_same<Isa, isa::Scalar>::value) { /* as in ToUTF16 */
        constexpr FromUTF16Kernel kKernel = FromKernel<Units::kLowFirst>(Isa{});
        return FromUTF16With<Units, kKernel, FromShortKernel<Units::kLowFirst>(Isa{})>(
            s, srcEnd, srcAt, d, destEnd, destAt);
    } else {
        return FromUTF16Text<Units>(s, srcEnd, srcAt, d, destEnd, destAt);
    }
}

/* Copies bytes below 0x80 from s to d, at most m; returns how many. */
inline size_t AsciiRunBytes(unsigned char *d, const unsigned char *s, size_t m)
{
    size_t i = 0;
    for (; i < m && s[i] < 0x80; ++i) {
        d[i] = s[i];
    }
    return i;
}

/* Copies bytes below 0x80 from s to d, at most m, 16 and then 8 at a time;
 * returns how many. The portable method of the run copy. */
inline size_t AsciiRunWords(unsigned char *d, const unsigned char *s, size_t m)
{
    size_t i = 0;
    for (; m - i >= 16; i += 16) {
        uint64_t a, b;
        std::memcpy(&a, s + i, 8);
        if ((a & 0x8080808080808080ULL) != 0) {
            return i + AsciiRunBytes(d + i, s + i, 8);
        }
        std::memcpy(d + i, &a, 8);
        std::memcpy(&b, s + i + 8, 8);
        if ((b & 0x8080808080808080ULL) != 0) {
            return i + 8 + AsciiRunBytes(d + i + 8, s + i + 8, 8);
        }
        std::memcpy(d + i + 8, &b, 8);
    }
    for (; m - i >= 8; i += 8) {
        uint64_t w;
        std::memcpy(&w, s + i, 8);
        if ((w & 0x8080808080808080ULL) != 0) {
            break;
        }
        std::memcpy(d + i, &w, 8);
    }
    return i + AsciiRunBytes(d + i, s + i, m - i);
}

/* The kernels' share of a run of bytes below 0x80 at s copied to d, at most
 * m (kernels/Ascii128.h, Ascii256.h); AsciiRun below
 * does the rest. */
inline size_t AsciiRunKernel(isa::Scalar, unsigned char *, const unsigned char *, size_t)
{
    return 0;
}
/* The kernels' share of an ASCII run between bytes and 32-bit values. */
inline size_t AsciiToUCS4Kernel(isa::Scalar, UCS4 *, const UTF8 *, size_t) { return 0; }
inline size_t UCS4ToAsciiKernel(isa::Scalar, UTF8 *, const UCS4 *, size_t) { return 0; }
/* UTF-8 Latin-1 text to 8-bit characters in blocks (see ConvertToASCII). */
constexpr bool HasLatin1Run(isa::Scalar) { return false; }
inline size_t Latin1RunKernel(isa::Scalar, unsigned char *, size_t, const UTF8 *, size_t,
                              size_t &written)
{
    written = 0;
    return 0;
}

#if defined(RTE_HAVE_SIMD128)
inline size_t AsciiToUCS4Kernel(isa::Base128, UCS4 *d, const UTF8 *s, size_t m)
{
    return ascii128::AsciiToUcs4(d, s, m);
}
inline size_t UCS4ToAsciiKernel(isa::Base128, UTF8 *d, const UCS4 *s, size_t m)
{
    return ascii128::Ucs4ToAscii(d, s, m);
}

/* Runs in text with many non-ASCII characters are short: the first block is
 * looked at inline, and only a run past it costs a call. Below one AVX2
 * block the 128-bit kernel runs. */
template <bool kWide>
inline size_t AsciiRun128(unsigned char *d, const unsigned char *s, size_t m)
{
    if (m >= 16) {
        const simd128::Marks high = simd128::HighMarks(simd128::Load(s));
        if (high != 0) {
            const size_t n = ascii128::FirstMarked(high);
            kernel_support::CopyFew(d, s, n);
            return n;
        }
    }
#if defined(__x86_64__)
    if (kWide && m >= 32) {
        return ascii256::AsciiRun(d, s, m);
    }
#endif
    return ascii128::AsciiRun(d, s, m);
}
inline size_t AsciiRunKernel(isa::Base128, unsigned char *d, const unsigned char *s, size_t m)
{
    return AsciiRun128<false>(d, s, m);
}
#endif
#if defined(__x86_64__)
inline size_t AsciiRunKernel(isa::Avx2, unsigned char *d, const unsigned char *s, size_t m)
{
    return AsciiRun128<true>(d, s, m);
}
#endif
/* The levels with byte lookups. */
#if defined(__x86_64__)
constexpr bool HasLatin1Run(isa::Ssse3) { return true; }
inline size_t Latin1RunKernel(isa::Ssse3, unsigned char *d, size_t room, const UTF8 *s, size_t left,
                              size_t &written)
{
    return latin1_128::Latin1Run(d, room, s, left, written);
}
#elif defined(RTE_SIMD_NEON)
constexpr bool HasLatin1Run(isa::Neon) { return true; }
inline size_t Latin1RunKernel(isa::Neon, unsigned char *d, size_t room, const UTF8 *s, size_t left,
                              size_t &written)
{
    return latin1_128::Latin1Run(d, room, s, left, written);
}
#endif

/* The run of bytes below 0x80 at s copied to d, at most m (at least the
 * first byte, which the caller found below 0x80): by the kernel, then by
 * the portable loop from where the kernel stopped. */
template <class Isa>
inline size_t AsciiRun(void *dest, const void *src, size_t m)
{
    unsigned char *const d = static_cast<unsigned char *>(dest);
    const unsigned char *const s = static_cast<const unsigned char *>(src);
    const size_t k = AsciiRunKernel(Isa{}, d, s, m);
    if (k != 0 && (k == m || s[k] >= 0x80)) {
        return k;
    }
    return k + AsciiRunWords(d + k, s + k, m - k);
}

/* ConvertFromUCS4, ConvertToUCS4, ConvertFromASCII and ConvertToASCII with
 * the kernels of Isa. */
template <class Isa>
Result FromUCS4(const UCS4 *const &srcBeg, const UCS4 *const &srcEnd, const UCS4 *&srcAt,
                UTF8 *const &destBeg, UTF8 *const &destEnd, UTF8 *&destAt)
{
    const UCS4 *s = srcBeg;
    const UCS4 *const end = srcEnd;
    UTF8 *d = destBeg;
    UTF8 *const dEnd = destEnd;
    Result r = B::Success;
    while (s < end) {
        if (*s < 0x80 && end - s >= 16 && dEnd - d >= 16) {
            const size_t left = static_cast<size_t>(end - s);
            const size_t room = static_cast<size_t>(dEnd - d);
            const size_t k = UCS4ToAsciiKernel(Isa{}, d, s, left < room ? left : room);
            s += k;
            d += k;
            if (s == end) {
                break;
            }
        }
        if (!PutValue(*s, d, dEnd)) {
            r = B::TargetExhausted;
            break;
        }
        ++s;
    }
    srcAt = s;
    destAt = d;
    return r;
}

template <class Isa>
Result ToUCS4(const UTF8 *const &srcBeg, const UTF8 *const &srcEnd, const UTF8 *&srcAt,
              UCS4 *const &destBeg, UCS4 *const &destEnd, UCS4 *&destAt)
{
    const UTF8 *s = srcBeg;
    const UTF8 *const end = srcEnd;
    UCS4 *d = destBeg;
    UCS4 *const dEnd = destEnd;
    Result r = B::Success;
    while (s < end) {
        if (*s < 0x80 && end - s >= 16 && dEnd - d >= 16) {
            const size_t left = static_cast<size_t>(end - s);
            const size_t room = static_cast<size_t>(dEnd - d);
            const size_t k = AsciiToUCS4Kernel(Isa{}, d, s, left < room ? left : room);
            s += k;
            d += k;
            if (s == end) {
                break;
            }
        }
        const unsigned int n = B::ElementSize[*s];
        if (n == 0) {
            r = B::SourceCorrupted;
            break;
        }
        if (static_cast<size_t>(end - s) < n) {
            r = B::SourceExhausted;
            break;
        }
        if (d == dEnd) {
            r = B::TargetExhausted;
            break;
        }
        const uint32_t v = ReadSequence(s, n);
        *d++ = v > 0x7FFFFFFF ? kReplacementChar : v;
        s += n;
    }
    srcAt = s;
    destAt = d;
    return r;
}

template <class Isa>
Result FromASCII(const ASCII *const &srcBeg, const ASCII *const &srcEnd, const ASCII *&srcAt,
                 UTF8 *const &destBeg, UTF8 *const &destEnd, UTF8 *&destAt)
{
    const ASCII *s = srcBeg;
    const ASCII *const end = srcEnd;
    UTF8 *d = destBeg;
    UTF8 *const dEnd = destEnd;
    Result r = B::Success;
    /* From the first byte at or above 0x80 on, blocks of Latin-1 text by the
     * kernel while the target has room for its writer. */
    constexpr FromUTF16Kernel kLatin1Blocks = FromLatin1Kernel(Isa{});
    while (s < end) {
        const unsigned int b = static_cast<unsigned char>(*s);
        if (b < 0x80) {
            if (d == dEnd) {
                r = B::TargetExhausted;
                break;
            }
            const size_t left = static_cast<size_t>(end - s);
            const size_t room = static_cast<size_t>(dEnd - d);
            const size_t k = AsciiRun<Isa>(d, s, left < room ? left : room);
            s += k;
            d += k;
            continue;
        }
        if (dEnd - d < 2) {
            r = B::TargetExhausted;
            break;
        }
        if (kLatin1Blocks != nullptr && end - s >= 8 && dEnd - d >= 32) {
            const unsigned char *sb = reinterpret_cast<const unsigned char *>(s);
            kLatin1Blocks(sb, reinterpret_cast<const unsigned char *>(end), d, dEnd);
            s = reinterpret_cast<const ASCII *>(sb);
            continue;
        }
        d[0] = static_cast<UTF8>(0xC0 | (b >> 6));
        d[1] = static_cast<UTF8>(0x80 | (b & 0x3F));
        d += 2;
        ++s;
    }
    srcAt = s;
    destAt = d;
    return r;
}

template <class Isa>
Result ToASCII(const UTF8 *const &srcBeg, const UTF8 *const &srcEnd, const UTF8 *&srcAt,
               ASCII *const &destBeg, ASCII *const &destEnd, ASCII *&destAt, ASCII replacement,
               uint32_t &replacedCount)
{
    const UTF8 *s = srcBeg;
    const UTF8 *const end = srcEnd;
    ASCII *d = destBeg;
    ASCII *const dEnd = destEnd;
    Result r = B::Success;
    replacedCount = 0;
    /* Blocks of Latin-1 text by the kernel, from a lead byte C1 to C3 on
     * (ASCII runs have their own kernel, other text stays byte-wise); where
     * it stopped at once, it is tried again a block further on. */
    const UTF8 *retryAt = s;
    while (s < end) {
        if (d == dEnd) {
            r = B::TargetExhausted;
            break;
        }
        const unsigned int lead = *s;
        if (lead < 0x80) {
            const size_t left = static_cast<size_t>(end - s);
            const size_t room = static_cast<size_t>(dEnd - d);
            const size_t k = AsciiRun<Isa>(d, s, left < room ? left : room);
            s += k;
            d += k;
            continue;
        }
        const unsigned int n = B::ElementSize[lead];
        if (n == 0 || static_cast<size_t>(end - s) < n) {
            r = B::SourceCorrupted;
            break;
        }
        if (lead > 0xC3) {
            if (replacement == 0) {
                r = B::SourceCorrupted;
                break;
            }
            *d++ = replacement;
            ++replacedCount;
            s += n;
            continue;
        }
        if (lead == 0xC0) {
            r = B::SourceCorrupted;
            break;
        }
        if (HasLatin1Run(Isa{}) && s >= retryAt && end - s >= 16) {
            size_t written = 0;
            const size_t k = Latin1RunKernel(Isa{}, reinterpret_cast<unsigned char *>(d),
                                             static_cast<size_t>(dEnd - d), s,
                                             static_cast<size_t>(end - s), written);
            retryAt = k == 0 ? s + 16 : s + k + 1;
            s += k;
            d += written;
            if (k != 0) {
                continue;
            }
        }
        const unsigned int c = s[1];
        if ((c & 0xC0) != 0x80) {
            ++s;
            r = B::SourceCorrupted;
            break;
        }
        *d++ = static_cast<ASCII>(((lead & 0x03) << 6) | (c & 0x3F));
        s += 2;
    }
    srcAt = s;
    destAt = d;
    return r;
}

/* The routines of one instruction set; kernels/Dispatch.h picks the set. */
struct RoutineKernels {
    struct Table {
        Result (*fromUTF16)(const UTF16 *, const UTF16 *, const UTF16 *&, UTF8 *, UTF8 *, UTF8 *&);
        Result (*fromHighFirst)(const tsp81_UCS2Char *, const tsp81_UCS2Char *,
                                const tsp81_UCS2Char *&, UTF8 *, UTF8 *, UTF8 *&);
        Result (*fromLowFirst)(const tsp81_UCS2Char *, const tsp81_UCS2Char *,
                               const tsp81_UCS2Char *&, UTF8 *, UTF8 *, UTF8 *&);
        Result (*toUTF16)(const UTF8 *, const UTF8 *, const UTF8 *&, UTF16 *, UTF16 *, UTF16 *&);
        Result (*toHighFirst)(const UTF8 *, const UTF8 *, const UTF8 *&, tsp81_UCS2Char *,
                              tsp81_UCS2Char *, tsp81_UCS2Char *&);
        Result (*toLowFirst)(const UTF8 *, const UTF8 *, const UTF8 *&, tsp81_UCS2Char *,
                             tsp81_UCS2Char *, tsp81_UCS2Char *&);
        decltype(&FromUCS4<isa::Scalar>) fromUCS4;
        decltype(&ToUCS4<isa::Scalar>) toUCS4;
        decltype(&FromASCII<isa::Scalar>) fromASCII;
        decltype(&ToASCII<isa::Scalar>) toASCII;
    };
    template <class Isa>
    static constexpr Table For(Isa)
    {
        return {FromUTF16<NativeUnits, Isa>,
                FromUTF16<HighFirstUnits, Isa>,
                FromUTF16<LowFirstUnits, Isa>,
                ToUTF16<NativeUnits, Isa>,
                ToUTF16<HighFirstUnits, Isa>,
                ToUTF16<LowFirstUnits, Isa>,
                FromUCS4<Isa>,
                ToUCS4<Isa>,
                FromASCII<Isa>,
                ToASCII<Isa>};
    }
};

inline const RoutineKernels::Table &Routines() { return rte_kernels::Active<RoutineKernels>(); }

}  // namespace

KORVA_UTF8Basis::ConversionResult
KORVA_UTF8Basis::ConvertFromUTF16(const UTF16 *const &srcBeg, const UTF16 *const &srcEnd,
                                  const UTF16 *&srcAt, UTF8 *const &destBeg, UTF8 *const &destEnd,
                                  UTF8 *&destAt)
{
    return Routines().fromUTF16(srcBeg, srcEnd, srcAt, destBeg, destEnd, destAt);
}

KORVA_UTF8Basis::ConversionResult
KORVA_UTF8Basis::KernelConvertFromUTF16(const tsp81_UCS2Char *srcBeg, const tsp81_UCS2Char *srcEnd,
                                        const tsp81_UCS2Char *&srcAt, int swapped,
                                        UTF8 *const &destBeg, UTF8 *const &destEnd, UTF8 *&destAt)
{
    const RoutineKernels::Table &k = Routines();
    return (swapped ? k.fromLowFirst : k.fromHighFirst)(srcBeg, srcEnd, srcAt, destBeg, destEnd,
                                                        destAt);
}

KORVA_UTF8Basis::ConversionResult
KORVA_UTF8Basis::ConvertToUTF16(const UTF8 *const &srcBeg, const UTF8 *const &srcEnd,
                                const UTF8 *&srcAt, UTF16 *const &destBeg, UTF16 *const &destEnd,
                                UTF16 *&destAt)
{
    return Routines().toUTF16(srcBeg, srcEnd, srcAt, destBeg, destEnd, destAt);
}

KORVA_UTF8Basis::ConversionResult
KORVA_UTF8Basis::KernelConvertToUTF16(const UTF8 *const &srcBeg, const UTF8 *const &srcEnd,
                                      const UTF8 *&srcAt, tsp81_UCS2Char *destBeg,
                                      tsp81_UCS2Char *destEnd, tsp81_UCS2Char *&destAt, int swapped)
{
    const RoutineKernels::Table &k = Routines();
    return (swapped ? k.toLowFirst : k.toHighFirst)(srcBeg, srcEnd, srcAt, destBeg, destEnd,
                                                    destAt);
}

KORVA_UTF8Basis::ConversionResult
KORVA_UTF8Basis::ConvertFromUCS4(const UCS4 *const &srcBeg, const UCS4 *const &srcEnd,
                                 const UCS4 *&srcAt, UTF8 *const &destBeg, UTF8 *const &destEnd,
                                 UTF8 *&destAt)
{
    return Routines().fromUCS4(srcBeg, srcEnd, srcAt, destBeg, destEnd, destAt);
}

KORVA_UTF8Basis::ConversionResult
KORVA_UTF8Basis::ConvertToUCS4(const UTF8 *const &srcBeg, const UTF8 *const &srcEnd,
                               const UTF8 *&srcAt, UCS4 *const &destBeg, UCS4 *const &destEnd,
                               UCS4 *&destAt)
{
    return Routines().toUCS4(srcBeg, srcEnd, srcAt, destBeg, destEnd, destAt);
}

KORVA_UTF8Basis::ConversionResult
KORVA_UTF8Basis::ConvertFromASCII(const ASCII *const &srcBeg, const ASCII *const &srcEnd,
                                  const ASCII *&srcAt, UTF8 *const &destBeg, UTF8 *const &destEnd,
                                  UTF8 *&destAt)
{
    return Routines().fromASCII(srcBeg, srcEnd, srcAt, destBeg, destEnd, destAt);
}

KORVA_UTF8Basis::ConversionResult
KORVA_UTF8Basis::ConvertToASCII(const UTF8 *const &srcBeg, const UTF8 *const &srcEnd,
                                const UTF8 *&srcAt, ASCII *const &destBeg, ASCII *const &destEnd,
                                ASCII *&destAt, ASCII replacement, uint32_t &replacedCount)
{
    return Routines().toASCII(srcBeg, srcEnd, srcAt, destBeg, destEnd, destAt, replacement,
                              replacedCount);
}

KORVA_UTF8Basis::ConversionResult KORVA_UTF8Basis::Bytelen(const UTF8 *const &srcBeg,
                                                           const UTF8 *const &srcEnd,
                                                           const UTF8 *&srcAt, uint32_t charLimit,
                                                           uint32_t &charCount, uint32_t &byteCount)
{
    const UTF8 *s = srcBeg;
    const UTF8 *const end = srcEnd;
    uint32_t chars = 0;
    uint32_t bytes = 0;
    ConversionResult r = Success;
    while (s < end && chars < charLimit && *s != 0) {
        const unsigned int n = ElementSize[*s];
        if (n == 0) {
            r = SourceCorrupted;
            break;
        }
        if (static_cast<size_t>(end - s) < n) {
            r = SourceExhausted;
            break;
        }
        ++chars;
        bytes += n;
        s += n;
    }
    charCount = chars;
    byteCount = bytes;
    srcAt = s;
    return r;
}
