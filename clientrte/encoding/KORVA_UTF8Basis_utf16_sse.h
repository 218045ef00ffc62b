/*
 * KORVA_UTF8Basis_utf16_sse.h -- SSE2 and SSSE3 block kernels of the UTF-8
 * <-> UTF-16 routines of KORVA_UTF8Basis. Private to KORVA_UTF8Basis.cpp,
 * which includes it inside its anonymous namespace on x86-64 only.
 *
 * A kernel converts whole blocks from s and d onwards and leaves both
 * pointers after the last character it converted; the character-wise loop
 * takes over from there. A block is taken only as far as every character in
 * it is one that the lenient byte-wise method reads the same way as the bit
 * fields (ASCII, or a lead byte of two to four bytes followed by exactly
 * its continuation bytes 80 to BF, a four-byte one only for the values of
 * surrogate pairs; for UTF-16 every unit, a high surrogate
 * with a low one after it as a pair); it stops before the first other
 * character and before a character cut by the block's end.
 *
 * Output bytes: each piece is stored with a full 16-byte store, which may
 * write past the piece. The writer keeps in a register what the 16 bytes
 * after the output held before the kernel ran (read from memory that no
 * store has reached yet) and puts them back when the kernel returns, so
 * nothing after the output changes. It needs 32 bytes of room after the
 * output; the kernels test for that before each block.
 */

namespace utf16_sse {

using utf16_tables::CopyOut;
using utf16_tables::Ends;
using utf16_tables::kGroups;
using utf16_tables::kLanes;
using utf16_tables::kPairs;
using utf16_tables::LaneTable;
using utf16_tables::Usable;

#define KORVA_SSSE3 __attribute__((target("ssse3")))

/* pshufb controls: 16 + k gives "byte j from j + k", k gives "byte j from
 * j + k - 16", zero elsewhere. */
alignas(16) constexpr unsigned char kShift[48] = {
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};

/* UTF-8 bytes of four units below the surrogates in 32-bit lanes (three-byte
 * lead, middle byte, last byte, and the unit itself if ASCII or its
 * two-byte lead): for each class pattern (bit i: unit i is ASCII, bit 4 + i:
 * below 0x800) the shuffle that keeps each unit's bytes. */
constexpr LaneTable MakeBmpTable()
{
    LaneTable t{};
    for (int m = 0; m < 256; ++m) {
        int k = 0;
        for (int unit = 0; unit < 4; ++unit) {
            const int at = 4 * unit;
            if ((m >> unit) & 1) {
                t.shuffle[m][k++] = static_cast<unsigned char>(at + 3);
            } else if ((m >> (4 + unit)) & 1) {
                t.shuffle[m][k++] = static_cast<unsigned char>(at + 3);
                t.shuffle[m][k++] = static_cast<unsigned char>(at + 2);
            } else {
                t.shuffle[m][k++] = static_cast<unsigned char>(at);
                t.shuffle[m][k++] = static_cast<unsigned char>(at + 1);
                t.shuffle[m][k++] = static_cast<unsigned char>(at + 2);
            }
        }
        for (int j = k; j < 16; ++j) {
            t.shuffle[m][j] = 0x80;
        }
        t.count[m] = static_cast<unsigned char>(k);
    }
    return t;
}

alignas(16) constexpr LaneTable kBmp = MakeBmpTable();

/* Short reads: for n bytes (0 to 16) read as two overlapping pieces of 8
 * (n of 8 or more), two of 4 (4 to 7) or bytes 0, n / 2 and n - 1 (below 4),
 * the shuffle that puts byte j of the source in lane j; lanes from n on get
 * 0x80 (zero). */
struct ShortTable {
    unsigned char shuffle[17][16];
};

constexpr ShortTable MakeShortTable()
{
    ShortTable t{};
    for (int n = 0; n <= 16; ++n) {
        for (int j = 0; j < 16; ++j) {
            int from = 0x80;
            if (j < n) {
                from = n >= 8 ? (j < 8 ? j : j + 16 - n) : n >= 4 ? (j < 4 ? j : j + 8 - n) : j;
            }
            t.shuffle[n][j] = static_cast<unsigned char>(from);
        }
    }
    return t;
}

alignas(16) constexpr ShortTable kShort = MakeShortTable();

/* The n bytes at p (n at most 16) in the low lanes, `fill` in the others;
 * nothing outside p .. p + n is read. */
KORVA_SSSE3 inline __m128i LoadShort(const unsigned char *p, size_t n, char fill)
{
    __m128i v;
    if (n >= 8) {
        uint64_t a, b;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + n - 8, 8);
        v = _mm_set_epi64x(static_cast<long long>(b), static_cast<long long>(a));
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        v = _mm_cvtsi64_si128(static_cast<long long>(a | (uint64_t{b} << 32)));
    } else if (n > 0) {
        v = _mm_cvtsi32_si128(static_cast<int>(p[0] | (unsigned{p[n / 2]} << (8 * (n / 2))) |
                                               (unsigned{p[n - 1]} << (8 * (n - 1)))));
    } else {
        v = _mm_setzero_si128();
    }
    const __m128i control = _mm_load_si128(reinterpret_cast<const __m128i *>(kShort.shuffle[n]));
    return _mm_or_si128(
        _mm_shuffle_epi8(v, control),
        _mm_and_si128(_mm_cmplt_epi8(control, _mm_setzero_si128()), _mm_set1_epi8(fill)));
}

