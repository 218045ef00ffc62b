/*
 * FromUtf16Blocks.h -- the UTF-16 to UTF-8 block algorithm (contract and
 * writer in Utf16_128.h), written once over the primitives of the namespace
 * that includes it: FromUtf16_128.h includes it in from_utf16_128 over
 * simd128 (eight units a block), FromUtf16_128x2.h in from_utf16_128x2 over
 * the register pairs of simd128x2 and FromUtf16_256.h in from_utf16_256
 * over simd256 (16 units). No include guard: it is one copy per register
 * width. The includer defines kBytes (the register's bytes), kFromRoom (the
 * target room a block needs), RTE_KB (inlined bodies), the writer of
 * Utf16_128.h, AnyBitsIn, HighBits, the piece vocabulary (kPieces, Piece,
 * PieceZipLo16/Hi16, NarrowPiece), HighLanes with kLaneBits (a 16-bit lane
 * mask as kLaneBits bits a lane), ClassMasks, LaneMasks, PutThree,
 * kThreeStep (whether blocks of three-byte units have a case of their own),
 * kClassesFirst (how the loop tests a block, see FromUtf16Loop) and
 * kRunReload (whether a run of ASCII loads registers again rather than
 * keep them) and kAsciiByShift (whether a register of units as values is
 * tested for ASCII by a shift rather than a mask).
 *
 * Lanes: a block's units are values in the 16-bit lanes of u. Their classes
 * come as two bits a unit (UnitClasses: bit 2 i for ASCII, 2 i + 1 for
 * below 0x800), so that byte j holds those of group j (units 4 j to 4 j +
 * 3) as its kBmpRows index. The cases with kPairs and kGroups take the
 * masks as ClassMasks gives them (16 bits a piece, its eight ASCII bits,
 * then its eight bits below 0x800), which gives kPairs its index per piece
 * as it is; the cases that need them as bit i for unit i reorder them
 * (InUnitOrder), as LaneMasks gives the pair starts. Output goes to the
 * writer in 16-byte pieces, piece i of a register being its bytes 16 i to
 * 16 i + 15; the PieceZip primitives interleave within a piece, so that of
 * two registers zipped by 16-bit lanes the low one holds groups 0, 2, ...
 * and the high one groups 1, 3, ..., and group j is piece j / 2 of the one
 * for j % 2.
 *
 * The cases of a block:
 * - Runs of ASCII: two registers of units narrowed to one of bytes and
 *   stored whole, in a loop of their own that reads what follows the
 *   output once, at its end.
 * - Two registers of units below 0x800, not all ASCII (European text): as
 *   in the block case below, both registers' pieces put at once.
 * - Units below 0x800 only: each unit's lead and trailing byte in its
 *   16-bit lane, squeezed piece by piece by kPairs, indexed by the eight
 *   ASCII bits of the piece's units (the trailing byte of ASCII dropped).
 *   Where that is at least a piece (16 units), a block of ASCII alone is
 *   narrowed to bytes instead.
 * - Three bytes a unit (CJK), where kThreeStep: PutThree stores each
 *   unit's lead, middle and last byte, 3 kBytes / 2 bytes.
 * - One to three bytes a unit, no surrogate: in each unit's 32-bit lane
 *   its three-byte lead and middle byte, then its last byte (the unit
 *   itself if ASCII) and its two-byte lead; a group of four lanes squeezed
 *   by kBmpRows, indexed by byte j of the unit classes. No branch on the
 *   mix, which text mixing ASCII with CJK makes unpredictable.
 * - ASCII up to a high surrogate with a low one after it (a few characters
 *   beyond the first plane among ASCII): those units as bytes, the pair's
 *   four bytes formed from the units in memory, and where ASCII alone
 *   follows to the block's end, that too. A high surrogate as the last
 *   unit of a full block after ASCII: the ASCII as bytes, the surrogate
 *   left to the next block.
 * - Anything else: each unit's bytes (lead, second, third, fourth) in its
 *   32-bit lane, a surrogate pair's four in the high unit's lane, squeezed
 *   by kGroups: bit i of the index for ASCII, 4 + i below 0x800, 8 + i a
 *   pair; "ASCII but not below 0x800" leaves a lane out (the low half of a
 *   pair, a unit after the block's end). A high surrogate as the block's
 *   last unit waits for the next block.
 */

