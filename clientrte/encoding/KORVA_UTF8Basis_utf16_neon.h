/*
 * KORVA_UTF8Basis_utf16_neon.h -- AArch64 Advanced SIMD block kernels of the
 * UTF-8 <-> UTF-16 routines of KORVA_UTF8Basis. Private to
 * KORVA_UTF8Basis.cpp, which includes it inside its anonymous namespace on
 * AArch64 only.
 *
 * The kernels take what the SSSE3 kernels take (see the comment of
 * KORVA_UTF8Basis_utf16_sse.h): 16 UTF-8 bytes or eight units a block, as
 * far as every character in it is one that the lenient byte-wise method
 * reads the same way as the bit fields, stopping before the first other
 * character and before a character cut by the block's end. Both pointers
 * are left after the last character converted.
 *
 * Output bytes: each piece is stored with a full 16-byte store and a writer
 * puts back what the bytes after the output held before the kernel ran, so
 * nothing after the output changes; it needs 48 bytes of room after the
 * output, which the kernels test for before each block. The last block,
 * without that room, goes through a scratch block copied out exactly.
 *
 * Lanes of different widths are reinterpreted in little-endian order.
 */

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "NEON kernels assume little-endian lanes");

namespace utf16_neon {

using utf16_tables::CopyOut;
using utf16_tables::Ends;
using utf16_tables::kGroups;
using utf16_tables::kLanes;
using utf16_tables::kPairs;
using utf16_tables::Usable;

/* Bytes 0 to 31: a table lookup at kIota + k over two registers gives bytes
 * k to k + 15 of their concatenation. */
alignas(16) constexpr unsigned char kIota[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                                 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

/* The weight of each byte in its half of a 16-byte mask. */
alignas(16) constexpr unsigned char kByteBits[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                     1, 2, 4, 8, 16, 32, 64, 128};

/* Bit i for each set byte i of the masks a, b, c and d (bytes all ones or
 * zero), 16 bits each, a in the lowest. */
inline uint64_t ByteMasks(uint8x16_t a, uint8x16_t b, uint8x16_t c, uint8x16_t d)
{
    const uint8x16_t w = vld1q_u8(kByteBits);
    const uint8x16_t ab = vpaddq_u8(vandq_u8(a, w), vandq_u8(b, w));
    const uint8x16_t cd = vpaddq_u8(vandq_u8(c, w), vandq_u8(d, w));
    const uint8x16_t all = vpaddq_u8(ab, cd);
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(all, all)), 0);
}

/* Bit i for each set 16-bit lane i of m (lanes all ones or zero). */
inline unsigned int LaneMask(uint16x8_t m)
{
    const uint16x8_t w = {1, 2, 4, 8, 16, 32, 64, 128};
    return vaddvq_u16(vandq_u16(m, w));
}

/* Writes pieces of output and puts back what follows them (see above).
 * Stores reach at most 16 bytes past d, so memory beyond d + 16 still holds
 * what it held before the kernel. */
struct Writer {
    unsigned char *d;
    uint8x16_t after; /* what [d, d + 16) held before the kernel */
};

inline void Start(Writer &w, unsigned char *d)
{
    w.d = d;
    w.after = vld1q_u8(d);
}

/* The first k bytes of v (k at most 16). */
inline void Put(Writer &w, uint8x16_t v, unsigned int k)
{
    const uint8x16x2_t was = {{w.after, vld1q_u8(w.d + 16)}};
    vst1q_u8(w.d, v);
    w.after = vqtbl2q_u8(was, vld1q_u8(kIota + k));
    w.d += k;
}

/* All 16 bytes of v. */
inline void PutAll(Writer &w, uint8x16_t v)
{
    w.after = vld1q_u8(w.d + 16);
    vst1q_u8(w.d, v);
    w.d += 16;
}

/* The first k0 bytes of v0, then the first k1 of v1. What follows both is
 * read before either store, so that the stores wait neither for each other
 * nor for target memory. */