/* Writes pieces of output and restores what follows them (see above). */
struct Writer {
    unsigned char *d;
    __m128i after; /* what [d, d + 16) held before the kernel */
};

KORVA_SSSE3 inline void Start(Writer &w, unsigned char *d)
{
    w.d = d;
    w.after = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d));
}

/* What [d + total, d + total + 16) held before the kernel, from `after`
 * (what [d, d + 16) held) and memory beyond d + 16, which no store has
 * reached yet. Without a branch on total, which is as unpredictable as the
 * text. */
KORVA_SSSE3 inline __m128i AfterPieces(__m128i after, const unsigned char *d, unsigned int total)
{
    const unsigned int k = total < 16 ? total : 16;
    const __m128i beyond = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + 16 + (total - k)));
    return _mm_or_si128(
        _mm_shuffle_epi8(after,
                         _mm_loadu_si128(reinterpret_cast<const __m128i *>(kShift + 16 + k))),
        _mm_shuffle_epi8(beyond, _mm_loadu_si128(reinterpret_cast<const __m128i *>(kShift + k))));
}

/* The first k bytes of v (k at most 16). */
KORVA_SSSE3 inline void Put(Writer &w, __m128i v, unsigned int k)
{
    w.after = AfterPieces(w.after, w.d, k);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(w.d), v);
    w.d += k;
}

/* The pieces of one block, the first k[i] bytes of v[i] each, in order.
 * Their offsets are known before the first store and what follows the
 * block's output is read before it, so that the stores wait neither for
 * each other nor for target memory. */
template <int n>
KORVA_SSSE3 inline void PutPieces(Writer &w, const __m128i (&v)[n], const unsigned int (&k)[n])
{
    unsigned int at[n];
    unsigned int total = 0;
    for (int i = 0; i < n; ++i) {
        at[i] = total;
        total += k[i];
    }
    w.after = AfterPieces(w.after, w.d, total);
    for (int i = 0; i < n; ++i) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(w.d + at[i]), v[i]);
    }
    w.d += total;
}

/* All 16 bytes of v. */
KORVA_SSSE3 inline void PutAll(Writer &w, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(w.d), v);
    w.after = _mm_loadu_si128(reinterpret_cast<const __m128i *>(w.d + 16));
    w.d += 16;
}

KORVA_SSSE3 inline void Finish(Writer &w)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(w.d), w.after);
}

/* Lanes of a where mask is set, of b elsewhere. */
inline __m128i Select(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

/* The byte pairs of eight 16-bit lanes exchanged. */
inline __m128i SwapPairs(__m128i v)
{
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

/* SSE2: runs of ASCII to units, exactly 16 at a time. */
template <bool kLowFirst>
void ToUtf16Ascii(const UTF8 *&s, const UTF8 *srcEnd, unsigned char *&d, unsigned char *destEnd)
{
    const __m128i zero = _mm_setzero_si128();
    while (srcEnd - s >= 16 && destEnd - d >= 32) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        if (_mm_movemask_epi8(v) != 0) {
            return;
        }
        __m128i *const out = reinterpret_cast<__m128i *>(d);
        if (kLowFirst) {
            _mm_storeu_si128(out, _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(v, zero));
        } else {
            _mm_storeu_si128(out, _mm_unpacklo_epi8(zero, v));
            _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(zero, v));
        }
        s += 16;
        d += 32;
    }
}