constexpr unsigned int kUnits = kBytes / 2;
/* Every unit's bit of a class mask. */
constexpr unsigned int kAllUnits = (1u << kUnits) - 1;
/* Whether a full block's output (a byte a unit at least) fills a piece. */
constexpr bool kWideBlock = kUnits >= 16;

/* The low byte of each 16-bit group of c, bit i for unit i. */
RTE_KB unsigned int InUnitOrder(unsigned int c)
{
    unsigned int r = 0;
    for (int i = 0; i < kPieces; ++i) {
        r |= ((c >> (16 * i)) & 0xFF) << (8 * i);
    }
    return r;
}

/* The units of a block as values in 16-bit lanes. */
template <bool kLowFirst>
RTE_KB V Units(V bytes)
{
    return kLowFirst ? bytes : Swap16(bytes);
}

/* Two registers of ASCII units (as stored) as one of bytes. */
template <bool kLowFirst>
RTE_KB V AsciiBytes(V a, V b)
{
    return kLowFirst ? Narrow16(a, b) : Narrow16(Shr16<8>(a), Shr16<8>(b));
}

/* Whether a register of units (as stored) is all ASCII: where kAsciiByShift
 * and they are values, by a shift, which needs no constant. */
template <bool kLowFirst>
RTE_KB bool AllAscii(V a)
{
    return kAsciiByShift && kLowFirst ? !AnyBits(Shr16<7>(a))
                                      : !AnyBitsIn(a, Const16<(kLowFirst ? 0xFF80 : 0x80FF)>());
}

/* The unit stored at p. */
template <bool kLowFirst>
RTE_KB uint32_t UnitAt(const unsigned char *p)
{
    return kLowFirst ? (uint32_t{p[1]} << 8) | p[0] : (uint32_t{p[0]} << 8) | p[1];
}

/* One block of kUnits units u, stored at s (`valid` of them in the source,
 * at least one), as UTF-8 through w. Returns the units taken; `stop` tells
 * that none could be. */
/* Units below 2^kBits. */
template <int kBits>
RTE_KB V UnitsBelow(V u)
{
    return Eq16(Shr16<kBits>(u), Zero());
}

/* Two bits a unit, unit i's at 2 i (ASCII) and 2 i + 1 (below 0x800), from
 * the masks of those; byte j holds group j's (units 4 j to 4 j + 3) kBmpRows
 * index. */
RTE_KB uint64_t UnitClasses(V isAscii, V isTwo)
{
    return HighBits(And(isTwo, Or(isAscii, Const16<0xFF00>())));
}
constexpr uint64_t kClassBits = kUnits == 16 ? 0xFFFFFFFFu : 0xFFFFu;
constexpr uint64_t kTwoClassBits = kClassBits & 0xAAAAAAAAu;

/* Units below 0x800 as byte pairs in their 16-bit lanes: lead, then the
 * trailing byte (ASCII as it is, high byte zero). */
RTE_KB V TwoBytePairs(V u, V isAscii)
{
    return Select(isAscii, u,
                  Or(Or(Shr16<6>(u), And(Shl16<8>(u), Const16<0x3F00>())), Const16<0x80C0>()));
}

/* One block of kUnits units u, stored at s (`valid` of them in the source,
 * at least one), as UTF-8 through w. Returns the units taken; `stop` tells
 * that none could be. */
