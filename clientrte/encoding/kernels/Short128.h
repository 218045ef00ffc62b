/*
 * Short128.h -- the kernels of short texts at the entries of the 8-bit
 * converters and of the swap and UCS-2/UCS-4 routines, written once over
 * the baseline primitives of Simd128.h (SSE2 on x86-64, so every vector
 * level runs them; Advanced SIMD on AArch64). Private to the encoding
 * modules of the library and of its stand-ins; the entries of each level
 * call them (the AVX2 level below one 256-bit register, Fixed256.h). The
 * cases of whole registers are ShortBlocks.h, shared with Short256.h.
 *
 * A text of a few blocks goes without a loop and without a tail: loads of
 * 4, 8 or 16 bytes, the first ones from its start and the last ones ending
 * at its end, overlapping them when the length is not a multiple of the
 * block; each output block is stored where its source block's output
 * belongs, so the overlap is written twice with the same bytes. Every load
 * comes before the first store, so a target that lies over its own source
 * (narrowing in place) reads no converted byte. `swapped` is the unit
 * storage: low byte first (1) or high byte first (0). A kernel that
 * refuses a value returns false with nothing written; the caller's long
 * path then does the work and finds it.
 */
#ifndef CLIENTRTE_KERNELS_SHORT128_H
#define CLIENTRTE_KERNELS_SHORT128_H

#include <cstddef>
#include <cstdint>

#include "Simd128.h"

#if defined(RTE_HAVE_SIMD128)