/* SSE2: runs of units below 0x80 to bytes, exactly 16 at a time. */
template <bool kLowFirst>
void FromUtf16Ascii(const unsigned char *&s, const unsigned char *srcEnd, UTF8 *&d, UTF8 *destEnd)
{
    const __m128i notAscii = _mm_set1_epi16(kLowFirst ? static_cast<short>(0xFF80)
                                                      : static_cast<short>(0x80FF));
    while (srcEnd - s >= 32 && destEnd - d >= 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 16));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(_mm_or_si128(a, b), notAscii),
                                             _mm_setzero_si128())) != 0xFFFF) {
            return;
        }
        if (!kLowFirst) {
            a = _mm_srli_epi16(a, 8);
            b = _mm_srli_epi16(b, 8);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_packus_epi16(a, b));
        s += 32;
        d += 16;
    }
}

/* One block of 16 UTF-8 bytes v: its whole characters through w.
 * Returns the bytes taken; `stop` tells that a character in the block (not
 * its end) stopped it. */
template <bool kLowFirst>
KORVA_SSSE3 inline unsigned int ToUtf16Block(const __m128i v, Writer &w, bool &stop)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i x3F = _mm_set1_epi8(0x3F);
    const unsigned int hi = static_cast<unsigned int>(_mm_movemask_epi8(v));
    if (hi == 0) {
        if (kLowFirst) {
            PutAll(w, _mm_unpacklo_epi8(v, zero));
            PutAll(w, _mm_unpackhi_epi8(v, zero));
        } else {
            PutAll(w, _mm_unpacklo_epi8(zero, v));
            PutAll(w, _mm_unpackhi_epi8(zero, v));
        }
        stop = false;
        return 16;
    }
    const unsigned int c0 = static_cast<unsigned int>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(static_cast<char>(0xC0))), v)));
    const unsigned int e0 = static_cast<unsigned int>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(static_cast<char>(0xE0))), v)));
    const unsigned int f0 = static_cast<unsigned int>(_mm_movemask_epi8(
        _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(static_cast<char>(0xF0))), v)));
    unsigned int f8 = 0;
    unsigned int refused = 0;
    const __m128i four = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(static_cast<char>(0xF0))), v);
    if (f0 != 0) {
        /* Four-byte leads: taken when the value lies in 0x10000 to
         * 0x10FFFF (F0 needs a second byte of 90 or above, F4 one below
         * 90); others are left to the character-wise loop. Leads in the
         * last three bytes are cut by the block's end anyway. */
        f8 = static_cast<unsigned int>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(static_cast<char>(0xF8))), v)));
        const __m128i next = _mm_srli_si128(v, 1);
        const __m128i nextLow = _mm_cmpeq_epi8(
            _mm_min_epu8(next, _mm_set1_epi8(static_cast<char>(0x8F))), next);
        const __m128i no = _mm_or_si128(
            _mm_or_si128(
                _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xF0))), nextLow),
                _mm_andnot_si128(nextLow,
                                 _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xF4))))),
            _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(static_cast<char>(0xF5))), v));
        refused = static_cast<unsigned int>(_mm_movemask_epi8(no)) & 0x1FFF;
    }
    const unsigned int t = Usable(hi, c0, e0, f0, f8, refused, 16, stop);
    if (t == 0) {
        stop = true;
        return 0;
    }
    /* A four-byte character gives two units: the high surrogate in the
     * lane of its third byte, the low one in the lane of its last. */
    const unsigned int ends = static_cast<unsigned int>(Ends(~(hi & ~c0) & 0xFFFFu, t)) |
                              ((f0 << 2) & ((1u << t) - 1));
    /* Byte i as the last byte of a character: its low bits, the byte
     * before as the middle six bits and the one before that as the top
     * four when both after it are continuation bytes. */
    const __m128i nonAscii = _mm_cmplt_epi8(v, zero);
    const __m128i cont = _mm_cmplt_epi8(v, _mm_set1_epi8(-64));
    const __m128i low = _mm_and_si128(
        v, _mm_xor_si128(_mm_set1_epi8(0x7F), _mm_and_si128(nonAscii, _mm_set1_epi8(0x40))));
    const __m128i mid = _mm_and_si128(_mm_and_si128(_mm_slli_si128(v, 1), x3F), cont);
    const __m128i top = _mm_and_si128(_mm_and_si128(_mm_slli_si128(v, 2), _mm_set1_epi8(0x0F)),
                                      _mm_and_si128(_mm_slli_si128(cont, 1), cont));
    __m128i lob = _mm_or_si128(
        low, _mm_and_si128(_mm_slli_epi16(mid, 6), _mm_set1_epi8(static_cast<char>(0xC0))));
    __m128i hib = _mm_or_si128(
        _mm_and_si128(_mm_srli_epi16(mid, 2), _mm_set1_epi8(0x0F)),
        _mm_and_si128(_mm_slli_epi16(top, 4), _mm_set1_epi8(static_cast<char>(0xF0))));
    if ((f0 & ((1u << t) - 1)) != 0) {
        /* High lane (third byte b2, before it b1 and the lead b0): 0xD800
         * plus the value's bits above the low ten, less 0x40; its low
         * byte is formed first, the borrow taken from the high byte. */
        const __m128i hiLane = _mm_slli_si128(four, 2);
        const __m128i loLane = _mm_slli_si128(four, 3);
        const __m128i upLow = _mm_or_si128(
            _mm_and_si128(_mm_slli_epi16(_mm_and_si128(_mm_slli_si128(v, 1), x3F), 2),
                          _mm_set1_epi8(static_cast<char>(0xFC))),
            _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x03)));
        const __m128i borrow = _mm_cmpeq_epi8(_mm_min_epu8(upLow, _mm_set1_epi8(0x3F)), upLow);
        const __m128i upHigh = _mm_add_epi8(
            _mm_and_si128(_mm_slli_si128(v, 2), _mm_set1_epi8(0x07)), borrow);
        lob = Select(hiLane, _mm_sub_epi8(upLow, _mm_set1_epi8(0x40)), lob);
        hib = Select(hiLane, _mm_or_si128(upHigh, _mm_set1_epi8(static_cast<char>(0xD8))),
                     Select(loLane,
                            _mm_or_si128(_mm_and_si128(hib, _mm_set1_epi8(0x03)),
                                         _mm_set1_epi8(static_cast<char>(0xDC))),
                            hib));
    }
    const __m128i u0 = kLowFirst ? _mm_unpacklo_epi8(lob, hib) : _mm_unpacklo_epi8(hib, lob);
    const __m128i u1 = kLowFirst ? _mm_unpackhi_epi8(lob, hib) : _mm_unpackhi_epi8(hib, lob);
    const unsigned int e0m = ends & 0xFF;
    const unsigned int e1m = ends >> 8;
    PutPieces(w,
              {_mm_shuffle_epi8(
                   u0, _mm_load_si128(reinterpret_cast<const __m128i *>(kLanes.shuffle[e0m]))),
               _mm_shuffle_epi8(
                   u1, _mm_load_si128(reinterpret_cast<const __m128i *>(kLanes.shuffle[e1m])))},
              {kLanes.count[e0m], kLanes.count[e1m]});
    return t;
}

