/*
 * KORVA_UTF8Basis -- table-driven conversion between UTF-8 and UTF-16, UCS-4
 * and 8-bit text. The lead byte gives the sequence length, the bytes are
 * summed six bits at a time and a per-length offset removes the markers.
 * Five- and six-byte sequences are read and written like the shorter ones.
 *
 * Runs of ASCII are taken several bytes at a time (16 or 32 with SSE2, else
 * 8); on x86 processors with SSSE3 (checked at run time) so are runs of one-
 * and two-byte characters and of three-byte UTF-16 units. Every such block
 * ends before any byte or unit that the character-wise loop would treat
 * differently and writes only the bytes of its own characters, so results,
 * positions and the target bytes beyond the output are exactly as the
 * character-wise loop leaves them.
 */
#include "KORVA_UTF8Basis.hpp"

#include <cstring>

#include "RTE_ModuleIdent.h"
#include "RTE_SimdLevel.h"

#if defined(__x86_64__)
#include "KORVA_UTF8Basis_narrow_avx2.h"
#include "KORVA_UTF8Basis_narrow_sse2.h"
#include "KORVA_UTF8Basis_narrow_ssse3.h"
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include "KORVA_UTF8Basis_narrow_neon.h"
#define KORVA_UTF8_NARROW_NEON 1
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#include <tmmintrin.h>
#define KORVA_UTF8_LATIN_BLOCKS 1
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
    switch (n) {
        case 6: v += *s++; v <<= 6; [[fallthrough]];
        case 5: v += *s++; v <<= 6; [[fallthrough]];
        case 4: v += *s++; v <<= 6; [[fallthrough]];
        case 3: v += *s++; v <<= 6; [[fallthrough]];
        case 2: v += *s++; v <<= 6; [[fallthrough]];
        default: v += *s;
    }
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
    switch (n) {
        case 6: *--p = static_cast<UTF8>(0x80 | (v & 0x3F)); v >>= 6; [[fallthrough]];
        case 5: *--p = static_cast<UTF8>(0x80 | (v & 0x3F)); v >>= 6; [[fallthrough]];
        case 4: *--p = static_cast<UTF8>(0x80 | (v & 0x3F)); v >>= 6; [[fallthrough]];
        case 3: *--p = static_cast<UTF8>(0x80 | (v & 0x3F)); v >>= 6; [[fallthrough]];
        case 2: *--p = static_cast<UTF8>(0x80 | (v & 0x3F)); v >>= 6; [[fallthrough]];
        default: *--p = static_cast<UTF8>(v | B::LeadingByteMark[n]);
    }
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

/* Block helpers: each advances s and d over whole ASCII characters while
 * both sides have room for a block, and over the ASCII prefix of the block
 * where the run ends. They never pass a byte or unit at or above 0x80. */

#if defined(__SSE2__)

inline unsigned int CountTrailingZeros(unsigned int m) { return static_cast<unsigned int>(__builtin_ctz(m)); }

/* Copies n bytes (at most 32) with two overlapping moves of one size, so
 * that a run of any length costs no loop. */
inline void CopyShort(void *dest, const void *src, size_t n)
{
    unsigned char *d = static_cast<unsigned char *>(dest);
    const unsigned char *s = static_cast<const unsigned char *>(src);
    if (n >= 16) {
        std::memcpy(d, s, 16);
        std::memcpy(d + n - 16, s + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(d, s, 8);
        std::memcpy(d + n - 8, s + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(d, s, 4);
        std::memcpy(d + n - 4, s + n - 4, 4);
    } else if (n >= 2) {
        std::memcpy(d, s, 2);
        std::memcpy(d + n - 2, s + n - 2, 2);
    } else if (n == 1) {
        *d = *s;
    }
}

/* ASCII bytes to units. */
template <class Units>
inline void WidenAscii(const UTF8 *&s, const UTF8 *srcEnd, typename Units::Unit *&d,
                       typename Units::Unit *destEnd)
{
    const __m128i zero = _mm_setzero_si128();
    /* Two blocks at a time while both are ASCII. */
    while (srcEnd - s >= 32 && destEnd - d >= 32) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 16));
        if (_mm_movemask_epi8(_mm_or_si128(v, w)) != 0) {
            break;
        }
        __m128i *const out = reinterpret_cast<__m128i *>(d);
        if (Units::kLowFirst) {
            _mm_storeu_si128(out, _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(v, zero));
            _mm_storeu_si128(out + 2, _mm_unpacklo_epi8(w, zero));
            _mm_storeu_si128(out + 3, _mm_unpackhi_epi8(w, zero));
        } else {
            _mm_storeu_si128(out, _mm_unpacklo_epi8(zero, v));
            _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(zero, v));
            _mm_storeu_si128(out + 2, _mm_unpacklo_epi8(zero, w));
            _mm_storeu_si128(out + 3, _mm_unpackhi_epi8(zero, w));
        }
        s += 32;
        d += 32;
    }
    while (srcEnd - s >= 16 && destEnd - d >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        const unsigned int m = static_cast<unsigned int>(_mm_movemask_epi8(v));
        __m128i lo, hi;
        if (Units::kLowFirst) {
            lo = _mm_unpacklo_epi8(v, zero);
            hi = _mm_unpackhi_epi8(v, zero);
        } else {
            lo = _mm_unpacklo_epi8(zero, v);
            hi = _mm_unpackhi_epi8(zero, v);
        }
        if (m != 0) {
            /* Only the units of the ASCII prefix are written. */
            const unsigned int k = CountTrailingZeros(m);
            __m128i units[2];
            _mm_storeu_si128(&units[0], lo);
            _mm_storeu_si128(&units[1], hi);
            CopyShort(d, units, 2 * k);
            s += k;
            d += k;
            return;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 8), hi);
        s += 16;
        d += 16;
    }
}