template <bool kLowFirst>
RTE_KB unsigned int FromUtf16Block(const unsigned char *s, const V u, unsigned int valid, Writer &w,
                                   bool &stop)
{
    const V x3F = Const16<0x3F>();
    const V x80 = Const16<0x80>();
    const V isAscii = UnitsBelow<7>(u);
    const V top5 = Shr16<11>(u);
    const V isTwo = Eq16(top5, Zero());
    const uint64_t unitClasses = UnitClasses(isAscii, isTwo);
    stop = false;
    if (valid == kUnits && (unitClasses & kTwoClassBits) == kTwoClassBits) {
        if (kWideBlock && unitClasses == kClassBits) {
            Put(w, NarrowPiece(u), kUnits);
            return kUnits;
        }
        const unsigned int classes = ClassMasks(isAscii, isTwo);
        const V pairs = TwoBytePairs(u, isAscii);
        simd128::V pieces[kPieces];
        unsigned int counts[kPieces];
        for (int i = 0; i < kPieces; ++i) {
            const unsigned int a = (classes >> (16 * i)) & 0xFF;
            pieces[i] = simd128::Lookup(Piece(pairs, i), simd128::LoadTable(kPairs.shuffle[a]));
            counts[i] = kPairs.count[a];
        }
        PutPieces<kWideBlock>(w, pieces, counts);
        return kUnits;
    }
    const V isSurrogate = Eq16(top5, Const16<(0xD800 >> 11)>());
    if (valid == kUnits && !AnyHigh(isSurrogate)) {
        /* No surrogate: one to three bytes a unit. In each 32-bit lane the
         * unit's lead and middle byte of three, then its last byte (the
         * unit itself if ASCII) and its lead of two. */
        if (kThreeStep && unitClasses == 0) {
            PutThree(w, Or(Shr16<12>(u), Const16<0xE0>()), Or(And(Shr16<6>(u), x3F), x80),
                     Or(And(u, x3F), x80));
            return kUnits;
        }
        const V mid = And(Shl16<2>(u), Const16<0x3F00>());
        const V first2 = Or(Or(mid, Shr16<12>(u)), Const16<0x80E0>());
        const V rest2 = Select(isAscii, u, Or(Or(mid, And(u, x3F)), Const16<0xC080>()));
        const V g[2] = {PieceZipLo16(first2, rest2), PieceZipHi16(first2, rest2)};
        simd128::V pieces[2 * kPieces];
        unsigned int counts[2 * kPieces];
        for (int j = 0; j < 2 * kPieces; ++j) {
            const unsigned char *row = kBmpRows.row[(unitClasses >> (8 * j)) & 0xFF];
            pieces[j] = simd128::Lookup(Piece(g[j % 2], j / 2), simd128::LoadTable(row));
            counts[j] = row[15];
        }
        PutPieces<kWideBlock>(w, pieces, counts);
        return kUnits;
    }
    const unsigned int surrogates = HighLanes(isSurrogate);
    if (surrogates != 0) {
        /* The first surrogate, at p: a high one after ASCII alone. */
        const unsigned int p = static_cast<unsigned int>(__builtin_ctz(surrogates)) / kLaneBits;
        const uint64_t before = (uint64_t{1} << (2 * p)) - 1;
        if ((unitClasses & before) == before && (UnitAt<kLowFirst>(s + 2 * p) & 0xFC00) == 0xD800) {
            if (p + 1 == kUnits && valid == kUnits) {
                /* Its low half is in the next block. */
                Put(w, NarrowPiece(u), p);
                return p;
            }
            const uint32_t lowUnit = p + 1 < valid ? UnitAt<kLowFirst>(s + 2 * p + 2) : 0;
            if ((lowUnit & 0xFC00) == 0xDC00) {
                const uint32_t v = ((UnitAt<kLowFirst>(s + 2 * p) - 0xD800) << 10) +
                                   (lowUnit - 0xDC00) + 0x10000;
                const uint32_t four = (0xF0 | (v >> 18)) | ((0x80 | ((v >> 12) & 0x3F)) << 8) |
                                      ((0x80 | ((v >> 6) & 0x3F)) << 16) |
                                      ((0x80 | (v & 0x3F)) << 24);
                const simd128::V bytes = NarrowPiece(u);
                if (valid == kUnits && (unitClasses | (uint64_t{0xF} << (2 * p))) == kClassBits) {
                    /* ASCII after the pair too: the whole block. */
                    PutPieces<kWideBlock>(
                        w, {bytes, simd128::From32(four), simd128::NextBy(bytes, p + 2)},
                        {p, 4, kUnits - p - 2});
                    return kUnits;
                }
                if (p != 0) {
                    Put(w, bytes, p);
                }
                Put(w, simd128::From32(four), 4);
                return p + 2;
            }
        }
    }
    const unsigned int classes = ClassMasks(isAscii, isTwo);
    const V last = Or(And(u, x3F), x80);
    const V isHigh = Eq16(And(u, Const16<0xFC00>()), Const16<0xD800>());
    const unsigned int highs = HighLanes(isHigh);
    const V lead3 = Or(Shr16<12>(u), Const16<0xE0>());
    const V up6 = Shr16<6>(u);
    const V lead2 = Or(up6, Const16<0xC0>());
    const V mid = Or(And(up6, x3F), x80);
    simd128::V pieces[2 * kPieces];
    unsigned int counts[2 * kPieces];
    V lead = Select(isAscii, u, Select(isTwo, lead2, lead3));
    V second = Select(isTwo, last, mid);
    V third = last;
    V fourth = Zero();
    unsigned int t = valid;
    unsigned int starts = 0;
    if (highs != 0) {
        if (((highs >> (kLaneBits * (t - 1))) & 1) != 0) {
            --t;
        }
        const V next = Next<2>(u);
        const V start = And(isHigh, Eq16(And(next, Const16<0xFC00>()), Const16<0xDC00>()));
        /* The value's bits above the low ten, plus 0x10000. */
        const V x = Add16(And(u, Const16<0x3FF>()), Const16<0x40>());
        lead = Select(start, Or(Shr16<8>(x), Const16<0xF0>()), lead);
        second = Select(start, Or(And(Shr16<2>(x), x3F), x80), second);
        third = Select(
            start,
            Or(Or(Shl16<4>(And(x, Const16<3>())), And(Shr16<6>(next), Const16<0x0F>())), x80),
            third);
        fourth = Or(And(next, x3F), x80);
        starts = LaneMasks(start, Zero()) & kAllUnits;
    }
    const V first2 = Pack16(lead, second);
    const V rest2 = Pack16(third, fourth);
    const V g[2] = {PieceZipLo16(first2, rest2), PieceZipHi16(first2, rest2)};
    const unsigned int ascii = InUnitOrder(classes);
    const unsigned int two = InUnitOrder(classes >> 8);
    const unsigned int keep = (1u << t) - 1;
    const unsigned int lows = (starts << 1) & kAllUnits;
    const unsigned int asciiKept = ((ascii | lows) & keep) | (~keep & kAllUnits);
    const unsigned int twoKept = two & keep & ~lows;
    const unsigned int pairs = starts & keep;
    for (int j = 0; j < 2 * kPieces; ++j) {
        const unsigned int i = ((asciiKept >> (4 * j)) & 0x0F) |
                               (((twoKept >> (4 * j)) & 0x0F) << 4) |
                               (((pairs >> (4 * j)) & 0x0F) << 8);
        pieces[j] = simd128::Lookup(Piece(g[j % 2], j / 2), simd128::LoadTable(kGroups.shuffle[i]));
        counts[j] = kGroups.count[i];
    }
    PutPieces(w, pieces, counts);
    stop = t == 0;
    return t;
}