/* The last block, shorter than 16 bytes or without room for the writer:
 * read with short loads, filled up with FF (which cannot be taken), and
 * written through the writer or, without room for it, to a scratch block
 * copied out exactly, when the target has room for two
 * bytes per source byte. */
template <bool kLowFirst>
KORVA_SSSE3 void ToUtf16Tail(const UTF8 *&s, const UTF8 *srcEnd, unsigned char *&d,
                             unsigned char *destEnd)
{
    const size_t n = srcEnd - s < 16 ? static_cast<size_t>(srcEnd - s) : 16;
    if (n == 0 || static_cast<size_t>(destEnd - d) < 2 * n) {
        return;
    }
    const __m128i v = LoadShort(s, n, static_cast<char>(0xFF));
    bool stop;
    if (destEnd - d >= 48) {
        Writer w;
        Start(w, d);
        s += ToUtf16Block<kLowFirst>(v, w, stop);
        Finish(w);
        d = w.d;
        return;
    }
    alignas(16) unsigned char out[64] = {};
    Writer w;
    w.d = out;
    w.after = _mm_setzero_si128();
    const unsigned int t = ToUtf16Block<kLowFirst>(v, w, stop);
    const size_t produced = static_cast<size_t>(w.d - out);
    CopyOut(d, out, produced);
    d += produced;
    s += t;
}

/* SSSE3: UTF-8 blocks of 16 bytes of one- to four-byte characters to
 * units, then the last short block. Every byte position is decoded as if a
 * character ended there; the lanes where one does end are then moved
 * together. */
