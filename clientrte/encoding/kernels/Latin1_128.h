/*
 * Latin1_128.h -- the kernel of ConvertToASCII for UTF-8 text of the
 * Latin-1 range, written once over the 128-bit primitives of Simd128.h
 * (with byte lookups: SSSE3, Advanced SIMD). Private to KORVA_UTF8Basis.cpp.
 *
 * Blocks of 16 UTF-8 bytes made only of ASCII and of two-byte sequences
 * C1..C3 followed by a continuation byte are decoded in place (each lead
 * byte becomes its character, the continuation bytes are dropped) and the
 * kept bytes squeezed to the front by a lookup: kCompact.index, indexed by
 * the eight keep bits of each half, lists the kept positions of the half;
 * the high half's list, moved up behind the low half's count of places
 * (kCompact.shift), fills the places after it.
 *
 * Latin1Run(d, room, s, left, written) decodes blocks while each is plain
 * in that sense and its output fits into `room`; a block with a lead byte
 * in its last position is taken without that byte, which starts the next
 * one. It returns the source bytes it consumed and stores the target bytes
 * it wrote. Anything else (a lead byte C0 or above C3, a stray
 * continuation byte, too little room) ends the run before that block, for
 * the byte-wise loop, whose result the run's is for every block it takes.
 * It writes no byte past its output.
 */
#ifndef CLIENTRTE_KERNELS_LATIN1_128_H
#define CLIENTRTE_KERNELS_LATIN1_128_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Simd128.h"

#if defined(RTE_HAVE_SIMD128)

namespace latin1_128 {

using namespace simd128;

/* For each 8-bit keep mask: the positions of its set bits, in order, then
 * zeros; and how many bits are set. shift[k] moves 16 bytes up by k (0 to 8)
 * places, zeros (0x80 entries) coming in. */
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
RTE_K128 V Compact(V v, unsigned int keep)
{
    const unsigned int lowKeep = keep & 0xFF, highKeep = keep >> 8;
    const V lowIndex = Load8(kCompact.index[lowKeep]);
    const V highIndex = Add8(Load8(kCompact.index[highKeep]), Set8(8));
    const V shift = Load(kCompact.shift[kCompact.count[lowKeep]]);
    /* The low half's indexes are zero past its count, so the high half's,
     * moved up behind them, fill those places. */
    return Lookup(v, Or(lowIndex, Lookup(highIndex, shift)));
}

/* Writes the first `count` (8 to 16) bytes of v to d and no byte more: two
 * overlapping moves of 8 out of one store to a small area. */
RTE_K128 void StoreExact(unsigned char *d, V v, std::size_t count)
{
    unsigned char area[16];
    Store(area, v);
    std::memcpy(d, area, 8);
    std::memcpy(d + count - 8, area + count - 8, 8);
}

RTE_K128_FN inline std::size_t Latin1Run(unsigned char *d, std::size_t room, const unsigned char *s,
                                         std::size_t left, std::size_t &written)
{
    const V c0 = Set8(0xC0);
    const V c80 = Set8(0x80);
    std::size_t i = 0, o = 0;
    while (left - i >= 16) {
        const V v = Load(s + i);
        if (!AnyHigh(v)) {
            if (room - o < 16) {
                break;
            }
            Store(d + o, v);
            o += 16;
            i += 16;
            continue;
        }
        const V cont = Eq8(And(v, c0), c80);
        /* C1, C2, C3: C0 to C3 less C0. */
        const V lead = AndNot(Eq8(And(v, Set8(0xFC)), c0), Eq8(v, c0));
        const unsigned int contBits = HighBits(cont);
        const unsigned int leadBits = HighBits(lead);
        /* Every byte at or above 0x80 is a lead or a continuation, each
         * continuation follows a lead and each lead has one after it. */
        if ((contBits | leadBits) != HighBits(v) || contBits != ((leadBits << 1) & 0xFFFF)) {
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
        const V decoded = Or(Shl16<6>(And(v, Set8(3))), And(Next<1>(v), Set8(0x3F)));
        StoreExact(d + o, Compact(Select(lead, decoded, v), keep), count);
        o += count;
        i += 16 - cut;
    }
    written = o;
    return i;
}

}  // namespace latin1_128

#endif /* RTE_HAVE_SIMD128 */

#endif /* CLIENTRTE_KERNELS_LATIN1_128_H */