/* Units below 0x80 to bytes. */
template <class Units>
inline void NarrowAscii(const typename Units::Unit *&s, const typename Units::Unit *srcEnd,
                        UTF8 *&d, const UTF8 *destEnd)
{
    /* Lanes are read in the machine's (little-endian) order: a unit stored
     * high byte first has its high byte in the low half of the lane. */
    const __m128i mask = _mm_set1_epi16(Units::kLowFirst ? static_cast<short>(0xFF80)
                                                         : static_cast<short>(0x80FF));
    const __m128i zero = _mm_setzero_si128();
    while (srcEnd - s >= 16 && destEnd - d >= 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 8));
        const unsigned int ok =
            static_cast<unsigned int>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(a, mask), zero))) |
            static_cast<unsigned int>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(b, mask), zero)))
                << 16;
        if (!Units::kLowFirst) {
            a = _mm_srli_epi16(a, 8);
            b = _mm_srli_epi16(b, 8);
        }
        const __m128i packed = _mm_packus_epi16(a, b);
        if (ok != 0xFFFFFFFFu) {
            /* Only the bytes of the ASCII prefix are written. */
            const unsigned int k = CountTrailingZeros(~ok) / 2;
            __m128i bytes;
            _mm_storeu_si128(&bytes, packed);
            CopyShort(d, &bytes, k);
            s += k;
            d += k;
            return;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d), packed);
        s += 16;
        d += 16;
    }
}

#else

/* Eight bytes at p, all below 0x80. */
inline bool EightAscii(const void *p)
{
    uint64_t w;
    std::memcpy(&w, p, 8);
    return (w & 0x8080808080808080ULL) == 0;
}

template <class Units>
inline void WidenAscii(const UTF8 *&s, const UTF8 *srcEnd, typename Units::Unit *&d,
                       typename Units::Unit *destEnd)
{
    while (srcEnd - s >= 8 && destEnd - d >= 8 && EightAscii(s)) {
        for (int i = 0; i < 8; ++i) {
            Units::Put(d + i, s[i]);
        }
        s += 8;
        d += 8;
    }
}

template <class Units>
inline void NarrowAscii(const typename Units::Unit *&, const typename Units::Unit *, UTF8 *&,
                        const UTF8 *)
{
}


#endif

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

#if defined(KORVA_UTF8_LATIN_BLOCKS)

/* Text of Latin letters: runs of one- and two-byte characters, eight bytes
 * at a time with SSSE3 (checked at run time). A window is taken only when
 * it holds nothing but ASCII and well-formed two-byte sequences (lead C0 to
 * DF, then 80 to BF); for those the lenient sum and the bit fields give the
 * same value, and every character is one unit. */

/* For each mask of kept 16-bit lanes, the shuffle that moves them to the
 * front in order. */
struct LaneShuffles {
    unsigned char table[256][16];
    unsigned char count[256];
};

constexpr LaneShuffles MakeLaneShuffles()
{
    LaneShuffles t{};
    for (int m = 0; m < 256; ++m) {
        int k = 0;
        for (int lane = 0; lane < 8; ++lane) {
            if ((m >> lane) & 1) {
                t.table[m][2 * k] = static_cast<unsigned char>(2 * lane);
                t.table[m][2 * k + 1] = static_cast<unsigned char>(2 * lane + 1);
                ++k;
            }
        }
        for (int j = 2 * k; j < 16; ++j) {
            t.table[m][j] = 0x80;
        }
        t.count[m] = static_cast<unsigned char>(k);
    }
    return t;
}