inline void PutTwo(Writer &w, uint8x16_t v0, unsigned int k0, uint8x16_t v1, unsigned int k1)
{
    const unsigned int total = k0 + k1;
    const unsigned int k = total < 16 ? total : 16;
    const uint8x16x2_t was = {{w.after, vld1q_u8(w.d + 16 + (total - k))}};
    w.after = vqtbl2q_u8(was, vld1q_u8(kIota + k));
    vst1q_u8(w.d, v0);
    vst1q_u8(w.d + k0, v1);
    w.d += total;
}

inline void Finish(Writer &w) { vst1q_u8(w.d, w.after); }

/* One block of 16 UTF-8 bytes v: its whole characters through w. Every
 * byte is decoded as if a character ended there and the lanes where one
 * does end are moved together. Returns the bytes taken; `stop` tells that
 * a character in the block (not its end) stopped it. */
template <bool kLowFirst>
__attribute__((always_inline)) inline unsigned int ToUtf16Block(const uint8x16_t v, Writer &w,
                                                                bool &stop)
{
    const uint8x16_t zero = vdupq_n_u8(0);
    if (vmaxvq_u8(v) < 0x80) {
        const uint8x16x2_t units = kLowFirst ? vzipq_u8(v, zero) : vzipq_u8(zero, v);
        PutAll(w, units.val[0]);
        PutAll(w, units.val[1]);
        stop = false;
        return 16;
    }
    const uint8x16_t isHi = vcgeq_u8(v, vdupq_n_u8(0x80));
    const uint8x16_t isC0 = vcgeq_u8(v, vdupq_n_u8(0xC0));
    const uint8x16_t isF0 = vcgeq_u8(v, vdupq_n_u8(0xF0));
    const uint64_t masks = ByteMasks(isHi, isC0, vcgeq_u8(v, vdupq_n_u8(0xE0)), isF0);
    const unsigned int hi = static_cast<unsigned int>(masks & 0xFFFF);
    const unsigned int c0 = static_cast<unsigned int>((masks >> 16) & 0xFFFF);
    const unsigned int e0 = static_cast<unsigned int>((masks >> 32) & 0xFFFF);
    const unsigned int f0 = static_cast<unsigned int>(masks >> 48);
    unsigned int f8 = 0;
    unsigned int refused = 0;
    if (f0 != 0) {
        /* Four-byte leads: taken when the value lies in 0x10000 to
         * 0x10FFFF (F0 needs a second byte of 90 or above, F4 one below
         * 90); others are left to the character-wise loop. Leads in the
         * last three bytes are cut by the block's end anyway. */
        const uint8x16_t nextLow = vcleq_u8(vextq_u8(v, zero, 1), vdupq_n_u8(0x8F));
        const uint8x16_t no = vorrq_u8(vorrq_u8(vandq_u8(vceqq_u8(v, vdupq_n_u8(0xF0)), nextLow),
                                                vbicq_u8(vceqq_u8(v, vdupq_n_u8(0xF4)), nextLow)),
                                       vcgeq_u8(v, vdupq_n_u8(0xF5)));
        const uint64_t more = ByteMasks(vcgeq_u8(v, vdupq_n_u8(0xF8)), no, zero, zero);
        f8 = static_cast<unsigned int>(more & 0xFFFF);
        refused = static_cast<unsigned int>(more >> 16) & 0x1FFF;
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
    const uint8x16_t cont = vbicq_u8(isHi, isC0);
    const uint8x16_t prev = vextq_u8(zero, v, 15);
    const uint8x16_t prev2 = vextq_u8(zero, v, 14);
    const uint8x16_t low = vbicq_u8(v, vandq_u8(isHi, vdupq_n_u8(0xC0)));
    const uint8x16_t mid = vandq_u8(vandq_u8(prev, vdupq_n_u8(0x3F)), cont);
    const uint8x16_t top = vandq_u8(vandq_u8(prev2, vdupq_n_u8(0x0F)),
                                    vandq_u8(vextq_u8(zero, cont, 15), cont));
    uint8x16_t lob = vorrq_u8(low, vshlq_n_u8(mid, 6));
    uint8x16_t hib = vsliq_n_u8(vshrq_n_u8(mid, 2), top, 4);
    if ((f0 & ((1u << t) - 1)) != 0) {
        /* High lane (third byte b2, before it b1 and the lead b0): 0xD800
         * plus the value's bits above the low ten, less 0x40; its low
         * byte is formed first, the borrow taken from the high byte. */
        const uint8x16_t hiLane = vextq_u8(zero, isF0, 14);
        const uint8x16_t loLane = vextq_u8(zero, isF0, 13);
        const uint8x16_t upLow = vsliq_n_u8(vandq_u8(vshrq_n_u8(v, 4), vdupq_n_u8(0x03)), prev, 2);
        const uint8x16_t borrow = vcltq_u8(upLow, vdupq_n_u8(0x40));
        const uint8x16_t upHigh = vaddq_u8(vandq_u8(prev2, vdupq_n_u8(0x07)), borrow);
        lob = vbslq_u8(hiLane, vsubq_u8(upLow, vdupq_n_u8(0x40)), lob);
        hib = vbslq_u8(
            hiLane, vorrq_u8(upHigh, vdupq_n_u8(0xD8)),
            vbslq_u8(loLane, vorrq_u8(vandq_u8(hib, vdupq_n_u8(0x03)), vdupq_n_u8(0xDC)), hib));
    }
    const uint8x16x2_t units = kLowFirst ? vzipq_u8(lob, hib) : vzipq_u8(hib, lob);
    const unsigned int e0m = ends & 0xFF;
    const unsigned int e1m = ends >> 8;
    PutTwo(w, vqtbl1q_u8(units.val[0], vld1q_u8(kLanes.shuffle[e0m])), kLanes.count[e0m],
           vqtbl1q_u8(units.val[1], vld1q_u8(kLanes.shuffle[e1m])), kLanes.count[e1m]);
    return t;
}

/* The last block, shorter than 16 bytes or without room for the writer:
 * filled up with FF (which cannot be taken) and written through the writer
 * or, without room for it, to a scratch block copied out exactly, when the
 * target has room for two bytes per source byte. */
template <bool kLowFirst>
void ToUtf16Tail(const UTF8 *&s, const UTF8 *srcEnd, unsigned char *&d, unsigned char *destEnd)
{
    const size_t n = srcEnd - s < 16 ? static_cast<size_t>(srcEnd - s) : 16;
    if (n == 0 || static_cast<size_t>(destEnd - d) < 2 * n) {
        return;
    }
    uint8x16_t v;
    if (n == 16) {
        v = vld1q_u8(s);
    } else {
        alignas(16) unsigned char in[16];
        std::memset(in, 0xFF, sizeof in);
        std::memcpy(in, s, n);
        v = vld1q_u8(in);
    }
    bool stop;
    Writer w;
    if (destEnd - d >= 48) {
        Start(w, d);
        s += ToUtf16Block<kLowFirst>(v, w, stop);
        Finish(w);
        d = w.d;
        return;
    }
    alignas(16) unsigned char out[64] = {};
    w.d = out;
    w.after = vdupq_n_u8(0);
    s += ToUtf16Block<kLowFirst>(v, w, stop);
    const size_t produced = static_cast<size_t>(w.d - out);
    CopyOut(d, out, produced);
    d += produced;
}

/* UTF-8 blocks of 16 bytes of one- to four-byte characters to units, then
 * the last short block. */
template <bool kLowFirst>
void ToUtf16Blocks(const UTF8 *&sRef, const UTF8 *srcEnd, unsigned char *&dRef,
                   unsigned char *destEnd)
{
    const UTF8 *s = sRef;
    bool stop = false;
    if (srcEnd - s >= 16 && destEnd - dRef >= 48) {
        Writer w;
        Start(w, dRef);
        while (srcEnd - s >= 16 && destEnd - w.d >= 48) {
            s += ToUtf16Block<kLowFirst>(vld1q_u8(s), w, stop);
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

/* Eight units at p (16 bytes) as values. */
template <bool kLowFirst>
inline uint16x8_t LoadUnits(const unsigned char *p)
{
    const uint8x16_t b = vld1q_u8(p);
    return vreinterpretq_u16_u8(kLowFirst ? b : vrev16q_u8(b));
}

/* One block of eight units u (`valid` of them in the source, at least one)
 * as UTF-8 through w. Returns the units taken; `stop` tells that none could
 * be. */
__attribute__((always_inline)) inline unsigned int
FromUtf16Block(const uint16x8_t u, unsigned int valid, Writer &w, bool &stop)
{
    const uint16x8_t x3F = vdupq_n_u16(0x3F);
    const uint16x8_t x80 = vdupq_n_u16(0x80);
    const uint16x8_t isAscii = vcltq_u16(u, x80);
    const uint16x8_t isTwo = vcltq_u16(u, vdupq_n_u16(0x800));
    const unsigned int two = LaneMask(isTwo);
    const uint16x8_t last = vorrq_u16(vandq_u16(u, x3F), x80);
    if (valid == 8 && two == 0xFF) {
        /* Only one- and two-byte characters: each unit as its lead and
         * trailing byte, the trailing byte of ASCII dropped. */
        const uint16x8_t lead = vbslq_u16(isAscii, u,
                                          vorrq_u16(vshrq_n_u16(u, 6), vdupq_n_u16(0xC0)));
        const unsigned int a = LaneMask(isAscii);
        Put(w,
            vqtbl1q_u8(vreinterpretq_u8_u16(vsliq_n_u16(lead, last, 8)),
                       vld1q_u8(kPairs.shuffle[a])),
            kPairs.count[a]);
        stop = false;
        return 8;
    }
    const uint16x8_t isHigh = vceqq_u16(vandq_u16(u, vdupq_n_u16(0xFC00)), vdupq_n_u16(0xD800));
    const unsigned int highs = LaneMask(isHigh);
    const unsigned int ascii = LaneMask(isAscii);
    if (highs != 0) {
        /* ASCII up to the first high surrogate, a low one after it (text
         * with a few characters beyond the first plane among ASCII): those
         * units as bytes, then the pair's four bytes formed here. */
        const unsigned int p = static_cast<unsigned int>(__builtin_ctz(highs));
        if (p + 1 < valid && (ascii | ~((1u << p) - 1) | ~0xFFu) == ~0u) {
            /* Units p and p + 1. */
            const uint32_t both = vgetq_lane_u32(
                vreinterpretq_u32_u8(vqtbl1q_u8(vreinterpretq_u8_u16(u), vld1q_u8(kIota + 2 * p))),
                0);
            const uint32_t lowUnit = both >> 16;
            if ((lowUnit & 0xFC00) == 0xDC00) {
                if (p != 0) {
                    Put(w, vcombine_u8(vmovn_u16(u), vdup_n_u8(0)), p);
                }
                const uint32_t v = (((both & 0xFFFF) - 0xD800) << 10) + (lowUnit - 0xDC00) +
                                   0x10000;
                const uint32_t four = (0xF0 | (v >> 18)) | ((0x80 | ((v >> 12) & 0x3F)) << 8) |
                                      ((0x80 | ((v >> 6) & 0x3F)) << 16) |
                                      ((0x80 | (v & 0x3F)) << 24);
                Put(w, vreinterpretq_u8_u32(vsetq_lane_u32(four, vdupq_n_u32(0), 0)), 4);
                stop = false;
                return p + 2;
            }
        }
    }
    const uint16x8_t lead3 = vorrq_u16(vshrq_n_u16(u, 12), vdupq_n_u16(0xE0));
    const uint16x8_t lead2 = vorrq_u16(vshrq_n_u16(u, 6), vdupq_n_u16(0xC0));
    const uint16x8_t mid = vorrq_u16(vandq_u16(vshrq_n_u16(u, 6), x3F), x80);
    uint16x8_t lead = vbslq_u16(isAscii, u, vbslq_u16(isTwo, lead2, lead3));
    uint16x8_t second = vbslq_u16(isTwo, last, mid);
    uint16x8_t third = last;
    uint16x8_t fourth = vdupq_n_u16(0);
    unsigned int t = valid;
    unsigned int starts = 0;
    if (highs != 0) {
        /* A high surrogate with a low one after it: the four bytes of the
         * pair in its lane, none in the low one's. A high surrogate as the
         * block's last unit waits for the next block. */
        if (((highs >> (t - 1)) & 1) != 0) {
            --t;
        }
        const uint16x8_t next = vextq_u16(u, vdupq_n_u16(0), 1);
        const uint16x8_t start = vandq_u16(
            isHigh, vceqq_u16(vandq_u16(next, vdupq_n_u16(0xFC00)), vdupq_n_u16(0xDC00)));
        /* The value's bits above the low ten, plus 0x10000. */
        const uint16x8_t x = vaddq_u16(vandq_u16(u, vdupq_n_u16(0x3FF)), vdupq_n_u16(0x40));
        lead = vbslq_u16(start, vorrq_u16(vshrq_n_u16(x, 8), vdupq_n_u16(0xF0)), lead);
        second = vbslq_u16(start, vorrq_u16(vandq_u16(vshrq_n_u16(x, 2), x3F), x80), second);
        third = vbslq_u16(start,
                          vorrq_u16(vsliq_n_u16(vandq_u16(vshrq_n_u16(next, 6), vdupq_n_u16(0x0F)),
                                                vandq_u16(x, vdupq_n_u16(3)), 4),
                                    x80),
                          third);
        fourth = vorrq_u16(vandq_u16(next, x3F), x80);
        starts = LaneMask(start);
    }
    /* Each unit's bytes in a 32-bit lane, four lanes squeezed by a lookup
     * chosen by their lengths: no branch on the mix, which text mixing ASCII
     * with CJK makes unpredictable. */
    const uint16x8_t first2 = vsliq_n_u16(lead, second, 8);
    const uint16x8_t rest2 = vsliq_n_u16(third, fourth, 8);
    const uint8x16_t g0 = vreinterpretq_u8_u16(vzip1q_u16(first2, rest2));
    const uint8x16_t g1 = vreinterpretq_u8_u16(vzip2q_u16(first2, rest2));
    const unsigned int keep = (1u << t) - 1;
    const unsigned int lows = (starts << 1) & 0xFF;
    const unsigned int asciiKept = ((ascii | lows) & keep) | (~keep & 0xFF);
    const unsigned int twoKept = two & keep & ~lows;
    const unsigned int pairs = starts & keep;
    const unsigned int i0 = (asciiKept & 0x0F) | ((twoKept & 0x0F) << 4) | ((pairs & 0x0F) << 8);
    const unsigned int i1 = (asciiKept >> 4) | (twoKept & 0xF0) | ((pairs >> 4) << 8);
    PutTwo(w, vqtbl1q_u8(g0, vld1q_u8(kGroups.shuffle[i0])), kGroups.count[i0],
           vqtbl1q_u8(g1, vld1q_u8(kGroups.shuffle[i1])), kGroups.count[i1]);
    stop = t == 0;
    return t;
}

/* The last units, fewer than eight or without room for the writer: written
 * through the writer or to a scratch block copied out exactly, when the
 * target has room for three bytes per unit. */
template <bool kLowFirst>
void FromUtf16Tail(const unsigned char *&s, const unsigned char *srcEnd, UTF8 *&d, UTF8 *destEnd)
{
    const size_t n = srcEnd - s < 16 ? static_cast<size_t>(srcEnd - s) / 2 : 8;
    if (n == 0 || static_cast<size_t>(destEnd - d) < 3 * n) {
        return;
    }
    uint16x8_t u;
    if (n == 8) {
        u = LoadUnits<kLowFirst>(s);
    } else {
        alignas(16) unsigned char in[16] = {};
        std::memcpy(in, s, 2 * n);
        u = LoadUnits<kLowFirst>(in);
    }
    bool stop;
    Writer w;
    if (destEnd - d >= 48) {
        Start(w, d);
        s += 2 * FromUtf16Block(u, static_cast<unsigned int>(n), w, stop);
        Finish(w);
        d = w.d;
        return;
    }
    alignas(16) unsigned char out[64] = {};
    w.d = out;
    w.after = vdupq_n_u8(0);
    s += 2 * FromUtf16Block(u, static_cast<unsigned int>(n), w, stop);
    const size_t produced = static_cast<size_t>(w.d - out);
    CopyOut(d, out, produced);
    d += produced;
}

/* Blocks of eight units to UTF-8, then the last short block; runs of ASCII
 * 16 units at a time. */
template <bool kLowFirst>
void FromUtf16Blocks(const unsigned char *&sRef, const unsigned char *srcEnd, UTF8 *&dRef,
                     UTF8 *destEnd)
{
    const unsigned char *s = sRef;
    bool stop = false;
    if (srcEnd - s >= 16 && destEnd - dRef >= 48) {
        Writer w;
        Start(w, dRef);
        while (srcEnd - s >= 16 && destEnd - w.d >= 48) {
            if (srcEnd - s >= 32) {
                /* Byte pairs split into the bytes at even and at odd offsets. */
                const uint8x16x2_t pairs = vld2q_u8(s);
                const uint8x16_t low = kLowFirst ? pairs.val[0] : pairs.val[1];
                const uint8x16_t high = kLowFirst ? pairs.val[1] : pairs.val[0];
                if (vmaxvq_u8(vorrq_u8(high, vandq_u8(low, vdupq_n_u8(0x80)))) == 0) {
                    PutAll(w, low);
                    s += 32;
                    continue;
                }
            }
            s += 2 * FromUtf16Block(LoadUnits<kLowFirst>(s), 8, w, stop);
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

/* Blocks of eight units that all take three bytes (CJK text), each stored
 * as exactly its 24 bytes while the target has room for them: the kernel of
 * short strings, which have no room for the writer. */
template <bool kLowFirst>
void FromUtf16Cjk(const unsigned char *&sRef, const unsigned char *srcEnd, UTF8 *&dRef,
                  UTF8 *destEnd)
{
    const unsigned char *s = sRef;
    UTF8 *d = dRef;
    const uint16x8_t x3F = vdupq_n_u16(0x3F);
    const uint16x8_t x80 = vdupq_n_u16(0x80);
    while (srcEnd - s >= 16 && destEnd - d >= 24) {
        const uint16x8_t u = LoadUnits<kLowFirst>(s);
        const uint16x8_t other = vorrq_u16(
            vcltq_u16(u, vdupq_n_u16(0x800)),
            vceqq_u16(vandq_u16(u, vdupq_n_u16(0xFC00)), vdupq_n_u16(0xD800)));
        if (vmaxvq_u16(other) != 0) {
            break;
        }
        uint8x8x3_t bytes;
        bytes.val[0] = vmovn_u16(vorrq_u16(vshrq_n_u16(u, 12), vdupq_n_u16(0xE0)));
        bytes.val[1] = vmovn_u16(vorrq_u16(vandq_u16(vshrq_n_u16(u, 6), x3F), x80));
        bytes.val[2] = vmovn_u16(vorrq_u16(vandq_u16(u, x3F), x80));
        vst3_u8(d, bytes);
        d += 24;
        s += 16;
    }
    sRef = s;
    dRef = d;
}

}  // namespace utf16_neon
