/*
 * ToUtf16_128.h -- the UTF-8 to UTF-16 block kernels of the 128-bit levels
 * (SSSE3, Advanced SIMD) in blocks of one register: the algorithm of
 * ToUtf16Blocks.h over the primitives of Simd128.h, 16 bytes a block, and
 * the last short block. They take what the 32-byte blocks (ToUtf16_128x2.h)
 * and the AVX2 ones (ToUtf16_256.h) leave. The contract and the writer are
 * in Utf16_128.h. Private to KORVA_UTF8Basis.cpp.
 *
 * Here the byte masks of a block are gathered in one integer (ByteMasks:
 * one movemask a mask on SSSE3, one pairwise-add chain for four masks on
 * Advanced SIMD), and the three-byte step takes one group of eight
 * characters. The last block, shorter than 16 bytes or without room for
 * the writer, is read with a partial load filled up with FF (which cannot
 * be taken) and written through the writer or a scratch block.
 */
#ifndef CLIENTRTE_KERNELS_TOUTF16_128_H
#define CLIENTRTE_KERNELS_TOUTF16_128_H

#include <cstddef>
#include <cstdint>

#include "Simd128.h"
#include "Utf16Tables.h"
#include "Utf16_128.h"

#if defined(RTE_HAVE_SIMD128)

namespace to_utf16_128 {

using namespace simd128;
using utf16_128::Finish;
using utf16_128::PutPieces;
using utf16_128::Start;
using utf16_128::Writer;
using utf16_tables::Ends;
using utf16_tables::kLanes;
using utf16_tables::Usable;

constexpr unsigned int kBytes = 16;
#define RTE_KB RTE_K128

/* The 16-bit masks of byte masks a to d, from one gathering of their bits. */
RTE_KB void ClassBits(V a, V b, V c, V d, uint64_t &ma, uint64_t &mb, uint64_t &mc, uint64_t &md)
{
    const uint64_t m = ByteMasks(a, b, c, d);
    ma = m & 0xFFFF;
    mb = (m >> 16) & 0xFFFF;
    mc = (m >> 32) & 0xFFFF;
    md = m >> 48;
}
RTE_KB void ClassBits2(V a, V b, uint64_t &ma, uint64_t &mb)
{
    const uint64_t m = ByteMasks(a, b);
    ma = m & 0xFFFF;
    mb = (m >> 16) & 0xFFFF;
}

/* The units of bytes 0-7 and 8-15 of lob and hib. */
template <bool kLowFirst>
RTE_KB void UnitPieces(V lob, V hib, V (&q)[2])
{
    q[0] = kLowFirst ? ZipLo8(lob, hib) : ZipLo8(hib, lob);
    q[1] = kLowFirst ? ZipHi8(lob, hib) : ZipHi8(hib, lob);
}
template <bool kLowFirst>
RTE_KB void StoreUnits(unsigned char *d, V lob, V hib)
{
    V q[2];
    UnitPieces<kLowFirst>(lob, hib, q);
    Store(d, q[0]);
    Store(d + 16, q[1]);
}
/* Bytes 0-15 and 8-23 at p. */
RTE_KB void LoadThree(const unsigned char *p, V &x, V &y)
{
    x = Load(p);
    y = Load(p + 8);
}
/* 1 when the group's bytes are all as they must be (ok all ones), else 0. */
RTE_KB unsigned int GroupsOk(V ok) { return All(ok) ? 1 : 0; }
/* The units of the one group, exactly. */
RTE_KB void StoreGroups(unsigned char *d, V u, unsigned int) { Store(d, u); }
/* A step stopped within a group takes the whole characters before the
 * stop (LeadChars). */
constexpr bool kThreeLead = true;
/* The whole characters before the first byte that fails the group's
 * pattern (okx for bytes 0-15, oky lanes 8-15 for bytes 16-23): at most 7,
 * since a failing group has such a byte. */
RTE_KB unsigned int LeadChars(V okx, V oky)
{
    const uint64_t badx = ~uint64_t{HighMarks(okx)};
    const unsigned int fx = badx == 0 ? 64 : static_cast<unsigned int>(__builtin_ctzll(badx));
    if (fx < 16 * kMarkBits) {
        return fx / kMarkBits / 3;
    }
    const uint64_t bady = ~(uint64_t{HighMarks(oky)} >> (8 * kMarkBits));
    return (16 + static_cast<unsigned int>(__builtin_ctzll(bady)) / kMarkBits) / 3;
}
/* The one register of units u. */
RTE_KB void GroupPieces(V u, V (&q)[1]) { q[0] = u; }
RTE_KB V Shuffle(V v, V idx) { return Lookup(v, idx); }

#include "ToUtf16Blocks.h"
#undef RTE_KB

/* The last block (see above) of at least `least` bytes (1 or more), when
 * the target has room for two bytes per source byte. */
template <bool kLowFirst>
RTE_K128_FN void ToUtf16Tail(const unsigned char *&s, const unsigned char *srcEnd,
                             unsigned char *&d, unsigned char *destEnd, size_t least)
{
    const size_t n = srcEnd - s < 16 ? static_cast<size_t>(srcEnd - s) : 16;
    if (n < least || static_cast<size_t>(destEnd - d) < 2 * n) {
        return;
    }
    const V v = LoadPart(s, n, 0xFF);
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
    utf16_128::StartScratch(w, out);
    s += ToUtf16Block<kLowFirst>(v, w, stop);
    utf16_128::CopyScratch(w, out, d);
}

/* UTF-8 blocks of 16 bytes of one- to four-byte characters to units, then
 * the last short block when it has kTailMin bytes or more. */
template <bool kLowFirst, unsigned int kTailMin = 1>
RTE_K128_FN void ToUtf16Blocks(const unsigned char *&sRef, const unsigned char *srcEnd,
                               unsigned char *&dRef, unsigned char *destEnd)
{
    const unsigned char *s = sRef;
    bool stop = false;
    if (srcEnd - s >= 16 && destEnd - dRef >= 48) {
        Writer w;
        Start(w, dRef);
        ToUtf16Run<kLowFirst>(s, srcEnd, w, destEnd, stop);
        Finish(w);
        dRef = w.d;
    }
    if (!stop) {
        ToUtf16Tail<kLowFirst>(s, srcEnd, dRef, destEnd, kTailMin);
    }
    sRef = s;
}

}  // namespace to_utf16_128

#endif /* RTE_HAVE_SIMD128 */

#endif /* CLIENTRTE_KERNELS_TOUTF16_128_H */
