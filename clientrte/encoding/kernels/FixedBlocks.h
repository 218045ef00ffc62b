/*
 * FixedBlocks.h -- the whole-register loops of the fixed-width kernels
 * (contract in Fixed128.h), written once over the primitives of the
 * namespace that includes this file: Fixed128.h includes it in fixed128
 * over simd128, Fixed256.h in fixed256 over simd256. No include guard: it
 * is one copy per register width. The includer defines kBytes (the
 * register's bytes), RTE_KB (block bodies, inlined) and RTE_KF (loops).
 *
 * Each loop does whole registers of source while the block is plain and
 * returns how far it got: fewer than a block left, or the block that
 * stopped it at the position returned. What is left is the tail's of the
 * includer (half blocks and the last block at the end at 128 bits, the
 * 128-bit kernel at 256). Narrowing and widening have a loop per width
 * (Fixed128.h, Fixed256.h), and so has the AVX2 swap (Fixed256.h says why).
 */

/* Swaps the two bytes of each unit, four registers a step, then one. */
RTE_KF std::size_t SwapBlocks(unsigned char *d, const unsigned char *s, std::size_t bytes)
{
    std::size_t i = 0;
    for (; bytes - i >= 4 * kBytes; i += 4 * kBytes) {
        const V a = Load(s + i);
        const V b = Load(s + i + kBytes);
        const V c = Load(s + i + 2 * kBytes);
        const V e = Load(s + i + 3 * kBytes);
        Store(d + i, Swap16(a));
        Store(d + i + kBytes, Swap16(b));
        Store(d + i + 2 * kBytes, Swap16(c));
        Store(d + i + 3 * kBytes, Swap16(e));
    }
    for (; bytes - i >= kBytes; i += kBytes) {
        Store(d + i, Swap16(Load(s + i)));
    }
    return i;
}

/* UCS-2 to UCS-4, kBytes / 2 units (kBytes at s, twice that at d), unless
 * one is D800 to D8FF. */
template <bool kLow>
RTE_KB V HighD8(V v)
{
    return And(Eq8(v, Set8(0xD8)), Set16(kLow ? 0xFF00 : 0x00FF));
}

template <bool kLow>
RTE_KB void WidenUnits(unsigned char *d, V v)
{
    Store(d, WidenLo16<kLow>(v));
    Store(d + kBytes, WidenHi16<kLow>(v));
}

template <bool kLow>
RTE_KB bool ToUcs4Block(unsigned char *d, const unsigned char *s)
{
    const V v = Load(s);
    if (AnyBits(HighD8<kLow>(v))) {
        return false;
    }
    WidenUnits<kLow>(d, v);
    return true;
}

/* Two blocks a step while there are, one test for both, then one. */
template <bool kLow>
RTE_KF unsigned int Ucs2ToUcs4Blocks(unsigned char *d, const unsigned char *s, unsigned int n)
{
    std::size_t i = 0; /* byte offsets 2 * i, 4 * i may pass 4 GiB */
    for (; n - i >= kBytes; i += kBytes) {
        const V a = Load(s + 2 * i);
        const V b = Load(s + 2 * i + kBytes);
        if (AnyBits(Or(HighD8<kLow>(a), HighD8<kLow>(b)))) {
            break;
        }
        WidenUnits<kLow>(d + 4 * i, a);
        WidenUnits<kLow>(d + 4 * i + 2 * kBytes, b);
    }
    for (; n - i >= kBytes / 2; i += kBytes / 2) {
        if (!ToUcs4Block<kLow>(d + 4 * i, s + 2 * i)) {
            break;
        }
    }
    return static_cast<unsigned int>(i);
}

/* UCS-4 to UCS-2, kBytes / 2 values (twice kBytes at s, kBytes at d), when
 * each is below 0x10000 and not D800 to D8FF. */
template <bool kLow>
RTE_KB bool ToUcs2Block(unsigned char *d, const unsigned char *s)
{
    const V a = Load(s);
    const V b = Load(s + kBytes);
    /* As lanes: high first b0 b1 b2 b3 is b3 << 24 | b2 << 16 | b1 << 8 | b0. */
    const V upper = Set32(kLow ? 0xFFFF0000u : 0x0000FFFFu);
    const V d8 = And(Or(Eq8(a, Set8(0xD8)), Eq8(b, Set8(0xD8))),
                     Set32(kLow ? 0x0000FF00u : 0x00FF0000u));
    if (AnyBits(Or(And(Or(a, b), upper), d8))) {
        return false;
    }
    Store(d, kLow ? Low16Of32(a, b) : High16Of32(a, b));
    return true;
}

template <bool kLow>
RTE_KF unsigned int Ucs4ToUcs2Blocks(unsigned char *d, const unsigned char *s, unsigned int n)
{
    std::size_t i = 0; /* byte offsets 2 * i, 4 * i may pass 4 GiB */
    for (; n - i >= kBytes / 2; i += kBytes / 2) {
        if (!ToUcs2Block<kLow>(d + 2 * i, s + 4 * i)) {
            break;
        }
    }
    return static_cast<unsigned int>(i);
}