template <bool kLowFirst>
KORVA_SSSE3 void ToUtf16Blocks(const UTF8 *&sRef, const UTF8 *srcEnd, unsigned char *&dRef,
                               unsigned char *destEnd)
{
    const UTF8 *s = sRef;
    bool stop = false;
    if (srcEnd - s >= 16 && destEnd - dRef >= 48) {
        Writer w;
        Start(w, dRef);
        while (srcEnd - s >= 16 && destEnd - w.d >= 48) {
            s += ToUtf16Block<kLowFirst>(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s)), w,
                                         stop);
            if (stop) {
                break;
            }
        }
        Finish(w);
        dRef = w.d;
    }
    if (!stop) {
        ToUtf16Tail<kLowFirst>(s, srcEnd, dRef, destEnd);
    }
    sRef = s;
}

/* One block of eight units u as stored (`valid` of them in the source, at least
 * one), as UTF-8 through w. Returns the units taken; `stop` tells that none
 * could be. */
template <bool kLowFirst>
KORVA_SSSE3 inline unsigned int FromUtf16Block(__m128i u, unsigned int valid, Writer &w, bool &stop)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i x3F = _mm_set1_epi16(0x3F);
    const __m128i x80 = _mm_set1_epi16(0x80);
    if (!kLowFirst) {
        u = SwapPairs(u);
    }
    const __m128i isAscii = _mm_cmpeq_epi16(
        _mm_and_si128(u, _mm_set1_epi16(static_cast<short>(0xFF80))), zero);
    const __m128i isTwo = _mm_cmpeq_epi16(
        _mm_and_si128(u, _mm_set1_epi16(static_cast<short>(0xF800))), zero);
    if (valid == 8 && _mm_movemask_epi8(isTwo) == 0xFFFF) {
        /* Only one- and two-byte characters: each unit as its lead and
         * trailing byte, the trailing byte of ASCII dropped. */
        const __m128i lead = _mm_or_si128(
            _mm_and_si128(isAscii, u),
            _mm_andnot_si128(isAscii, _mm_or_si128(_mm_srli_epi16(u, 6), _mm_set1_epi16(0xC0))));
        const __m128i pairs = _mm_or_si128(
            lead, _mm_slli_epi16(_mm_or_si128(_mm_and_si128(u, x3F), x80), 8));
        const unsigned int a = static_cast<unsigned int>(
            _mm_movemask_epi8(_mm_packs_epi16(isAscii, zero)));
        Put(w,
            _mm_shuffle_epi8(pairs,
                             _mm_load_si128(reinterpret_cast<const __m128i *>(kPairs.shuffle[a]))),
            kPairs.count[a]);
        stop = false;
        return 8;
    }
    const __m128i isHigh = _mm_cmpeq_epi16(
        _mm_and_si128(u, _mm_set1_epi16(static_cast<short>(0xFC00))),
        _mm_set1_epi16(static_cast<short>(0xD800)));
    const unsigned int highs = static_cast<unsigned int>(_mm_movemask_epi8(isHigh));
    const unsigned int classes = static_cast<unsigned int>(
        _mm_movemask_epi8(_mm_packs_epi16(isAscii, isTwo)));
    if (highs != 0) {
        /* ASCII up to the first high surrogate, a low one after it (text
         * with a few characters beyond the first plane among ASCII): those
         * units packed to bytes, then the pair's four bytes formed here. */
        const unsigned int p = static_cast<unsigned int>(__builtin_ctz(highs)) / 2;
        if (p + 1 < valid && ((classes | ~((1u << p) - 1)) & 0xFF) == 0xFF) {
            /* Units p and p + 1. */
            const uint32_t both = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi8(
                u, _mm_loadu_si128(reinterpret_cast<const __m128i *>(kShift + 16 + 2 * p)))));
            const uint32_t low = both >> 16;
            if ((low & 0xFC00) == 0xDC00) {
                if (p != 0) {
                    Put(w, _mm_packus_epi16(u, u), p);
                }
                const uint32_t v = (((both & 0xFFFF) - 0xD800) << 10) + (low - 0xDC00) + 0x10000;
                const uint32_t four = (0xF0 | (v >> 18)) | ((0x80 | ((v >> 12) & 0x3F)) << 8) |
                                      ((0x80 | ((v >> 6) & 0x3F)) << 16) |
                                      ((0x80 | (v & 0x3F)) << 24);
                Put(w, _mm_cvtsi32_si128(static_cast<int>(four)), 4);
                stop = false;
                return p + 2;
            }
        }
    }
    const __m128i lead3 = _mm_or_si128(_mm_srli_epi16(u, 12), _mm_set1_epi16(0xE0));
    const __m128i up6 = _mm_srli_epi16(u, 6);
    const __m128i lead2 = _mm_or_si128(up6, _mm_set1_epi16(0xC0));
    const __m128i mid = _mm_or_si128(_mm_and_si128(up6, x3F), x80);
    const __m128i last = _mm_or_si128(_mm_and_si128(u, x3F), x80);
    if (valid == 8 && highs == 0) {
        /* One to three bytes a unit, no surrogates: in each unit's 32-bit
         * lane its three-byte form and, last, its one- or two-byte lead,
         * four lanes squeezed by a shuffle chosen by their lengths. No
         * branch on the mix, which text mixing ASCII with CJK makes
         * unpredictable. */
        const __m128i first2 = _mm_or_si128(lead3, _mm_slli_epi16(mid, 8));
        const __m128i rest2 = _mm_or_si128(last, _mm_slli_epi16(Select(isAscii, u, lead2), 8));
        const __m128i g0 = _mm_unpacklo_epi16(first2, rest2);
        const __m128i g1 = _mm_unpackhi_epi16(first2, rest2);
        const unsigned int i0 = (classes & 0x0F) | ((classes >> 4) & 0xF0);
        const unsigned int i1 = ((classes >> 4) & 0x0F) | ((classes >> 8) & 0xF0);
        PutPieces(w,
                  {_mm_shuffle_epi8(
                       g0, _mm_load_si128(reinterpret_cast<const __m128i *>(kBmp.shuffle[i0]))),
                   _mm_shuffle_epi8(
                       g1, _mm_load_si128(reinterpret_cast<const __m128i *>(kBmp.shuffle[i1])))},
                  {kBmp.count[i0], kBmp.count[i1]});
        stop = false;
        return 8;
    }
    __m128i lead = Select(isAscii, u, Select(isTwo, lead2, lead3));
    __m128i second = Select(isTwo, last, mid);
    __m128i third = last;
    __m128i fourth = zero;
    unsigned int t = valid;
    unsigned int starts = 0;
    if (highs != 0) {
        /* A high surrogate with a low one after it: the four bytes of
         * the pair in its lane, none in the low one's. A high surrogate
         * as the block's last unit waits for the next block. */
        if (((highs >> (2 * t - 2)) & 1) != 0) {
            --t;
        }
        const __m128i next = _mm_srli_si128(u, 2);
        const __m128i start = _mm_and_si128(
            isHigh, _mm_cmpeq_epi16(_mm_and_si128(next, _mm_set1_epi16(static_cast<short>(0xFC00))),
                                    _mm_set1_epi16(static_cast<short>(0xDC00))));
        /* The value's bits above the low ten, plus 0x10000. */
        const __m128i x = _mm_add_epi16(_mm_and_si128(u, _mm_set1_epi16(0x3FF)),
                                        _mm_set1_epi16(0x40));
        lead = Select(start, _mm_or_si128(_mm_srli_epi16(x, 8), _mm_set1_epi16(0xF0)), lead);
        second = Select(start, _mm_or_si128(_mm_and_si128(_mm_srli_epi16(x, 2), x3F), x80), second);
        third = Select(
            start,
            _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(x, _mm_set1_epi16(3)), 4),
                                      _mm_and_si128(_mm_srli_epi16(next, 6), _mm_set1_epi16(0x0F))),
                         x80),
            third);
        fourth = _mm_or_si128(_mm_and_si128(next, x3F), x80);
        starts = static_cast<unsigned int>(_mm_movemask_epi8(_mm_packs_epi16(start, zero)));
    }
    const __m128i first2 = _mm_or_si128(lead, _mm_slli_epi16(second, 8));
    const __m128i rest2 = _mm_or_si128(third, _mm_slli_epi16(fourth, 8));
    const __m128i g0 = _mm_unpacklo_epi16(first2, rest2);
    const __m128i g1 = _mm_unpackhi_epi16(first2, rest2);
    const unsigned int keep = (1u << t) - 1;
    const unsigned int lows = (starts << 1) & 0xFF;
    const unsigned int ascii = (((classes & 0xFF) | lows) & keep) | (~keep & 0xFF);
    const unsigned int two = (classes >> 8) & keep & ~lows;
    const unsigned int pairs = starts & keep;
    const unsigned int i0 = (ascii & 0x0F) | ((two & 0x0F) << 4) | ((pairs & 0x0F) << 8);
    const unsigned int i1 = (ascii >> 4) | (two & 0xF0) | ((pairs >> 4) << 8);
    PutPieces(w,
              {_mm_shuffle_epi8(
                   g0, _mm_load_si128(reinterpret_cast<const __m128i *>(kGroups.shuffle[i0]))),
               _mm_shuffle_epi8(
                   g1, _mm_load_si128(reinterpret_cast<const __m128i *>(kGroups.shuffle[i1])))},
              {kGroups.count[i0], kGroups.count[i1]});
    stop = t == 0;
    return t;
}

