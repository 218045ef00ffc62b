/*
 * KORVA_UTF8Basis_narrow_ssse3.h -- SSSE3 kernel of ConvertToASCII for text
 * of the Latin-1 range: blocks of 16 UTF-8 bytes made only of ASCII and of
 * two-byte sequences C1..C3 followed by a continuation byte are decoded and
 * the continuation bytes squeezed out with a byte shuffle. Private to
 * KORVA_UTF8Basis.cpp, which includes it once on x86-64 and calls it at the
 * SSSE3 level and above.
 *
 * Latin1Run(d, room, s, left, written) decodes blocks while each is plain
 * in that sense and its output fits into `room`; a block with a lead byte in
 * its last position is taken without that byte, which starts the next one.
 * It returns the source bytes it consumed and stores the target bytes it
 * wrote. Anything else (a lead byte C0 or above C3, a stray continuation
 * byte, too little room) ends the run before that block, for the byte-wise
 * loop, whose result the run's is for every block it takes. It writes no
 * byte past its output.

 */
#ifndef KORVA_UTF8BASIS_NARROW_SSSE3_H
#define KORVA_UTF8BASIS_NARROW_SSSE3_H

#include <tmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace KORVA_UTF8Narrow_SSSE3 {

/* For each 8-bit keep mask: the positions of its set bits, in order, then
 * zeros; and how many bits are set. shift[k] moves 16 bytes up by k (0 to 8)
 * places, zeros coming in. */
struct CompactTable {
    unsigned char index[256][8];
    unsigned char count[256];
    unsigned char shift[9][16];
};

constexpr CompactTable MakeCompactTable()
{
    CompactTable t{};
    for (unsigned int m = 0; m < 256; ++m) {
        unsigned int k = 0;
        for (unsigned int j = 0; j < 8; ++j) {
            if ((m >> j) & 1) {
                t.index[m][k++] = static_cast<unsigned char>(j);
            }
        }
        t.count[m] = static_cast<unsigned char>(k);
    }
    for (unsigned int k = 0; k <= 8; ++k) {
        for (unsigned int p = 0; p < 16; ++p) {
            t.shift[k][p] = static_cast<unsigned char>(p < k ? 0x80 : p - k);
        }
    }
    return t;
}

inline constexpr CompactTable kCompact = MakeCompactTable();

/* The bytes of v whose bit in `keep` (16 bits) is set, in order, at the
 * front of the result; what follows them is of no use. */
__attribute__((target("ssse3"))) inline __m128i Compact(__m128i v, unsigned int keep)
{
    const unsigned int lowKeep = keep & 0xFF, highKeep = keep >> 8;
    const __m128i lowIndex = _mm_loadl_epi64(
        reinterpret_cast<const __m128i *>(kCompact.index[lowKeep]));
    const __m128i highIndex = _mm_add_epi8(
        _mm_loadl_epi64(reinterpret_cast<const __m128i *>(kCompact.index[highKeep])),
        _mm_set1_epi8(8));
    const __m128i shift = _mm_loadu_si128(
        reinterpret_cast<const __m128i *>(kCompact.shift[kCompact.count[lowKeep]]));
    /* The low half's indexes are zero past its count, so the high half's,
     * moved up behind them, fill those places. */
    return _mm_shuffle_epi8(v, _mm_or_si128(lowIndex, _mm_shuffle_epi8(highIndex, shift)));
}

/* Writes the first `count` (8 to 16) bytes of v to d and no byte more: two
 * overlapping moves of 8 out of one store to a small area. */
inline void StoreExact(unsigned char *d, __m128i v, std::size_t count)
{
    unsigned char area[16];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(area), v);
    std::memcpy(d, area, 8);
    std::memcpy(d + count - 8, area + count - 8, 8);
}

__attribute__((target("ssse3"))) inline std::size_t Latin1Run(unsigned char *d, std::size_t room,
                                                              const unsigned char *s,
                                                              std::size_t left,
                                                              std::size_t &written)
{
    const __m128i c0 = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i c80 = _mm_set1_epi8(static_cast<char>(0x80));
    std::size_t i = 0, o = 0;
    while (left - i >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        const unsigned int high = static_cast<unsigned int>(_mm_movemask_epi8(v));
        if (high == 0) {
            if (room - o < 16) {
                break;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i *>(d + o), v);
            o += 16;
            i += 16;
            continue;
        }
        const __m128i top2 = _mm_and_si128(v, c0);
        const __m128i cont = _mm_cmpeq_epi8(top2, c80);
        /* C1, C2, C3: C0 to C3 less C0. */
        const __m128i lead = _mm_andnot_si128(
            _mm_cmpeq_epi8(v, c0),
            _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xFC))), c0));
        const unsigned int contBits = static_cast<unsigned int>(_mm_movemask_epi8(cont));
        const unsigned int leadBits = static_cast<unsigned int>(_mm_movemask_epi8(lead));
        /* Every byte at or above 0x80 is a lead or a continuation, each
         * continuation follows a lead and each lead has one after it. */
        if ((contBits | leadBits) != high || contBits != ((leadBits << 1) & 0xFFFF)) {
            break;
        }
        /* A lead in the last position (its continuation in the next block)
         * is left for the next block. */
        const unsigned int cut = leadBits >> 15;
        const unsigned int keep = ~contBits & (0xFFFFu >> cut);
        const std::size_t count = static_cast<std::size_t>(__builtin_popcount(keep));
        if (room - o < count) {
            break;
        }
        const __m128i next = _mm_srli_si128(v, 1);
        const __m128i decoded = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v, _mm_set1_epi8(3)), 6),
                                             _mm_and_si128(next, _mm_set1_epi8(0x3F)));
        const __m128i bytes = _mm_or_si128(_mm_and_si128(lead, decoded), _mm_andnot_si128(lead, v));
        StoreExact(d + o, Compact(bytes, keep), count);
        o += count;
        i += 16 - cut;
    }
    written = o;
    return i;
}

}  // namespace KORVA_UTF8Narrow_SSSE3

#endif /* KORVA_UTF8BASIS_NARROW_SSSE3_H */