constexpr LaneShuffles kLaneShuffles = MakeLaneShuffles();

template <class Units>
__attribute__((target("ssse3"))) void LatinBlocks(const UTF8 *&s, const UTF8 *srcEnd,
                                                  typename Units::Unit *&d,
                                                  typename Units::Unit *destEnd)
{
    const __m128i minus65 = _mm_set1_epi8(-65);
    const __m128i minus64 = _mm_set1_epi8(-64);
    const __m128i minus33 = _mm_set1_epi8(-33);
    const __m128i minus32 = _mm_set1_epi8(-32);
    const __m128i low5 = _mm_set1_epi16(0x1F);
    const __m128i low6 = _mm_set1_epi16(0x3F);
    const __m128i leadBits = _mm_set1_epi16(0xC0);
    while (srcEnd - s >= 16 && destEnd - d >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        /* As signed bytes: 80..BF are -128..-65, C0..DF -64..-33, E0..FF -32..-1. */
        const unsigned int cont = static_cast<unsigned int>(_mm_movemask_epi8(_mm_cmplt_epi8(v, minus64)));
        const unsigned int lead = static_cast<unsigned int>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, minus65), _mm_cmplt_epi8(v, minus32))));
        const unsigned int longer = static_cast<unsigned int>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, minus33), _mm_cmplt_epi8(v, _mm_setzero_si128()))));
        /* Bytes 0..7 are the window, byte 8 completes a sequence led by byte 7. */
        if ((longer & 0xFF) != 0 || (cont & 0x1FF) != ((lead << 1) & 0x1FF)) {
            return;
        }
        const bool cut = (lead & 0x80) != 0;
        /* Lane i holds byte i (low) and byte i + 1 (high). */
        const __m128i pairs = _mm_unpacklo_epi8(v, _mm_srli_si128(v, 1));
        const __m128i first = _mm_and_si128(pairs, _mm_set1_epi16(0xFF));
        const __m128i second = _mm_srli_epi16(pairs, 8);
        const __m128i two = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(first, low5), 6),
                                         _mm_and_si128(second, low6));
        const __m128i isLead = _mm_cmpeq_epi16(_mm_and_si128(first, leadBits), leadBits);
        __m128i units = _mm_or_si128(_mm_and_si128(isLead, two), _mm_andnot_si128(isLead, first));
        const unsigned int keep = ~cont & (cut ? 0x7F : 0xFF);
        units = _mm_shuffle_epi8(units, _mm_loadu_si128(reinterpret_cast<const __m128i *>(
                                            kLaneShuffles.table[keep])));
        if (!Units::kLowFirst) {
            units = _mm_or_si128(_mm_slli_epi16(units, 8), _mm_srli_epi16(units, 8));
        }
        /* Only the units of this window are written. */
        const unsigned int k = kLaneShuffles.count[keep];
        __m128i out;
        _mm_storeu_si128(&out, units);
        CopyShort(d, &out, 2 * k);
        d += k;
        s += cut ? 7 : 8;
    }
}

template <class Units>
inline void LatinRun(const UTF8 *&s, const UTF8 *srcEnd, typename Units::Unit *&d,
                     typename Units::Unit *destEnd)
{
    if (__builtin_cpu_supports("ssse3")) {
        LatinBlocks<Units>(s, srcEnd, d, destEnd);
    }
}

/* For each mask of kept bytes of eight, the shuffle that moves them to the
 * front in order. */
struct ByteShuffles {
    unsigned char table[256][16];
    unsigned char count[256];
};

constexpr ByteShuffles MakeByteShuffles()
{
    ByteShuffles t{};
    for (int m = 0; m < 256; ++m) {
        int k = 0;
        for (int i = 0; i < 8; ++i) {
            if ((m >> i) & 1) {
                t.table[m][k++] = static_cast<unsigned char>(i);
            }
        }
        for (int j = k; j < 16; ++j) {
            t.table[m][j] = 0x80;
        }
        t.count[m] = static_cast<unsigned char>(k);
    }
    return t;
}

constexpr ByteShuffles kByteShuffles = MakeByteShuffles();

/* Units below 0x800 to UTF-8, eight at a time with SSSE3: each unit becomes
 * its lead and trailing byte, and the trailing byte of an ASCII unit is
 * squeezed out. Stops before a block that holds a unit of 0x800 or above. */