namespace short128 {

using namespace simd128;

/* Longest texts the kernels take, in bytes (Swap, Widen) or characters. */
constexpr unsigned int kSwapMax = 64;
constexpr unsigned int kWidenMax = 64;
constexpr unsigned int kNarrowMax = 64;
constexpr unsigned int kUcs2ToUcs4Max = 32;
constexpr unsigned int kUcs4ToUcs2Max = 16;

/* n in [lo, hi], in one compare. */
RTE_K128_BASE bool Within(unsigned int n, unsigned int lo, unsigned int hi)
{
    return n - lo <= hi - lo;
}

constexpr std::size_t kBytes = 16;
#define RTE_KB RTE_K128_BASE
RTE_KB void StoreLowHalf(void *p, V v) { Store8(p, v); }
RTE_KB V SwapUnits(V v) { return Swap16(v); }
RTE_KB void StoreHighHalf(void *p, V v) { Store8(p, High8(v)); }
template <bool kLow>
RTE_KB V LoadWidened(const void *p)
{
    return WidenLo8<kLow>(Load8(p));
}
template <bool kLow>
RTE_KB void LoadWidenedPair(const void *p, V &lo, V &hi)
{
    const V v = Load(p);
    lo = WidenLo8<kLow>(v);
    hi = WidenHi8<kLow>(v);
}
#include "ShortBlocks.h"
#undef RTE_KB

/* Swaps the two bytes of each unit of `bytes` bytes (even, 4 to 128). */
RTE_K128_BASE void Swap(unsigned char *d, const unsigned char *s, size_t bytes)
{
    if (bytes < 8) {
        const V v = Swap16(ZipLo32(Load4(s), Load4(s + bytes - 4)));
        Store4(d, v);
        Store4(d + bytes - 4, Next<4>(v));
    } else if (bytes < 16) {
        const V a = Load8(s), b = Load8(s + bytes - 8);
        Store8(d, Swap16(a));
        Store8(d + bytes - 8, Swap16(b));
    } else {
        SwapFew(d, s, bytes);
    }
}

/* Widens n bytes (4 to 64) to units of their own value. */
RTE_K128_BASE void Widen(unsigned char *d, const unsigned char *s, size_t n, int swapped)
{
    if (n < 8) { /* bytes [0, 4) and [n - 4, n) in one register */
        const V v = ZipLo32(Load4(s), Load4(s + n - 4));
        const V w = swapped ? WidenLo8<true>(v) : WidenLo8<false>(v);
        Store8(d, w);
        Store8(d + 2 * (n - 4), High8(w));
    } else if (swapped) {
        WidenFew<true>(d, s, n);
    } else {
        WidenFew<false>(d, s, n);
    }
}

/* The low bytes of the 16 units of a and b (each below 0x100). */
RTE_K128_BASE V NarrowUnits(V a, V b, int swapped)
{
    return swapped ? Narrow16(a, b) : Narrow16(Shr16<8>(a), Shr16<8>(b));
}

/* Narrows n units (4 to 64) to bytes when none has a bit of `bits` (at
 * least 0xFF00) set. */
RTE_K128_BASE bool Narrow(unsigned char *d, const unsigned char *s, size_t n, int swapped,
                          unsigned int bits)
{
    const V mask = Set16(swapped ? bits : ((bits >> 8) | (bits << 8)) & 0xFFFF);
    if (n < 8) { /* units [0, 4) and [n - 4, n) in one register */
        const V v = Join8(Load8(s), Load8(s + 2 * (n - 4)));
        if (AnyBits(And(v, mask))) {
            return false;
        }
        const V out = NarrowUnits(v, v, swapped);
        Store4(d, out);
        Store4(d + n - 4, Next<4>(out));
        return true;
    }
    return swapped ? NarrowFew<true>(d, s, n, mask) : NarrowFew<false>(d, s, n, mask);
}

/* The bytes D8 of v. */
RTE_K128_BASE V D8Bytes(V v) { return Eq8(v, Set8(0xD8)); }

/* A unit from D800 to D8FF among the units whose D8Bytes are m, which UCS-4
 * refuses. */
RTE_K128_BASE bool AnyD8(V m, int swapped)
{
    return AnyBits(And(m, Set16(swapped ? 0xFF00 : 0x00FF)));
}

/* The values of the units of the low (Lo) or high half of v. */
RTE_K128_BASE V ValuesLo(V v, int swapped)
{
    return swapped ? ZipLo16(v, Zero()) : ZipLo16(Zero(), v);
}
RTE_K128_BASE V ValuesHi(V v, int swapped)
{
    return swapped ? ZipHi16(v, Zero()) : ZipHi16(Zero(), v);
}

/* UCS-2 to UCS-4 of the same storage, n units (4 to 32), when none is
 * D800 to D8FF. */
RTE_K128_BASE bool Ucs2ToUcs4(unsigned char *d, const unsigned char *s, size_t n, int swapped)
{
    if (n < 8) { /* units [0, 4) and [n - 4, n) in one register */
        const V v = Join8(Load8(s), Load8(s + 2 * (n - 4)));
        if (AnyD8(D8Bytes(v), swapped)) {
            return false;
        }
        Store(d, ValuesLo(v, swapped));
        Store(d + 4 * (n - 4), ValuesHi(v, swapped));
    } else if (n <= 16) {
        const V a = Load(s), b = Load(s + 2 * (n - 8));
        if (AnyD8(Or(D8Bytes(a), D8Bytes(b)), swapped)) {
            return false;
        }
        Store(d, ValuesLo(a, swapped));
        Store(d + 16, ValuesHi(a, swapped));
        Store(d + 4 * (n - 8), ValuesLo(b, swapped));
        Store(d + 4 * (n - 4), ValuesHi(b, swapped));
    } else {
        const V a = Load(s), b = Load(s + 16), c = Load(s + 2 * (n - 16)),
                e = Load(s + 2 * (n - 8));
        const V m = Or(Or(D8Bytes(a), D8Bytes(b)), Or(D8Bytes(c), D8Bytes(e)));
        if (AnyD8(m, swapped)) {
            return false;
        }
        Store(d, ValuesLo(a, swapped));
        Store(d + 16, ValuesHi(a, swapped));
        Store(d + 32, ValuesLo(b, swapped));
        Store(d + 48, ValuesHi(b, swapped));
        Store(d + 4 * (n - 16), ValuesLo(c, swapped));
        Store(d + 4 * (n - 12), ValuesHi(c, swapped));
        Store(d + 4 * (n - 8), ValuesLo(e, swapped));
        Store(d + 4 * (n - 4), ValuesHi(e, swapped));
    }
    return true;
}

/* The eight UCS-4 values of a and b as units in `out` when UCS-2 takes all
 * of them (below 0x10000, none D800 to D8FF). */
RTE_K128_BASE bool Ucs4Units(V a, V b, int swapped, V &out)
{
    const V upper = Set32(swapped ? 0xFFFF0000u : 0x0000FFFFu);
    const V d8Byte = Set32(swapped ? 0x0000FF00u : 0x00FF0000u);
    const V d8 = And(Or(D8Bytes(a), D8Bytes(b)), d8Byte);
    if (AnyBits(Or(And(Or(a, b), upper), d8))) {
        return false;
    }
    out = swapped ? Low16Of32(a, b) : High16Of32(a, b);
    return true;
}

/* UCS-4 to UCS-2 of the same storage, n values (4 to 16), when UCS-2 takes
 * all of them. */
RTE_K128_BASE bool Ucs4ToUcs2(unsigned char *d, const unsigned char *s, size_t n, int swapped)
{
    V x, y;
    if (n < 8) { /* values [0, 4) and [n - 4, n) */
        if (!Ucs4Units(Load(s), Load(s + 4 * (n - 4)), swapped, x)) {
            return false;
        }
        Store8(d, x);
        Store8(d + 2 * (n - 4), High8(x));
        return true;
    }
    const V a = Load(s), b = Load(s + 16), c = Load(s + 4 * (n - 8)), e = Load(s + 4 * (n - 4));
    if (!Ucs4Units(a, b, swapped, x) || !Ucs4Units(c, e, swapped, y)) {
        return false;
    }
    Store(d, x);
    Store(d + 2 * (n - 8), y);
    return true;
}

}  // namespace short128

#endif /* RTE_HAVE_SIMD128 */

#endif /* CLIENTRTE_KERNELS_SHORT128_H */