/* Two registers of units a and b (values) all below 0x800, as in the
 * block case of those: 2 kPieces pieces through one PutPieces, which then
 * needs no window over what the previous one left. */
RTE_KB void PutTwoByteRegisters(Writer &w, V a, V b)
{
    const V u[2] = {a, b};
    const V isAscii[2] = {UnitsBelow<7>(u[0]), UnitsBelow<7>(u[1])};
    const unsigned int ascii = ClassMasks(isAscii[0], isAscii[1]);
    simd128::V pieces[2 * kPieces];
    unsigned int counts[2 * kPieces];
    for (int r = 0; r < 2; ++r) {
        const V pairs = TwoBytePairs(u[r], isAscii[r]);
        for (int i = 0; i < kPieces; ++i) {
            const unsigned int m = (ascii >> (16 * i + 8 * r)) & 0xFF;
            pieces[r * kPieces + i] = simd128::Lookup(Piece(pairs, i),
                                                      simd128::LoadTable(kPairs.shuffle[m]));
            counts[r * kPieces + i] = kPairs.count[m];
        }
    }
    PutPieces<true>(w, pieces, counts);
}

/* A run of ASCII from s, whose first two registers a and b (as stored)
 * are ASCII and fit the target: its steps in a loop of their own, four
 * registers a test where the run and the room go on, and what follows the
 * output read once at its end. */