template <class Units>
__attribute__((target("ssse3"))) void LatinUnitBlocks(const typename Units::Unit *&s,
                                                      const typename Units::Unit *srcEnd,
                                                      UTF8 *&d, UTF8 *destEnd)
{
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i below80 = _mm_set1_epi16(0x80);
    const __m128i leadMark = _mm_set1_epi16(0xC0);
    const __m128i trailMark = _mm_set1_epi16(0x80);
    const __m128i low6 = _mm_set1_epi16(0x3F);
    while (srcEnd - s >= 8 && destEnd - d >= 16) {
        __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        if (!Units::kLowFirst) {
            u = _mm_or_si128(_mm_slli_epi16(u, 8), _mm_srli_epi16(u, 8));
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(u, high), _mm_setzero_si128())) !=
            0xFFFF) {
            return;
        }
        const __m128i ascii = _mm_cmplt_epi16(u, below80);
        const __m128i lead = _mm_or_si128(_mm_and_si128(ascii, u),
                                          _mm_andnot_si128(ascii, _mm_or_si128(_mm_srli_epi16(u, 6), leadMark)));
        const __m128i trail = _mm_or_si128(_mm_and_si128(u, low6), trailMark);
        /* Lane i: byte 2i the lead, byte 2i + 1 the trailing byte. */
        const __m128i bytes = _mm_or_si128(lead, _mm_slli_epi16(trail, 8));
        const unsigned int keep =
            0xFFFFu & ~(static_cast<unsigned int>(_mm_movemask_epi8(ascii)) & 0xAAAAu);
        const unsigned int keepLo = keep & 0xFF;
        const unsigned int keepHi = keep >> 8;
        const __m128i lo = _mm_shuffle_epi8(
            bytes, _mm_loadu_si128(reinterpret_cast<const __m128i *>(kByteShuffles.table[keepLo])));
        const __m128i hi = _mm_shuffle_epi8(
            _mm_srli_si128(bytes, 8),
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(kByteShuffles.table[keepHi])));
        /* Only the bytes of these eight units are written. */
        __m128i out[2];
        _mm_storeu_si128(&out[0], lo);
        _mm_storeu_si128(&out[1], hi);
        const unsigned int kLo = kByteShuffles.count[keepLo];
        const unsigned int kHi = kByteShuffles.count[keepHi];
        CopyShort(d, &out[0], kLo);
        CopyShort(d + kLo, &out[1], kHi);
        d += kLo + kHi;
        s += 8;
    }
}

/* Units of three UTF-8 bytes (0x800 and above, not a high surrogate), eight
 * at a time with SSSE3: each unit's three bytes are formed in a 32-bit lane
 * and the fourth byte of every lane is squeezed out. Stops before a block
 * that holds any other unit. */
template <class Units>
__attribute__((target("ssse3"))) void CjkUnitBlocks(const typename Units::Unit *&s,
                                                    const typename Units::Unit *srcEnd,
                                                    UTF8 *&d, UTF8 *destEnd)
{
    /* Unsigned 16-bit comparisons as signed ones on values with the top bit
     * flipped. */
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i below800 = _mm_set1_epi16(static_cast<short>(0x0800 ^ 0x8000));
    const __m128i highSurrogate = _mm_set1_epi16(static_cast<short>(0xD800));
    const __m128i surrogateSpan = _mm_set1_epi16(static_cast<short>(0x0400 ^ 0x8000));
    const __m128i low6 = _mm_set1_epi32(0x3F);
    const __m128i marks = _mm_set1_epi32(0x8080E0);
    const __m128i squeeze = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    while (srcEnd - s >= 8 && destEnd - d >= 24) {
        __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        if (!Units::kLowFirst) {
            u = _mm_or_si128(_mm_slli_epi16(u, 8), _mm_srli_epi16(u, 8));
        }
        const __m128i small = _mm_cmplt_epi16(_mm_xor_si128(u, flip), below800);
        const __m128i high =
            _mm_cmplt_epi16(_mm_xor_si128(_mm_sub_epi16(u, highSurrogate), flip), surrogateSpan);
        if (_mm_movemask_epi8(_mm_or_si128(small, high)) != 0) {
            return;
        }
        __m128i out[2];
        for (int half = 0; half < 2; ++half) {
            const __m128i x = half == 0 ? _mm_unpacklo_epi16(u, _mm_setzero_si128())
                                        : _mm_unpackhi_epi16(u, _mm_setzero_si128());
            /* Byte 0: the top four bits, byte 1: the middle six, byte 2: the low six. */
            const __m128i b0 = _mm_srli_epi32(x, 12);
            const __m128i b1 = _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(x, 6), low6), 8);
            const __m128i b2 = _mm_slli_epi32(_mm_and_si128(x, low6), 16);
            const __m128i word = _mm_or_si128(_mm_or_si128(b0, b1), _mm_or_si128(b2, marks));
            _mm_storeu_si128(&out[half], _mm_shuffle_epi8(word, squeeze));
        }
        /* Exactly the 24 bytes of these eight units are written. */
        CopyShort(d, &out[0], 12);
        CopyShort(d + 12, &out[1], 12);
        d += 24;
        s += 8;
    }
}

