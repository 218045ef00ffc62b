/*
 * KORVA_UTF8Basis_utf16_avx2.h -- the AVX2 block kernel of the UTF-8 to
 * UTF-16 routines of KORVA_UTF8Basis (UTF-16 to UTF-8 is in
 * kernels/FromUtf16_256.h). Private to KORVA_UTF8Basis.cpp, which
 * includes it inside its anonymous namespace on x86-64 only. It shares the
 * tables and block rules of kernels/Utf16Tables.h and the contract of the
 * 128-bit kernels (kernels/Utf16_128.h), whose blocks take what is left: 32
 * UTF-8 bytes or 16 units a block, the same characters taken, a writer that
 * puts back what follows the output. The block bodies are its own: AVX2's
 * byte shuffles stay within 128-bit halves, which the layout of the lanes
 * and the shuffle indices must follow. Functions carry the target mark of
 * kernels/Simd256_avx2.h.
 */

namespace utf16_avx2 {

using simd256::Ge8;
using simd256::HighBits;
using simd256::Prev;
using simd256::Swap16;
using utf16_tables::kLanes;

/* After whole stores, which write nothing beyond the output, the memory
 * after it still holds what it held: `after` is read from there only when a
 * partial store comes, so that runs of whole stores do not wait for target
 * memory that is not in the cache yet. */
struct Writer {
    unsigned char *d;
    __m128i after;  /* what [d, d + 16) held before the kernel, unless */
    bool untouched; /* [d, d + 16) itself still holds it */
};

RTE_K256_FN inline void Start(Writer &w, unsigned char *d)
{
    w.d = d;
    w.after = _mm_setzero_si128();
    w.untouched = true;
}

RTE_K256_FN inline void Touch(Writer &w)
{
    if (w.untouched) {
        w.after = _mm_loadu_si128(reinterpret_cast<const __m128i *>(w.d));
        w.untouched = false;
    }
}

/* The first k bytes of v (k at most 16). */
RTE_K256_FN inline void Put(Writer &w, __m128i v, unsigned int k)
{
    Touch(w);
    w.after = utf16_128::AfterPieces(w.after, w.d, k);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(w.d), v);
    w.d += k;
}

/* The pieces of one block; see utf16_128::PutPieces. kWide tells that
 * they make at least 16 bytes, so that what follows them is all in memory
 * no store has reached yet. */
template <bool kWide = false, int n>
RTE_K256_FN inline void PutPieces(Writer &w, const __m128i (&v)[n], const unsigned int (&k)[n])
{
    unsigned int at[n];
    unsigned int total = 0;
    for (int i = 0; i < n; ++i) {
        at[i] = total;
        total += k[i];
    }
    if (kWide) {
        w.after = _mm_loadu_si128(reinterpret_cast<const __m128i *>(w.d + total));
    } else {
        Touch(w);
        w.after = utf16_128::AfterPieces(w.after, w.d, total);
    }
    for (int i = 0; i < n; ++i) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(w.d + at[i]), v[i]);
    }
    w.untouched = false;
    w.d += total;
}

/* All 32 bytes of v. */
RTE_K256_FN inline void PutAll(Writer &w, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(w.d), v);
    w.untouched = true;
    w.d += 32;
}

RTE_K256_FN inline void Finish(Writer &w)
{
    if (!w.untouched) {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(w.d), w.after);
    }
}

