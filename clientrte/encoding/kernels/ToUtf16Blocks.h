/*
 * ToUtf16Blocks.h -- the UTF-8 to UTF-16 block algorithm (contract and
 * writer in Utf16_128.h), written once over the primitives of the namespace
 * that includes this file: ToUtf16_128.h includes it in to_utf16_128 over
 * simd128 (16-byte blocks), ToUtf16_128x2.h in to_utf16_128x2 over the
 * register pairs of simd128x2 and ToUtf16_256.h in to_utf16_256 over
 * simd256 (32-byte blocks). No include guard: it is one copy per block
 * width. The includer defines kBytes (the block's bytes), RTE_KB (block
 * bodies, inlined), ClassBits and ClassBits2 (byte masks as integers),
 * UnitPieces (units as 16-byte pieces), StoreUnits (two registers of units
 * stored whole), LoadThree, GroupsOk and StoreGroups (the groups of the
 * three-byte step) and Shuffle (a byte lookup within each 16 bytes).
 *
 * Lanes: a block of kBytes source bytes gives kBytes 16-bit units in two
 * registers of bytes, lob (low bytes) and hib (high bytes), byte lane i of
 * both the unit of the character that ends at byte i. UnitPieces joins them
 * into kBytes / 8 pieces of 16 bytes, piece j the units of bytes 8j to
 * 8j + 7, in the block's byte order. Output is always written as 16-byte
 * pieces, at every width, through the writer of Utf16_128.h.
 *
 * The cases of a block:
 * - ASCII: every byte widened to a unit. Runs of ASCII blocks go in a loop
 *   of their own (after two blocks, four registers a test) and read what
 *   follows the output once at the run's end.
 * - Three-byte characters only (CJK): groups of eight characters (24
 *   bytes), one to each 16 bytes of the register (LoadThree), checked
 *   against the byte pattern of such a group; two shuffles a group gather
 *   each character's lead and middle bytes and its middle and last bytes
 *   into 16-bit lanes, from which shifts and masks form the unit. kBytes / 2
 *   characters a step (kThreeBytes bytes), or the groups that lead them;
 *   after a try that fails, the next block goes the general way.
 * - Anything else: each byte decoded as if a character ended there (its low
 *   bits, the byte before as the middle six bits, the one before that as
 *   the top four); a four-byte character gives the high surrogate in the
 *   lane of its third byte and the low one in the lane of its last. The
 *   lanes where a unit ends are moved to the front of each piece by kLanes,
 *   indexed by the eight end bits of the piece's bytes (bit k for byte
 *   8j + k), which also gives the piece's length in bytes.
 */

/* One block of kBytes UTF-8 bytes v: its whole characters through w.
 * Returns the bytes taken; `stop` tells that a character in the block (not
 * its end) stopped it. */
template <bool kLowFirst>
RTE_KB unsigned int ToUtf16Block(const V v, Writer &w, bool &stop)
{
    const V isHi = Ge8(v, 0x80);
    const V isC0 = Ge8(v, 0xC0);
    const V isF0 = Ge8(v, 0xF0);
    uint64_t hi, c0, e0, f0;
    ClassBits(isHi, isC0, Ge8(v, 0xE0), isF0, hi, c0, e0, f0);
    uint64_t f8 = 0;
    uint64_t refused = 0;
    if (f0 != 0) {
        /* Four-byte leads: taken when the value lies in 0x10000 to
         * 0x10FFFF (F0 needs a second byte of 90 or above, F4 one below
         * 90); others are left to the character-wise loop. Leads in the
         * last three bytes are cut by the block's end anyway. */
        const V nextLow = Le8(Next<1>(v), 0x8F);
        const V no = Or(Or(And(Eq8(v, Set8(0xF0)), nextLow), AndNot(Eq8(v, Set8(0xF4)), nextLow)),
                        Ge8(v, 0xF5));
        ClassBits2(Ge8(v, 0xF8), no, f8, refused);
        refused &= (uint64_t{1} << (kBytes - 3)) - 1;
    }
    const unsigned int t = Usable(hi, c0, e0, f0, f8, refused, kBytes, stop);
    if (t == 0) {
        stop = true;
        return 0;
    }
    const uint64_t below = (uint64_t{1} << t) - 1;
    const uint64_t ends = Ends(~(hi & ~c0) & ((uint64_t{1} << kBytes) - 1), t) |
                          ((f0 << 2) & below);
    /* Byte i as the last byte of a character: its low bits, the byte
     * before as the middle six bits and the one before that as the top
     * four when both after it are continuation bytes. */
    const V cont = AndNot(isHi, isC0);
    const V prev = Prev<1>(v);
    const V prev2 = Prev<2>(v);
    const V low = AndNot(v, And(isHi, Set8(0xC0)));
    const V mid = And(And(prev, Set8(0x3F)), cont);
    V lob = Or(low, Shl8<6>(mid));
    V hib = Shr8<2>(mid);
    if (e0 != 0) {
        /* Without a lead of three or four bytes no taken byte has a top
         * part. */
        const V top = And(And(prev2, Set8(0x0F)), And(Prev<1>(cont), cont));
        hib = Or(hib, Shl8<4>(top));
    }
    if ((f0 & below) != 0) {
        /* High lane (third byte b2, before it b1 and the lead b0): 0xD800
         * plus the value's bits above the low ten, less 0x40; its low
         * byte is formed first, the borrow taken from the high byte. */
        const V hiLane = Prev<2>(isF0);
        const V loLane = Prev<3>(isF0);
        const V upLow = Or(Shl8<2>(And(prev, Set8(0x3F))), And(Shr8<4>(v), Set8(0x03)));
        const V borrow = Le8(upLow, 0x3F);
        const V upHigh = Add8(And(prev2, Set8(0x07)), borrow);
        lob = Select(hiLane, Sub8(upLow, Set8(0x40)), lob);
        hib = Select(hiLane, Or(upHigh, Set8(0xD8)),
                     Select(loLane, Or(And(hib, Set8(0x03)), Set8(0xDC)), hib));
    }
    constexpr int kPieces = static_cast<int>(kBytes / 8);
    simd128::V q[kPieces];
    UnitPieces<kLowFirst>(lob, hib, q);
    simd128::V pieces[kPieces];
    unsigned int counts[kPieces];
    for (int j = 0; j < kPieces; ++j) {
        const unsigned int e = static_cast<unsigned int>(ends >> (8 * j)) & 0xFF;
        pieces[j] = simd128::Lookup(q[j], simd128::LoadTable(kLanes.shuffle[e]));
        counts[j] = kLanes.count[e];
    }
    PutPieces(w, pieces, counts);
    return t;
}