/* Runs of three-byte units through the block path when the processor has
 * SSSE3. */
template <class Units>
inline void CjkUnitRun(const typename Units::Unit *&s, const typename Units::Unit *srcEnd,
                       UTF8 *&d, UTF8 *destEnd)
{
    if (__builtin_cpu_supports("ssse3")) {
        CjkUnitBlocks<Units>(s, srcEnd, d, destEnd);
    }
}

/* Runs of units below 0x800 through the block path when the processor has
 * SSSE3; returns false when it has not. */
template <class Units>
inline bool LatinUnitRun(const typename Units::Unit *&s, const typename Units::Unit *srcEnd,
                         UTF8 *&d, UTF8 *destEnd)
{
    if (!__builtin_cpu_supports("ssse3")) {
        return false;
    }
    LatinUnitBlocks<Units>(s, srcEnd, d, destEnd);
    return true;
}

#else

template <class Units>
inline void LatinRun(const UTF8 *&, const UTF8 *, typename Units::Unit *&, typename Units::Unit *)
{
}

template <class Units>
inline bool LatinUnitRun(const typename Units::Unit *&, const typename Units::Unit *, UTF8 *&,
                         UTF8 *)
{
    return false;
}

template <class Units>
inline void CjkUnitRun(const typename Units::Unit *&, const typename Units::Unit *, UTF8 *&,
                       UTF8 *)
{
}

#endif

/* UTF-8 to UTF-16 units of the given storage. Two-, three- and four-byte
 * sequences have their own branches: the sum written out for a fixed length is the
 * same as the loop over the bytes. */
