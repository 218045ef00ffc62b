/*
 * ToUtf16_256.h -- the UTF-8 to UTF-16 block kernels of the AVX2 level: the
 * algorithm of ToUtf16Blocks.h over the primitives of Simd256_avx2.h, 32
 * bytes a register, with the writer of Utf16_128.h (16-byte pieces). AVX2's
 * unpacks work within 16-byte halves: the units of bytes 0-7 and 16-23
 * come out in one register, those of 8-15 and 24-31 in the other, so the
 * pieces are taken from the halves in that order, and whole stores first
 * put the 8-byte quarters of both registers in order. The three-byte step
 * takes two groups of eight characters, 48 bytes, one to each half.
 * What is left without a whole block or room for one goes to the 128-bit
 * kernel (ToUtf16_128.h) while 32 bytes are left; a shorter rest is the
 * caller's, whose character-wise method takes it faster than a short block.
 * x86-64 only; called only where the processor has AVX2. Private to
 * KORVA_UTF8Basis.cpp.
 */
#ifndef CLIENTRTE_KERNELS_TOUTF16_256_H
#define CLIENTRTE_KERNELS_TOUTF16_256_H

#include <cstddef>
#include <cstdint>

#include "ToUtf16_128.h"
#include "Utf16Tables.h"
#include "Utf16_128.h"

#if defined(__x86_64__)

#include "Simd256_avx2.h"

namespace to_utf16_256 {

using namespace simd256;
using utf16_128::Finish;
using utf16_128::PutPieces;
using utf16_128::Start;
using utf16_128::Writer;
using utf16_tables::Ends;
using utf16_tables::kLanes;
using utf16_tables::Usable;

constexpr unsigned int kBytes = 32;
#define RTE_KB RTE_K256

RTE_KB void ClassBits(V a, V b, V c, V d, uint64_t &ma, uint64_t &mb, uint64_t &mc, uint64_t &md)
{
    ma = HighBits(a);
    mb = HighBits(b);
    mc = HighBits(c);
    md = HighBits(d);
}
RTE_KB void ClassBits2(V a, V b, uint64_t &ma, uint64_t &mb)
{
    ma = HighBits(a);
    mb = HighBits(b);
}

/* The units of bytes 0-7, 8-15, 16-23 and 24-31 of lob and hib. */
template <bool kLowFirst>
RTE_KB void UnitPieces(V lob, V hib, simd128::V (&q)[4])
{
    const V ua = kLowFirst ? _mm256_unpacklo_epi8(lob, hib) : _mm256_unpacklo_epi8(hib, lob);
    const V ub = kLowFirst ? _mm256_unpackhi_epi8(lob, hib) : _mm256_unpackhi_epi8(hib, lob);
    q[0] = _mm256_castsi256_si128(ua);
    q[1] = _mm256_castsi256_si128(ub);
    q[2] = _mm256_extracti128_si256(ua, 1);
    q[3] = _mm256_extracti128_si256(ub, 1);
}
template <bool kLowFirst>
RTE_KB void StoreUnits(unsigned char *d, V lob, V hib)
{
    const V lo = _mm256_permute4x64_epi64(lob, 0xD8);
    const V hi = _mm256_permute4x64_epi64(hib, 0xD8);
    Store(d, kLowFirst ? _mm256_unpacklo_epi8(lo, hi) : _mm256_unpacklo_epi8(hi, lo));
    Store(d + 32, kLowFirst ? _mm256_unpackhi_epi8(lo, hi) : _mm256_unpackhi_epi8(hi, lo));
}
/* Bytes 0-15 and 24-39 at p, and 8-23 and 32-47. */
RTE_KB void LoadThree(const unsigned char *p, V &x, V &y)
{
    x = _mm256_loadu2_m128i(reinterpret_cast<const __m128i *>(p + 24),
                            reinterpret_cast<const __m128i *>(p));
    y = _mm256_loadu2_m128i(reinterpret_cast<const __m128i *>(p + 32),
                            reinterpret_cast<const __m128i *>(p + 8));
}
/* How many groups lead whose bytes are all as they must be (ok all ones):
 * 0, 1 or 2. */
RTE_KB unsigned int GroupsOk(V ok)
{
    const uint32_t bits = HighBits(ok);
    const unsigned int first = (bits & 0xFFFF) == 0xFFFF;
    return first + (first & ((bits >> 16) == 0xFFFF));
}
/* The units of the first `groups` (1 or 2) halves of u, exactly; a branch
 * rather than an address that depends on the text, which the stores would
 * wait for. */
RTE_KB void StoreGroups(unsigned char *d, V u, unsigned int groups)
{
    if (groups == 2) {
        Store(d, u);
    } else {
        simd128::Store(d, _mm256_castsi256_si128(u));
    }
}
/* The step takes whole groups only: stopping within a group measured
 * slower on CJK text at 1-64 KiB at this width. */
constexpr bool kThreeLead = false;
/* Never called at this width (kThreeLead is false). */
RTE_KB unsigned int LeadChars(V, V) { return 0; }
/* The 16-byte halves of units u. */
RTE_KB void GroupPieces(V u, simd128::V (&q)[2])
{
    q[0] = _mm256_castsi256_si128(u);
    q[1] = _mm256_extracti128_si256(u, 1);
}
RTE_KB V Shuffle(V v, V idx) { return _mm256_shuffle_epi8(v, idx); }

#include "ToUtf16Blocks.h"
#undef RTE_KB

/* UTF-8 blocks of 32 bytes to units, then 16-byte ones (see above). */
template <bool kLowFirst>
RTE_K256_FN void ToUtf16Blocks(const unsigned char *&sRef, const unsigned char *srcEnd,
                               unsigned char *&dRef, unsigned char *destEnd)
{
    if (srcEnd - sRef < ptrdiff_t{kBytes} || destEnd - dRef < ptrdiff_t{2 * kBytes + 16}) {
        to_utf16_128::ToUtf16Blocks<kLowFirst>(sRef, srcEnd, dRef, destEnd);
        return;
    }
    bool stop;
    Writer w;
    Start(w, dRef);
    ToUtf16Run<kLowFirst>(sRef, srcEnd, w, destEnd, stop);
    Finish(w);
    dRef = w.d;
    /* Clean upper halves before SSE code runs again (here or in the
     * caller), which otherwise pays for the mixed state. */
    _mm256_zeroupper();
    if (!stop && srcEnd - sRef >= ptrdiff_t{kBytes}) {
        to_utf16_128::ToUtf16Blocks<kLowFirst>(sRef, srcEnd, dRef, destEnd);
    }
}

}  // namespace to_utf16_256

#endif /* __x86_64__ */

#endif /* CLIENTRTE_KERNELS_TOUTF16_256_H */