/* The last units, fewer than eight or without room for the writer: read
 * with short loads and written through the writer or to a scratch block, then copied out exactly,
 * when the target has room for three bytes per unit. */
template <bool kLowFirst>
KORVA_SSSE3 void FromUtf16Tail(const unsigned char *&s, const unsigned char *srcEnd, UTF8 *&d,
                               UTF8 *destEnd)
{
    const size_t n = srcEnd - s < 16 ? static_cast<size_t>(srcEnd - s) / 2 : 8;
    if (n == 0 || static_cast<size_t>(destEnd - d) < 3 * n) {
        return;
    }
    const __m128i u = LoadShort(s, 2 * n, 0);
    bool stop;
    if (destEnd - d >= 48) {
        Writer w;
        Start(w, d);
        s += 2 * FromUtf16Block<kLowFirst>(u, static_cast<unsigned int>(n), w, stop);
        Finish(w);
        d = w.d;
        return;
    }
    alignas(16) unsigned char out[64] = {};
    Writer w;
    w.d = out;
    w.after = _mm_setzero_si128();
    const unsigned int t = FromUtf16Block<kLowFirst>(u, static_cast<unsigned int>(n), w, stop);
    const size_t produced = static_cast<size_t>(w.d - out);
    CopyOut(d, out, produced);
    d += produced;
    s += 2 * t;
}