template <class Units>
Result ToUTF16(const UTF8 *s, const UTF8 *srcEnd, const UTF8 *&srcAt, typename Units::Unit *d,
               typename Units::Unit *destEnd, typename Units::Unit *&destAt)
{
    Result r = B::Success;
    while (s < srcEnd) {
        const uint32_t b = *s;
        if (b < 0x80) {
            if (d == destEnd) {
                r = B::TargetExhausted;
                break;
            }
            Units::Put(d++, b);
            ++s;
            WidenAscii<Units>(s, srcEnd, d, destEnd);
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
        if (n == 2) {
            LatinRun<Units>(s, srcEnd, d, destEnd);
        }
    }
    srcAt = s;
    destAt = d;
    return r;
}

/* UTF-16 units of the given storage to UTF-8. */
template <class Units>
Result FromUTF16(const typename Units::Unit *s, const typename Units::Unit *srcEnd,
                 const typename Units::Unit *&srcAt, UTF8 *d, UTF8 *destEnd, UTF8 *&destAt)
{
    Result r = B::Success;
    while (s < srcEnd) {
        uint32_t v = Units::Get(s);
        if (v < 0x80) {
            if (d == destEnd) {
                r = B::TargetExhausted;
                break;
            }
            *d++ = static_cast<UTF8>(v);
            ++s;
            NarrowAscii<Units>(s, srcEnd, d, destEnd);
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
            if (LatinUnitRun<Units>(s, srcEnd, d, destEnd)) {
                continue;
            }
            /* A burst of up to 16 units below 0x800 without a branch on
             * their length: the second byte goes to a scratch byte when
             * there is none, so nothing is written beyond the output. */
            const typename Units::Unit *const burstEnd = srcEnd - s > 16 ? s + 16 : srcEnd;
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
            const typename Units::Unit *const before = s;
            CjkUnitRun<Units>(s, srcEnd, d, destEnd);
            if (s != before) {
                continue;
            }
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
            } while (s < srcEnd && (v = Units::Get(s)) >= 0x800 && (v < 0xD800 || v > 0xDBFF));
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
    srcAt = s;
    destAt = d;
    return r;
}

}  // namespace

namespace {

/* The kernels' level: RTE_Simd::Active(), its first-call choice kept out of
 * line so that the routines calling it stay small. */
__attribute__((noinline, cold)) int ChooseLevel() { return RTE_Simd::Active(); }

inline int Level()
{
    const int level = RTE_Simd::g_level.load(std::memory_order_relaxed);
    return __builtin_expect(level >= 0, 1) ? level : ChooseLevel();
}

/* Copies bytes below 0x80 from s to d, at most m, 8 at a time; returns how
 * many. The portable method of the run copy. */
inline size_t AsciiRunWords(unsigned char *d, const unsigned char *s, size_t m)
{
    size_t i = 0;
    for (; m - i >= 8; i += 8) {
        uint64_t w;
        std::memcpy(&w, s + i, 8);
        if ((w & 0x8080808080808080ULL) != 0) {
            break;
        }
        std::memcpy(d + i, &w, 8);
    }
    for (; i < m && s[i] < 0x80; ++i) {
        d[i] = s[i];
    }
    return i;
}

/* The run of bytes below 0x80 at s copied to d, at most m (at least the
 * first byte, which the caller found below 0x80): by the level's kernel
 * (KORVA_UTF8Basis_narrow_<isa>.h), then by the portable loop from where the
 * kernel stopped. Below one AVX2 block the SSE2 kernel runs inline. */
inline size_t AsciiRun(void *dest, const void *src, size_t m)
{
    unsigned char *const d = static_cast<unsigned char *>(dest);
    const unsigned char *const s = static_cast<const unsigned char *>(src);
    size_t k = 0;
#if defined(__x86_64__)
    const int level = Level();
    if (level >= RTE_Simd::kSSE2) {
        /* Runs in text with many non-ASCII characters are short: the first
         * block is looked at inline, and only a run past it costs a call. */
        if (m >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
            const unsigned int high = static_cast<unsigned int>(_mm_movemask_epi8(v));
            if (high != 0) {
                const size_t n = static_cast<size_t>(__builtin_ctz(high));
                KORVA_UTF8Narrow_SSE2::CopyFew(d, s, n);
                return n;
            }
        }
        k = level >= RTE_Simd::kAVX2 && m >= 32 ? KORVA_UTF8Narrow_AVX2::AsciiRun(d, s, m)
                                                : KORVA_UTF8Narrow_SSE2::AsciiRun(d, s, m);
        if (k == m || s[k] >= 0x80) {
            return k;
        }
    }
#elif defined(KORVA_UTF8_NARROW_NEON)
    if (Level() >= RTE_Simd::kNEON) {
        k = KORVA_UTF8Narrow_NEON::AsciiRun(d, s, m);
        if (k == m || s[k] >= 0x80) {
            return k;
        }
    }
#endif
    return k + AsciiRunWords(d + k, s + k, m - k);
}

/* The kernels' share of an ASCII run between bytes and 32-bit values (0 at
 * the scalar level); the routine's own loop does the rest. */
inline size_t AsciiToUCS4Run(UCS4 *d, const UTF8 *s, size_t m)
{
#if defined(__x86_64__)
    if (Level() >= RTE_Simd::kSSE2) {
        return KORVA_UTF8Narrow_SSE2::AsciiToUCS4(d, s, m);
    }
#elif defined(KORVA_UTF8_NARROW_NEON)
    if (Level() >= RTE_Simd::kNEON) {
        return KORVA_UTF8Narrow_NEON::AsciiToUCS4(d, s, m);
    }
#endif
    (void)d, (void)s, (void)m;
    return 0;
}

inline size_t UCS4ToAsciiRun(UTF8 *d, const UCS4 *s, size_t m)
{
#if defined(__x86_64__)
    if (Level() >= RTE_Simd::kSSE2) {
        return KORVA_UTF8Narrow_SSE2::UCS4ToAscii(d, s, m);
    }
#elif defined(KORVA_UTF8_NARROW_NEON)
    if (Level() >= RTE_Simd::kNEON) {
        return KORVA_UTF8Narrow_NEON::UCS4ToAscii(d, s, m);
    }
#endif
    (void)d, (void)s, (void)m;
    return 0;
}

}  // namespace

KORVA_UTF8Basis::ConversionResult KORVA_UTF8Basis::ConvertFromUTF16(
    const UTF16 *const &srcBeg, const UTF16 *const &srcEnd, const UTF16 *&srcAt,
    UTF8 *const &destBeg, UTF8 *const &destEnd, UTF8 *&destAt)
{
    return FromUTF16<NativeUnits>(srcBeg, srcEnd, srcAt, destBeg, destEnd, destAt);
}

KORVA_UTF8Basis::ConversionResult KORVA_UTF8Basis::KernelConvertFromUTF16(
    const tsp81_UCS2Char *srcBeg, const tsp81_UCS2Char *srcEnd, const tsp81_UCS2Char *&srcAt,
    int swapped, UTF8 *const &destBeg, UTF8 *const &destEnd, UTF8 *&destAt)
{
    if (swapped) {
        return FromUTF16<LowFirstUnits>(srcBeg, srcEnd, srcAt, destBeg, destEnd, destAt);
    }
    return FromUTF16<HighFirstUnits>(srcBeg, srcEnd, srcAt, destBeg, destEnd, destAt);
}

KORVA_UTF8Basis::ConversionResult KORVA_UTF8Basis::ConvertToUTF16(
    const UTF8 *const &srcBeg, const UTF8 *const &srcEnd, const UTF8 *&srcAt,
    UTF16 *const &destBeg, UTF16 *const &destEnd, UTF16 *&destAt)
{
    return ToUTF16<NativeUnits>(srcBeg, srcEnd, srcAt, destBeg, destEnd, destAt);
}

KORVA_UTF8Basis::ConversionResult KORVA_UTF8Basis::KernelConvertToUTF16(
    const UTF8 *const &srcBeg, const UTF8 *const &srcEnd, const UTF8 *&srcAt,
    tsp81_UCS2Char *destBeg, tsp81_UCS2Char *destEnd, tsp81_UCS2Char *&destAt, int swapped)
{
    if (swapped) {
        return ToUTF16<LowFirstUnits>(srcBeg, srcEnd, srcAt, destBeg, destEnd, destAt);
    }
    return ToUTF16<HighFirstUnits>(srcBeg, srcEnd, srcAt, destBeg, destEnd, destAt);
}

KORVA_UTF8Basis::ConversionResult KORVA_UTF8Basis::ConvertFromUCS4(
    const UCS4 *const &srcBeg, const UCS4 *const &srcEnd, const UCS4 *&srcAt,
    UTF8 *const &destBeg, UTF8 *const &destEnd, UTF8 *&destAt)
{
    const UCS4 *s = srcBeg;
    const UCS4 *const end = srcEnd;
    UTF8 *d = destBeg;
    UTF8 *const dEnd = destEnd;
    ConversionResult r = Success;
    while (s < end) {
        if (*s < 0x80 && end - s >= 16 && dEnd - d >= 16) {
            const size_t left = static_cast<size_t>(end - s);
            const size_t room = static_cast<size_t>(dEnd - d);
            const size_t k = UCS4ToAsciiRun(d, s, left < room ? left : room);
            s += k;
            d += k;
            if (s == end) {
                break;
            }
        }
        if (!PutValue(*s, d, dEnd)) {
            r = TargetExhausted;
            break;
        }
        ++s;
    }
    srcAt = s;
    destAt = d;
    return r;
}

KORVA_UTF8Basis::ConversionResult KORVA_UTF8Basis::ConvertToUCS4(
    const UTF8 *const &srcBeg, const UTF8 *const &srcEnd, const UTF8 *&srcAt,
    UCS4 *const &destBeg, UCS4 *const &destEnd, UCS4 *&destAt)
{
    const UTF8 *s = srcBeg;
    const UTF8 *const end = srcEnd;
    UCS4 *d = destBeg;
    UCS4 *const dEnd = destEnd;
    ConversionResult r = Success;
    while (s < end) {
        if (*s < 0x80 && end - s >= 16 && dEnd - d >= 16) {
            const size_t left = static_cast<size_t>(end - s);
            const size_t room = static_cast<size_t>(dEnd - d);
            const size_t k = AsciiToUCS4Run(d, s, left < room ? left : room);
            s += k;
            d += k;
            if (s == end) {
                break;
            }
        }
        const unsigned int n = ElementSize[*s];
        if (n == 0) {
            r = SourceCorrupted;
            break;
        }
        if (static_cast<size_t>(end - s) < n) {
            r = SourceExhausted;
            break;
        }
        if (d == dEnd) {
            r = TargetExhausted;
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

KORVA_UTF8Basis::ConversionResult KORVA_UTF8Basis::ConvertFromASCII(
    const ASCII *const &srcBeg, const ASCII *const &srcEnd, const ASCII *&srcAt,
    UTF8 *const &destBeg, UTF8 *const &destEnd, UTF8 *&destAt)
{
    const ASCII *s = srcBeg;
    const ASCII *const end = srcEnd;
    UTF8 *d = destBeg;
    UTF8 *const dEnd = destEnd;
    ConversionResult r = Success;
#if defined(__x86_64__)
    /* Blocks of Latin-1 text by the SSSE3 kernel from a byte at or above
     * 0x80 on, as in ConvertToASCII. */
    const bool latinBlocks = Level() >= RTE_Simd::kSSSE3;
    const ASCII *retryAt = s;
#endif
    while (s < end) {
        const unsigned int b = static_cast<unsigned char>(*s);
        if (b < 0x80) {
            if (d == dEnd) {
                r = TargetExhausted;
                break;
            }
            const size_t left = static_cast<size_t>(end - s);
            const size_t room = static_cast<size_t>(dEnd - d);
            const size_t k = AsciiRun(d, s, left < room ? left : room);
            s += k;
            d += k;
            continue;
        }
        if (dEnd - d < 2) {
            r = TargetExhausted;
            break;
        }
#if defined(__x86_64__)
        if (latinBlocks && s >= retryAt && end - s >= 8) {
            size_t written = 0;
            const size_t k = KORVA_UTF8Narrow_SSSE3::Latin1ToUtf8Run(
                d, static_cast<size_t>(dEnd - d), reinterpret_cast<const unsigned char *>(s),
                static_cast<size_t>(end - s), written);
            retryAt = k == 0 ? s + 8 : s + k + 1;
            s += k;
            d += written;
            if (k != 0) {
                continue;
            }
        }
#endif
        d[0] = static_cast<UTF8>(0xC0 | (b >> 6));
        d[1] = static_cast<UTF8>(0x80 | (b & 0x3F));
        d += 2;
        ++s;
    }
    srcAt = s;
    destAt = d;
    return r;
}

KORVA_UTF8Basis::ConversionResult KORVA_UTF8Basis::ConvertToASCII(
    const UTF8 *const &srcBeg, const UTF8 *const &srcEnd, const UTF8 *&srcAt,
    ASCII *const &destBeg, ASCII *const &destEnd, ASCII *&destAt, ASCII replacement,
    uint32_t &replacedCount)
{
    const UTF8 *s = srcBeg;
    const UTF8 *const end = srcEnd;
    ASCII *d = destBeg;
    ASCII *const dEnd = destEnd;
    ConversionResult r = Success;
    replacedCount = 0;
#if defined(__x86_64__)
    /* Blocks of Latin-1 text by the SSSE3 kernel, from a lead byte C1 to C3
     * on (ASCII runs have their own kernel, other text stays byte-wise);
     * where it stopped at once, it is tried again a block further on. */
    const bool latinBlocks = Level() >= RTE_Simd::kSSSE3;
    const UTF8 *retryAt = s;
#endif
    while (s < end) {
        if (d == dEnd) {
            r = TargetExhausted;
            break;
        }
        const unsigned int lead = *s;
        if (lead < 0x80) {
            const size_t left = static_cast<size_t>(end - s);
            const size_t room = static_cast<size_t>(dEnd - d);
            const size_t k = AsciiRun(d, s, left < room ? left : room);
            s += k;
            d += k;
            continue;
        }
        const unsigned int n = ElementSize[lead];
        if (n == 0 || static_cast<size_t>(end - s) < n) {
            r = SourceCorrupted;
            break;
        }
        if (lead > 0xC3) {
            if (replacement == 0) {
                r = SourceCorrupted;
                break;
            }
            *d++ = replacement;
            ++replacedCount;
            s += n;
            continue;
        }
        if (lead == 0xC0) {
            r = SourceCorrupted;
            break;
        }
#if defined(__x86_64__)
        if (latinBlocks && s >= retryAt && end - s >= 16) {
            size_t written = 0;
            const size_t k = KORVA_UTF8Narrow_SSSE3::Latin1Run(
                reinterpret_cast<unsigned char *>(d), static_cast<size_t>(dEnd - d), s,
                static_cast<size_t>(end - s), written);
            retryAt = k == 0 ? s + 16 : s + k + 1;
            s += k;
            d += written;
            if (k != 0) {
                continue;
            }
        }
#endif
        const unsigned int c = s[1];
        if ((c & 0xC0) != 0x80) {
            ++s;
            r = SourceCorrupted;
            break;
        }
        *d++ = static_cast<ASCII>(((lead & 0x03) << 6) | (c & 0x3F));
        s += 2;
    }
    srcAt = s;
    destAt = d;
    return r;
}

KORVA_UTF8Basis::ConversionResult KORVA_UTF8Basis::Bytelen(const UTF8 *const &srcBeg,
                                                           const UTF8 *const &srcEnd,
                                                           const UTF8 *&srcAt, uint32_t charLimit,
                                                           uint32_t &charCount,
                                                           uint32_t &byteCount)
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
