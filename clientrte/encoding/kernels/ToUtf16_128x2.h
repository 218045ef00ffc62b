/*
 * ToUtf16_128x2.h -- the UTF-8 to UTF-16 block kernels of the 128-bit
 * levels (SSSE3, Advanced SIMD) in blocks of 32 bytes: the algorithm of
 * ToUtf16Blocks.h over the register pairs of Simd128x2.h. A block of two
 * registers shares the scalar work of a block (its masks, how far it can be
 * taken, where its characters end) between 32 bytes, which is most of a
 * 16-byte block's cost. What is left without a whole block or room for one
 * goes to the 16-byte blocks and the last short block of ToUtf16_128.h.
 * Private to KORVA_UTF8Basis.cpp.
 */
#ifndef CLIENTRTE_KERNELS_TOUTF16_128X2_H
#define CLIENTRTE_KERNELS_TOUTF16_128X2_H

#include <cstddef>
#include <cstdint>

#include "Simd128x2.h"
#include "ToUtf16_128.h"
#include "Utf16Tables.h"
#include "Utf16_128.h"

#if defined(RTE_HAVE_SIMD128)

namespace to_utf16_128x2 {

using namespace simd128x2;
using utf16_128::Finish;
using utf16_128::PutPieces;
using utf16_128::Start;
using utf16_128::Writer;
using utf16_tables::Ends;
using utf16_tables::kLanes;
using utf16_tables::Usable;

constexpr unsigned int kBytes = 32;
#define RTE_KB RTE_K128

/* The 32-bit masks of byte masks a to d, two gatherings of four halves. */
RTE_KB void ClassBits(V a, V b, V c, V d, uint64_t &ma, uint64_t &mb, uint64_t &mc, uint64_t &md)
{
    const uint64_t ab = simd128::ByteMasks(a.lo, a.hi, b.lo, b.hi);
    const uint64_t cd = simd128::ByteMasks(c.lo, c.hi, d.lo, d.hi);
    ma = ab & 0xFFFFFFFFu;
    mb = ab >> 32;
    mc = cd & 0xFFFFFFFFu;
    md = cd >> 32;
}
RTE_KB void ClassBits2(V a, V b, uint64_t &ma, uint64_t &mb)
{
    const uint64_t ab = simd128::ByteMasks(a.lo, a.hi, b.lo, b.hi);
    ma = ab & 0xFFFFFFFFu;
    mb = ab >> 32;
}

/* The units of bytes 0-7, 8-15, 16-23 and 24-31 of lob and hib. */
template <bool kLowFirst>
RTE_KB void UnitPieces(V lob, V hib, simd128::V (&q)[4])
{
    simd128::V lo[2], hi[2];
    to_utf16_128::UnitPieces<kLowFirst>(lob.lo, hib.lo, lo);
    to_utf16_128::UnitPieces<kLowFirst>(lob.hi, hib.hi, hi);
    q[0] = lo[0];
    q[1] = lo[1];
    q[2] = hi[0];
    q[3] = hi[1];
}
template <bool kLowFirst>
RTE_KB void StoreUnits(unsigned char *d, V lob, V hib)
{
    to_utf16_128::StoreUnits<kLowFirst>(d, lob.lo, hib.lo);
    to_utf16_128::StoreUnits<kLowFirst>(d + 32, lob.hi, hib.hi);
}
/* Bytes 0-15 and 24-39 at p, and 8-23 and 32-47. */
RTE_KB void LoadThree(const unsigned char *p, V &x, V &y)
{
    x = {simd128::Load(p), simd128::Load(p + 24)};
    y = {simd128::Load(p + 8), simd128::Load(p + 32)};
}
/* How many groups lead whose bytes are all as they must be: 0, 1 or 2. */
RTE_KB unsigned int GroupsOk(V ok)
{
    const unsigned int first = simd128::All(ok.lo) ? 1 : 0;
    return first + (first & (simd128::All(ok.hi) ? 1 : 0));
}
/* The units of the first `groups` (1 or 2) halves of u, exactly: the high
 * half first, so that for one group the low half overwrites it. */
RTE_KB void StoreGroups(unsigned char *d, V u, unsigned int groups)
{
    simd128::Store(d + 16 * (groups - 1), u.hi);
    simd128::Store(d, u.lo);
}

/* A step stopped within a group takes the whole characters before the
 * stop (LeadChars). */
constexpr bool kThreeLead = true;
/* The whole characters before the first byte that fails its group's
 * pattern, when a group fails (see to_utf16_128::LeadChars). */
RTE_KB unsigned int LeadChars(V okx, V oky)
{
    if (!simd128::All(And(okx, oky).lo)) {
        return to_utf16_128::LeadChars(okx.lo, oky.lo);
    }
    return 8 + to_utf16_128::LeadChars(okx.hi, oky.hi);
}
/* The two registers of units u. */
RTE_KB void GroupPieces(V u, simd128::V (&q)[2])
{
    q[0] = u.lo;
    q[1] = u.hi;
}

#include "ToUtf16Blocks.h"
#undef RTE_KB

/* UTF-8 blocks of 32 bytes to units, then the 16-byte blocks and the last
 * short one. */
template <bool kLowFirst>
RTE_K128_FN void ToUtf16Blocks(const unsigned char *&sRef, const unsigned char *srcEnd,
                               unsigned char *&dRef, unsigned char *destEnd)
{
    bool stop = false;
    if (srcEnd - sRef >= ptrdiff_t{kBytes} && destEnd - dRef >= ptrdiff_t{2 * kBytes + 16}) {
        Writer w;
        Start(w, dRef);
        ToUtf16Run<kLowFirst>(sRef, srcEnd, w, destEnd, stop);
        Finish(w);
        dRef = w.d;
    }
    if (!stop && sRef != srcEnd) {
        /* A rest of fewer than 8 bytes is the caller's: the last short
         * block costs more than its few characters one by one. */
        to_utf16_128::ToUtf16Blocks<kLowFirst, 8>(sRef, srcEnd, dRef, destEnd);
    }
}

}  // namespace to_utf16_128x2

#endif /* RTE_HAVE_SIMD128 */

#endif /* CLIENTRTE_KERNELS_TOUTF16_128X2_H */