template <bool kLowFirst>
RTE_KB void AsciiRun(const unsigned char *&s, V a, V b, const unsigned char *sLast, Writer &w,
                     const unsigned char *dLast)
{
    const V notAscii = Const16<(kLowFirst ? 0xFF80 : 0x80FF)>();
    unsigned char *d = w.d;
    Store(d, AsciiBytes<kLowFirst>(a, b));
    s += 2 * kBytes;
    d += kBytes;
    for (;;) {
        if (sLast - s >= 3 * kBytes && dLast - d >= kBytes) {
            a = Load(s);
            b = Load(s + kBytes);
            V c = Load(s + 2 * kBytes);
            V e = Load(s + 3 * kBytes);
            /* Expected, so that a long run's steps are the straight path
             * (laid out after the test, they went 12% slower). */
            if (__builtin_expect(!AnyBitsIn(Or(Or(a, b), Or(c, e)), notAscii), 1)) {
                Store(d, AsciiBytes<kLowFirst>(a, b));
                if (kRunReload) {
                    c = Load(s + 2 * kBytes);
                    e = Load(s + 3 * kBytes);
                }
                Store(d + kBytes, AsciiBytes<kLowFirst>(c, e));
                s += 4 * kBytes;
                d += 2 * kBytes;
                continue;
            }
        } else if (sLast - s < kBytes || d > dLast) {
            break;
        } else {
            a = Load(s);
            b = Load(s + kBytes);
        }
        if (AnyBitsIn(Or(a, b), notAscii)) {
            break;
        }
        Store(d, AsciiBytes<kLowFirst>(a, b));
        s += 2 * kBytes;
        d += kBytes;
    }
    w.d = d;
    w.after = simd128::Load(d);
}

/* Blocks of kUnits units from s to UTF-8 through w while the source has a
 * block and the target room for it; runs of ASCII two registers a step,
 * and so units below 0x800 where the target has room for two registers'
 * output. The first block must fit. Returns whether a block could take
 * nothing. */
template <bool kLowFirst>
RTE_KB bool FromUtf16Loop(const unsigned char *&s, const unsigned char *srcEnd, Writer &w,
                          const unsigned char *destEnd)
{
    /* Where the last block can start in the source and the target (the
     * caller has seen that the first one fits). */
    const unsigned char *const sLast = srcEnd - kBytes;
    const unsigned char *const dLast = destEnd - kFromRoom;
    {
        /* A text that starts with a run of ASCII: the run before the loop,
         * so that one which ends the text returns without the constants
         * of the blocks below (set up ahead of the loop). The first block
         * is tested with no bound (it fits) and no constant, so that text
         * which starts otherwise pays three instructions for it. */
        const V a = Load(s);
        if (AllAscii<kLowFirst>(a) && sLast - s >= kBytes) {
            const V b = Load(s + kBytes);
            if (AllAscii<kLowFirst>(b)) {
                AsciiRun<kLowFirst>(s, a, b, sLast, w, dLast);
                if (s > sLast || w.d > dLast) {
                    return false;
                }
            }
        }
    }
    while (s <= sLast && w.d <= dLast) {
        V a = Load(s);
        const V u = Units<kLowFirst>(a);
        /* Any unit from 0x800 on ends both cases below. The block's class
         * masks tell it where kClassesFirst (the block below computes the
         * same, so a block of CJK pays nothing more); elsewhere tests of
         * their own cost text below 0x800 less than the masks. */
        const uint64_t classes = kClassesFirst
                                     ? UnitClasses(UnitsBelow<7>(u), Eq16(Shr16<11>(u), Zero()))
                                     : 0;
        const bool twoA = kClassesFirst ? (classes & kTwoClassBits) == kTwoClassBits
                                        : !AnyBits(Shr16<11>(u));
        if (twoA && s + kBytes <= sLast) {
            V b = Load(s + kBytes);
            const V ub = Units<kLowFirst>(b);
            if (!AnyBits(Shr16<11>(ub))) {
                const bool asciiA = kClassesFirst ? classes == kClassBits : true;
                if (asciiA && !AnyBits(Shr16<7>(kClassesFirst ? ub : Or(u, ub)))) {
                    AsciiRun<kLowFirst>(s, a, b, sLast, w, dLast);
                    continue;
                }
                if (dLast - w.d >= 2 * kBytes + 16 - kFromRoom) {
                    PutTwoByteRegisters(w, u, ub);
                    s += 2 * kBytes;
                    continue;
                }
            }
            /* a is the block at s. */
        }
        bool stop;
        s += 2 * FromUtf16Block<kLowFirst>(s, u, kUnits, w, stop);
        if (stop) {
            return true;
        }
    }
    return false;
}
