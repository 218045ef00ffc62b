/*
 * ShortBlocks.h -- the short-text kernels of whole registers (contract in
 * Short128.h): the UCS-2 byte swap, narrowing units to bytes and widening
 * bytes to units, for texts of one to eight registers, written once over
 * the primitives of the namespace that includes this file: Short128.h
 * includes it in short128 over simd128, Short256.h in short256 over
 * simd256. No include guard: it is one copy per register width.
 *
 * The includer defines kBytes (the register's bytes), RTE_KB (inlined
 * bodies), and three helpers of its width: StoreLowHalf and StoreHighHalf
 * (the kBytes / 2 low or high bytes of a register stored),
 * LoadWidened<kLow> (the kBytes / 2 bytes at p as units of their own value,
 * low byte first when kLow), SwapUnits (Swap16 in the width's cheapest
 * form) and LoadWidenedPair<kLow> (the kBytes bytes at
 * p so, in two registers: whichever loads suit the width).
 *
 * A text goes without a loop: the first registers from its start, the
 * last ones ending at its end, overlapping them when the length is not a
 * multiple of the register; all loads come before the first store, so a
 * target over its own source reads no converted byte. kLow is the unit
 * storage: low byte first (true) or high byte first.
 */

/* Units per register. */
constexpr std::size_t kUnits = kBytes / 2;

/* Swaps the two bytes of each unit of `bytes` bytes (even, kBytes to
 * 8 * kBytes). */
RTE_KB void SwapFew(unsigned char *d, const unsigned char *s, std::size_t bytes)
{
    if (bytes <= 2 * kBytes) {
        const V a = Load(s), b = Load(s + bytes - kBytes);
        Store(d, SwapUnits(a));
        Store(d + bytes - kBytes, SwapUnits(b));
    } else if (bytes <= 4 * kBytes) {
        const V a = Load(s), b = Load(s + kBytes);
        const V c = Load(s + bytes - 2 * kBytes), e = Load(s + bytes - kBytes);
        Store(d, SwapUnits(a));
        Store(d + kBytes, SwapUnits(b));
        Store(d + bytes - 2 * kBytes, SwapUnits(c));
        Store(d + bytes - kBytes, SwapUnits(e));
    } else {
        const unsigned char *const t = s + bytes - 4 * kBytes;
        const V a0 = Load(s), a1 = Load(s + kBytes), a2 = Load(s + 2 * kBytes),
                a3 = Load(s + 3 * kBytes);
        const V e0 = Load(t), e1 = Load(t + kBytes), e2 = Load(t + 2 * kBytes),
                e3 = Load(t + 3 * kBytes);
        unsigned char *const u = d + bytes - 4 * kBytes;
        Store(d, SwapUnits(a0));
        Store(d + kBytes, SwapUnits(a1));
        Store(d + 2 * kBytes, SwapUnits(a2));
        Store(d + 3 * kBytes, SwapUnits(a3));
        Store(u, SwapUnits(e0));
        Store(u + kBytes, SwapUnits(e1));
        Store(u + 2 * kBytes, SwapUnits(e2));
        Store(u + 3 * kBytes, SwapUnits(e3));
    }
}

/* The units of a, then of b, as their low bytes (each unit below 0x100). */
template <bool kLow>
RTE_KB V NarrowPair(V a, V b)
{
    return kLow ? Narrow16(a, b) : Narrow16(Shr16<8>(a), Shr16<8>(b));
}

/* Narrows n units (kUnits to 8 * kUnits) to bytes when none has a bit of
 * `mask` (as lanes) set; false, with nothing written, otherwise. */
template <bool kLow>
RTE_KB bool NarrowFew(unsigned char *d, const unsigned char *s, std::size_t n, V mask)
{
    if (n <= 2 * kUnits) {
        const V a = Load(s), b = Load(s + 2 * n - kBytes);
        if (AnyBits(And(Or(a, b), mask))) {
            return false;
        }
        const V out = NarrowPair<kLow>(a, b);
        StoreLowHalf(d, out);
        StoreHighHalf(d + n - kUnits, out);
    } else if (n <= 4 * kUnits) {
        const V a0 = Load(s), a1 = Load(s + kBytes);
        const V e0 = Load(s + 2 * n - 2 * kBytes), e1 = Load(s + 2 * n - kBytes);
        if (AnyBits(And(Or(Or(a0, a1), Or(e0, e1)), mask))) {
            return false;
        }
        Store(d, NarrowPair<kLow>(a0, a1));
        Store(d + n - kBytes, NarrowPair<kLow>(e0, e1));
    } else {
        const unsigned char *const t = s + 2 * n - 4 * kBytes;
        const V a0 = Load(s), a1 = Load(s + kBytes), b0 = Load(s + 2 * kBytes),
                b1 = Load(s + 3 * kBytes);
        const V c0 = Load(t), c1 = Load(t + kBytes), e0 = Load(t + 2 * kBytes),
                e1 = Load(t + 3 * kBytes);
        const V any = Or(Or(Or(a0, a1), Or(b0, b1)), Or(Or(c0, c1), Or(e0, e1)));
        if (AnyBits(And(any, mask))) {
            return false;
        }
        Store(d, NarrowPair<kLow>(a0, a1));
        Store(d + kBytes, NarrowPair<kLow>(b0, b1));
        Store(d + n - 2 * kBytes, NarrowPair<kLow>(c0, c1));
        Store(d + n - kBytes, NarrowPair<kLow>(e0, e1));
    }
    return true;
}

/* Widens n bytes (kUnits to 8 * kUnits) to units of their own value. */
template <bool kLow>
RTE_KB void WidenFew(unsigned char *d, const unsigned char *s, std::size_t n)
{
    if (n <= 2 * kUnits) {
        const V a = LoadWidened<kLow>(s), b = LoadWidened<kLow>(s + n - kUnits);
        Store(d, a);
        Store(d + 2 * n - kBytes, b);
    } else if (n <= 4 * kUnits) {
        V a0, a1, e0, e1;
        LoadWidenedPair<kLow>(s, a0, a1);
        LoadWidenedPair<kLow>(s + n - kBytes, e0, e1);
        Store(d, a0);
        Store(d + kBytes, a1);
        Store(d + 2 * n - 2 * kBytes, e0);
        Store(d + 2 * n - kBytes, e1);
    } else {
        const unsigned char *const t = s + n - 2 * kBytes;
        V a0, a1, a2, a3, e0, e1, e2, e3;
        LoadWidenedPair<kLow>(s, a0, a1);
        LoadWidenedPair<kLow>(s + kBytes, a2, a3);
        LoadWidenedPair<kLow>(t, e0, e1);
        LoadWidenedPair<kLow>(t + kBytes, e2, e3);
        unsigned char *const u = d + 2 * n - 4 * kBytes;
        Store(d, a0);
        Store(d + kBytes, a1);
        Store(d + 2 * kBytes, a2);
        Store(d + 3 * kBytes, a3);
        Store(u, e0);
        Store(u + kBytes, e1);
        Store(u + 2 * kBytes, e2);
        Store(u + 3 * kBytes, e3);
    }
}