/* SSSE3: blocks of eight units to UTF-8, then the last short block. Each
 * unit's bytes (a surrogate pair's four in the high unit's lane) are formed
 * in a 32-bit lane and a shuffle chosen by the units' lengths squeezes four
 * lanes together. Runs of ASCII go 16 units at a time, runs below 0x800
 * eight at a time as byte pairs. */
template <bool kLowFirst>
KORVA_SSSE3 void FromUtf16Blocks(const unsigned char *&sRef, const unsigned char *srcEnd,
                                 UTF8 *&dRef, UTF8 *destEnd)
{
    const unsigned char *s = sRef;
    bool stop = false;
    if (srcEnd - s >= 16 && destEnd - dRef >= 48) {
        Writer w;
        Start(w, dRef);
        const __m128i notAscii = _mm_set1_epi16(kLowFirst ? static_cast<short>(0xFF80)
                                                          : static_cast<short>(0x80FF));
        while (srcEnd - s >= 16 && destEnd - w.d >= 48) {
            if (srcEnd - s >= 32) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 16));
                if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), notAscii),
                                                      _mm_setzero_si128())) == 0xFFFF) {
                    PutAll(w, kLowFirst
                                  ? _mm_packus_epi16(a, b)
                                  : _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8)));
                    s += 32;
                    continue;
                }
            }
            s += 2 * FromUtf16Block<kLowFirst>(
                         _mm_loadu_si128(reinterpret_cast<const __m128i *>(s)), 8, w, stop);
            if (stop) {
                break;
            }
        }
        Finish(w);
        dRef = w.d;
    }
    if (!stop) {
        FromUtf16Tail<kLowFirst>(s, srcEnd, dRef, destEnd);
    }
    sRef = s;
}

/* SSSE3: Latin-1 bytes (each its own code point) to UTF-8, 16 a block. A
 * byte from 0x80 on becomes its lead and trailing byte, as a unit below
 * 0x800 does in FromUtf16Block. Every byte is a whole character, so only
 * the end of the source or of the target's room ends the blocks. */