/* Eight three-byte characters, 24 bytes, in each 16-byte piece of x and
 * y (LoadThree: x holds bytes 0-15 of each group, y bytes 8-23): the
 * shuffles that gather, for character k, 16-bit lane k of A (lead byte
 * high, middle byte low) and of B (middle byte high, last byte low) from
 * x (.x) and y (.y); and the masks and patterns of a group's bytes as x
 * and y hold them (E0 under F0 for a lead, 80 under C0 for the others;
 * nothing for the bytes of y that x holds too). Repeated for each 16
 * bytes of a register. */
struct ThreeTable {
    unsigned char ax[32], ay[32], bx[32], by[32], mx[32], px[32], my[32], py[32];
};

constexpr ThreeTable MakeThreeTable()
{
    ThreeTable t{};
    for (int j = 0; j < 32; ++j) {
        const int k = (j % 16) / 2;
        const bool high = j % 2 == 1;
        const int a = high ? 3 * k : 3 * k + 1;
        const int b = high ? 3 * k + 1 : 3 * k + 2;
        t.ax[j] = static_cast<unsigned char>(a < 16 ? a : 0x80);
        t.ay[j] = static_cast<unsigned char>(a >= 16 ? a - 8 : 0x80);
        t.bx[j] = static_cast<unsigned char>(b < 16 ? b : 0x80);
        t.by[j] = static_cast<unsigned char>(b >= 16 ? b - 8 : 0x80);
        const int x = j % 16;
        t.mx[j] = x % 3 == 0 ? 0xF0 : 0xC0;
        t.px[j] = x % 3 == 0 ? 0xE0 : 0x80;
        const int y = x + 8;
        t.my[j] = x < 8 ? 0 : y % 3 == 0 ? 0xF0 : 0xC0;
        t.py[j] = x < 8 ? 0 : y % 3 == 0 ? 0xE0 : 0x80;
    }
    return t;
}

alignas(32) constexpr ThreeTable kThree = MakeThreeTable();

constexpr unsigned int kThreeBytes = 3 * kBytes / 2;

/* Where the three-byte steps left w.after stale (`untouched`), what follows
 * the output read from memory again, before a piece that is not a whole
 * group is put. */
RTE_KB void RereadAfter(Writer &w, bool &untouched)
{
    if (untouched) {
        w.after = simd128::Load(w.d);
        untouched = false;
    }
}

/* The three-byte characters at s (CJK text) that lead the kThreeBytes
 * bytes there, as units through w; returns the bytes taken, three a
 * character. Whole groups are stored exactly (StoreGroups), leaving
 * w.after as it was: `untouched` tells that the memory at w.d still holds
 * what it held before, to be read only when a partial store comes, so that
 * runs of such steps do not wait for target memory that is not in the cache
 * yet. Where kThreeLead, a step stopped within a group takes the whole
 * characters before the first byte out of the pattern (LeadChars) through
 * the writer; otherwise it takes the whole groups that lead. */