/* UTF-8 blocks of 32 bytes to units; see utf16_128::ToUtf16Blocks. */
template <bool kLowFirst>
RTE_K256_FN void ToUtf16Blocks(const UTF8 *&sRef, const UTF8 *srcEnd, unsigned char *&dRef,
                               unsigned char *destEnd)
{
    const UTF8 *s = sRef;
    bool stopped = false;
    if (srcEnd - s < 32 || destEnd - dRef < 96) {
        utf16_128::ToUtf16Blocks<kLowFirst>(sRef, srcEnd, dRef, destEnd);
        return;
    }
    Writer w;
    Start(w, dRef);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i x3F = _mm256_set1_epi8(0x3F);
    while (srcEnd - s >= 32 && destEnd - w.d >= 96) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s));
        const uint64_t hi = static_cast<uint32_t>(_mm256_movemask_epi8(v));
        if (hi == 0) {
            __m256i a = _mm256_cvtepu8_epi16(_mm256_castsi256_si128(v));
            __m256i b = _mm256_cvtepu8_epi16(_mm256_extracti128_si256(v, 1));
            if (!kLowFirst) {
                a = _mm256_slli_epi16(a, 8);
                b = _mm256_slli_epi16(b, 8);
            }
            PutAll(w, a);
            PutAll(w, b);
            s += 32;
            continue;
        }
        const uint64_t c0 = HighBits(Ge8(v, 0xC0));
        const uint64_t e0 = HighBits(Ge8(v, 0xE0));
        const uint64_t f0 = HighBits(Ge8(v, 0xF0));
        if ((hi & 0xFFFFFF) == 0xFFFFFF && (c0 & 0xFFFFFF) == 0x249249 &&
            (e0 & 0xFFFFFF) == 0x249249 && (f0 & 0xFFFFFF) == 0) {
            /* Eight three-byte characters (CJK text): each gathered into a
             * 32-bit lane (last byte lowest), its bit fields joined, the
             * lanes packed to 16 bytes of units. */
            const __m256i gather = _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10,
                                                    9, -1, 2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1,
                                                    11, 10, 9, -1);
            const __m256i x = _mm256_shuffle_epi8(
                _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6)), gather);
            const __m256i value = _mm256_or_si256(
                _mm256_or_si256(
                    _mm256_and_si256(x, _mm256_set1_epi32(0x3F)),
                    _mm256_and_si256(_mm256_srli_epi32(x, 2), _mm256_set1_epi32(0xFC0))),
                _mm256_and_si256(_mm256_srli_epi32(x, 4), _mm256_set1_epi32(0xF000)));
            __m128i units = _mm256_castsi256_si128(
                _mm256_permute4x64_epi64(_mm256_packus_epi32(value, value), 0x08));
            if (!kLowFirst) {
                units = _mm_or_si128(_mm_slli_epi16(units, 8), _mm_srli_epi16(units, 8));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i *>(w.d), units);
            w.untouched = true;
            w.d += 16;
            s += 24;
            continue;
        }
        uint64_t f8 = 0;
        uint64_t refused = 0;
        if (f0 != 0) {
            /* Four-byte leads as in utf16_128::ToUtf16Block. */
            f8 = HighBits(Ge8(v, 0xF8));
            const __m256i next = _mm256_alignr_epi8(_mm256_permute2x128_si256(v, v, 0x81), v, 1);
            const __m256i nextLow = _mm256_cmpeq_epi8(
                _mm256_min_epu8(next, _mm256_set1_epi8(static_cast<char>(0x8F))), next);
            const __m256i no = _mm256_or_si256(
                _mm256_or_si256(
                    _mm256_and_si256(
                        _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(0xF0))), nextLow),
                    _mm256_andnot_si256(
                        nextLow, _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(0xF4))))),
                _mm256_cmpeq_epi8(_mm256_max_epu8(v, _mm256_set1_epi8(static_cast<char>(0xF5))),
                                  v));
            refused = static_cast<uint32_t>(_mm256_movemask_epi8(no)) & 0x1FFFFFFFu;
        }
        bool stop;
        const unsigned int t = utf16_tables::Usable(hi, c0, e0, f0, f8, refused, 32, stop);
        if (t == 0) {
            stopped = true;
            break;
        }
        const uint64_t below = t >= 32 ? 0xFFFFFFFFu : (uint64_t{1} << t) - 1;
        const uint64_t ends = utf16_tables::Ends(~(hi & ~c0) & 0xFFFFFFFFu, t) |
                              ((f0 << 2) & below);
        const __m256i nonAscii = _mm256_cmpgt_epi8(zero, v);
        const __m256i cont = _mm256_cmpgt_epi8(_mm256_set1_epi8(-64), v);
        const __m256i low = _mm256_and_si256(
            v, _mm256_xor_si256(_mm256_set1_epi8(0x7F),
                                _mm256_and_si256(nonAscii, _mm256_set1_epi8(0x40))));
        const __m256i mid = _mm256_and_si256(_mm256_and_si256(Prev<1>(v), x3F), cont);
        const __m256i top = _mm256_and_si256(_mm256_and_si256(Prev<2>(v), _mm256_set1_epi8(0x0F)),
                                             _mm256_and_si256(Prev<1>(cont), cont));
        __m256i lob = _mm256_or_si256(
            low,
            _mm256_and_si256(_mm256_slli_epi16(mid, 6), _mm256_set1_epi8(static_cast<char>(0xC0))));
        __m256i hib = _mm256_or_si256(
            _mm256_and_si256(_mm256_srli_epi16(mid, 2), _mm256_set1_epi8(0x0F)),
            _mm256_and_si256(_mm256_slli_epi16(top, 4), _mm256_set1_epi8(static_cast<char>(0xF0))));
        if ((f0 & below) != 0) {
            /* Surrogate lanes as in utf16_128::ToUtf16Block. */
            const __m256i four = _mm256_cmpeq_epi8(
                _mm256_max_epu8(v, _mm256_set1_epi8(static_cast<char>(0xF0))), v);
            const __m256i hiLane = Prev<2>(four);
            const __m256i loLane = Prev<3>(four);
            const __m256i upLow = _mm256_or_si256(
                _mm256_and_si256(_mm256_slli_epi16(_mm256_and_si256(Prev<1>(v), x3F), 2),
                                 _mm256_set1_epi8(static_cast<char>(0xFC))),
                _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x03)));
            const __m256i borrow = _mm256_cmpeq_epi8(_mm256_min_epu8(upLow, _mm256_set1_epi8(0x3F)),
                                                     upLow);
            const __m256i upHigh = _mm256_add_epi8(
                _mm256_and_si256(Prev<2>(v), _mm256_set1_epi8(0x07)), borrow);
            lob = _mm256_blendv_epi8(lob, _mm256_sub_epi8(upLow, _mm256_set1_epi8(0x40)), hiLane);
            hib = _mm256_blendv_epi8(
                _mm256_blendv_epi8(hib,
                                   _mm256_or_si256(_mm256_and_si256(hib, _mm256_set1_epi8(0x03)),
                                                   _mm256_set1_epi8(static_cast<char>(0xDC))),
                                   loLane),
                _mm256_or_si256(upHigh, _mm256_set1_epi8(static_cast<char>(0xD8))), hiLane);
        }
        /* Lane halves: ua holds bytes 0-7 and 16-23, ub bytes 8-15 and 24-31. */
        const __m256i ua = kLowFirst ? _mm256_unpacklo_epi8(lob, hib)
                                     : _mm256_unpacklo_epi8(hib, lob);
        const __m256i ub = kLowFirst ? _mm256_unpackhi_epi8(lob, hib)
                                     : _mm256_unpackhi_epi8(hib, lob);
        const __m128i q[4] = {_mm256_castsi256_si128(ua), _mm256_castsi256_si128(ub),
                              _mm256_extracti128_si256(ua, 1), _mm256_extracti128_si256(ub, 1)};
        __m128i pieces[4];
        unsigned int counts[4];
        for (int i = 0; i < 4; ++i) {
            const unsigned int e = static_cast<unsigned int>(ends >> (8 * i)) & 0xFF;
            pieces[i] = _mm_shuffle_epi8(
                q[i], _mm_load_si128(reinterpret_cast<const __m128i *>(kLanes.shuffle[e])));
            counts[i] = kLanes.count[e];
        }
        PutPieces(w, pieces, counts);
        s += t;
        if (stop) {
            stopped = true;
            break;
        }
    }
    Finish(w);
    /* Clean upper halves before SSE code runs again (here or in the
     * caller), which otherwise pays for the mixed state. */
    _mm256_zeroupper();
    sRef = s;
    dRef = w.d;
    if (!stopped && srcEnd - s >= 32) {
        /* Without room for a block here, in 16-byte blocks. A rest shorter
         * than a block is the caller's: the character-wise method takes it
         * faster than a short block. */
        utf16_128::ToUtf16Blocks<kLowFirst>(sRef, srcEnd, dRef, destEnd);
    }
}

}  // namespace utf16_avx2