KORVA_SSSE3 void FromLatin1Blocks(const unsigned char *&sRef, const unsigned char *srcEnd,
                                  UTF8 *&dRef, UTF8 *destEnd)
{
    const unsigned char *s = sRef;
    if (srcEnd - s < 8 || destEnd - dRef < 32) {
        return;
    }
    const __m128i x3 = _mm_set1_epi8(3);
    const __m128i xC0 = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i x3F = _mm_set1_epi8(0x3F);
    const __m128i x80 = _mm_set1_epi8(static_cast<char>(0x80));
    Writer w;
    Start(w, dRef);
    while (srcEnd - s >= 16 && destEnd - w.d >= 48) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        const unsigned int high = static_cast<unsigned int>(_mm_movemask_epi8(v));
        s += 16;
        if (high == 0) {
            PutAll(w, v);
            continue;
        }
        const __m128i isHigh = _mm_cmplt_epi8(v, _mm_setzero_si128());
        const __m128i lead = Select(isHigh,
                                    _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 6), x3), xC0), v);
        const __m128i trail = _mm_or_si128(_mm_and_si128(v, x3F), x80);
        const unsigned int a0 = ~high & 0xFF;
        const unsigned int a1 = (~high >> 8) & 0xFF;
        PutPieces(w,
                  {_mm_shuffle_epi8(
                       _mm_unpacklo_epi8(lead, trail),
                       _mm_load_si128(reinterpret_cast<const __m128i *>(kPairs.shuffle[a0]))),
                   _mm_shuffle_epi8(
                       _mm_unpackhi_epi8(lead, trail),
                       _mm_load_si128(reinterpret_cast<const __m128i *>(kPairs.shuffle[a1])))},
                  {kPairs.count[a0], kPairs.count[a1]});
    }
    if (srcEnd - s >= 8 && destEnd - w.d >= 32) {
        /* A last block of eight: at most 16 bytes and the 16 after them. */
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(s));
        const __m128i isHigh = _mm_cmplt_epi8(v, _mm_setzero_si128());
        const __m128i lead = Select(isHigh,
                                    _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 6), x3), xC0), v);
        const __m128i trail = _mm_or_si128(_mm_and_si128(v, x3F), x80);
        const unsigned int a = ~static_cast<unsigned int>(_mm_movemask_epi8(v)) & 0xFF;
        PutPieces(w,
                  {_mm_shuffle_epi8(
                      _mm_unpacklo_epi8(lead, trail),
                      _mm_load_si128(reinterpret_cast<const __m128i *>(kPairs.shuffle[a])))},
                  {kPairs.count[a]});
        s += 8;
    }
    Finish(w);
    sRef = s;
    dRef = w.d;
}

/* SSSE3: blocks of eight units that all take three bytes (CJK text), each
 * written as exactly its 24 bytes, while the target has room for them: the
 * kernel of short strings, which have no room for the writer. */
template <bool kLowFirst>
KORVA_SSSE3 void FromUtf16Cjk(const unsigned char *&sRef, const unsigned char *srcEnd, UTF8 *&dRef,
                              UTF8 *destEnd)
{
    const unsigned char *s = sRef;
    UTF8 *d = dRef;
    const __m128i x3F = _mm_set1_epi16(0x3F);
    const __m128i x80 = _mm_set1_epi16(0x80);
    const __m128i squeeze = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    while (srcEnd - s >= 16 && destEnd - d >= 24) {
        __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        if (!kLowFirst) {
            u = SwapPairs(u);
        }
        const __m128i below800 = _mm_cmpeq_epi16(
            _mm_and_si128(u, _mm_set1_epi16(static_cast<short>(0xF800))), _mm_setzero_si128());
        const __m128i isHigh = _mm_cmpeq_epi16(
            _mm_and_si128(u, _mm_set1_epi16(static_cast<short>(0xFC00))),
            _mm_set1_epi16(static_cast<short>(0xD800)));
        if (_mm_movemask_epi8(_mm_or_si128(below800, isHigh)) != 0) {
            break;
        }
        const __m128i first2 = _mm_or_si128(
            _mm_or_si128(_mm_srli_epi16(u, 12), _mm_set1_epi16(0xE0)),
            _mm_slli_epi16(_mm_or_si128(_mm_and_si128(_mm_srli_epi16(u, 6), x3F), x80), 8));
        const __m128i last = _mm_or_si128(_mm_and_si128(u, x3F), x80);
        const __m128i g0 = _mm_shuffle_epi8(_mm_unpacklo_epi16(first2, last), squeeze);
        const __m128i g1 = _mm_shuffle_epi8(_mm_unpackhi_epi16(first2, last), squeeze);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_or_si128(g0, _mm_slli_si128(g1, 12)));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(d + 16), _mm_srli_si128(g1, 4));
        d += 24;
        s += 16;
    }
    sRef = s;
    dRef = d;
}

#undef KORVA_SSSE3

}  // namespace utf16_sse