template <bool kLowFirst>
RTE_KB unsigned int ToUtf16Three(const unsigned char *s, Writer &w, bool &untouched)
{
    V x, y;
    LoadThree(s, x, y);
    const V okx = Eq8(And(x, Load(kThree.mx)), Load(kThree.px));
    const V oky = Eq8(And(y, Load(kThree.my)), Load(kThree.py));
    const unsigned int groups = GroupsOk(And(okx, oky));
    const bool whole = kThreeLead ? groups == kThreeBytes / 24 : groups != 0;
    const unsigned int chars = whole ? 8 * groups : kThreeLead ? LeadChars(okx, oky) : 0;
    if (chars == 0) {
        return 0;
    }
    const V a = Or(Shuffle(x, Load(kThree.ax)), Shuffle(y, Load(kThree.ay)));
    const V b = Or(Shuffle(x, Load(kThree.bx)), Shuffle(y, Load(kThree.by)));
    V u = Or(And(Shl16<4>(a), Set16(0xF000)),
             Or(And(Shr16<2>(b), Set16(0x0FC0)), And(b, Set16(0x003F))));
    u = kLowFirst ? u : Swap16(u);
    if (whole) {
        StoreGroups(w.d, u, groups);
        w.d += 16 * groups;
        untouched = true;
        return 24 * groups;
    }
    RereadAfter(w, untouched);
    constexpr int kGroups = static_cast<int>(kThreeBytes / 24);
    simd128::V pieces[kGroups];
    unsigned int counts[kGroups];
    GroupPieces(u, pieces);
    for (int j = 0; j < kGroups; ++j) {
        const unsigned int k = chars > 8u * j ? chars - 8u * j : 0;
        counts[j] = 2 * (k < 8 ? k : 8);
    }
    PutPieces(w, pieces, counts);
    return 3 * chars;
}

/* Blocks from s while a whole block and the writer's room are left (the
 * writer started at the target); `stop` as for ToUtf16Block. */
template <bool kLowFirst>
RTE_KB void ToUtf16Run(const unsigned char *&sRef, const unsigned char *srcEnd, Writer &w,
                       unsigned char *destEnd, bool &stop)
{
    /* A block's output and the 16 bytes after it that the writer restores. */
    constexpr ptrdiff_t kRoom = 2 * kBytes + 16;
    const unsigned char *s = sRef;
    stop = false;
    /* After a three-byte try that fails, the next block goes the general
     * way. */
    const unsigned char *threeAt = s;
    bool untouched = false;
    while (srcEnd - s >= static_cast<ptrdiff_t>(kBytes) && destEnd - w.d >= kRoom) {
        if ((s[0] & 0xF0) == 0xE0 && s >= threeAt &&
            srcEnd - s >= static_cast<ptrdiff_t>(kThreeBytes)) {
            const unsigned int taken = ToUtf16Three<kLowFirst>(s, w, untouched);
            if (taken == kThreeBytes) {
                s += kThreeBytes;
                continue;
            }
            s += taken;
            threeAt = s + 1;
            if (kThreeLead && s[0] < 0x80 && (s[1] & 0xF0) == 0xE0) {
                /* One ASCII byte (a space) between three-byte characters:
                 * its unit (the writer's Put of two bytes, what follows
                 * them shifted by a constant), and the three-byte step
                 * again after it. */
                RereadAfter(w, untouched);
                const simd128::V next = simd128::Load(w.d + 16);
                simd128::Store(w.d, simd128::From32(kLowFirst ? s[0] : uint32_t{s[0]} << 8));
                w.after = simd128::Concat<2>(w.after, next);
                w.d += 2;
                s += 1;
                threeAt = s;
                continue;
            }
            if (taken != 0) {
                continue;
            }
        }
        V v = Load(s);
        if (!AnyHigh(v)) {
            /* A run of ASCII: its blocks in a loop of their own, and what
             * follows the output read once at its end. */
            const V zero = Zero();
            unsigned char *d = w.d;
            StoreUnits<kLowFirst>(d, v, zero);
            s += kBytes;
            d += 2 * kBytes;
            while (srcEnd - s >= static_cast<ptrdiff_t>(kBytes) && destEnd - d >= kRoom &&
                   !AnyHigh(v = Load(s))) {
                StoreUnits<kLowFirst>(d, v, zero);
                s += kBytes;
                d += 2 * kBytes;
                /* Two blocks of ASCII in a row: four registers a test. */
                while (srcEnd - s >= 4 * ptrdiff_t{kBytes} &&
                       destEnd - d >= 8 * ptrdiff_t{kBytes} + 16) {
                    const V a = Load(s);
                    const V b = Load(s + kBytes);
                    const V c = Load(s + 2 * kBytes);
                    const V e = Load(s + 3 * kBytes);
                    if (AnyHigh(Or(Or(a, b), Or(c, e)))) {
                        break;
                    }
                    StoreUnits<kLowFirst>(d, a, zero);
                    StoreUnits<kLowFirst>(d + 2 * kBytes, b, zero);
                    StoreUnits<kLowFirst>(d + 4 * kBytes, c, zero);
                    StoreUnits<kLowFirst>(d + 6 * kBytes, e, zero);
                    s += 4 * kBytes;
                    d += 8 * kBytes;
                }
            }
            w.d = d;
            w.after = simd128::Load(d);
            untouched = false;
            if (srcEnd - s < static_cast<ptrdiff_t>(kBytes) || destEnd - d < kRoom) {
                break;
            }
            /* v is the block at s, not ASCII. */
        }
        RereadAfter(w, untouched);
        s += ToUtf16Block<kLowFirst>(v, w, stop);
        if (stop) {
            break;
        }
    }
    RereadAfter(w, untouched);
    sRef = s;
}
