/*
 * Utf16Tables.h -- what the UTF-8 <-> UTF-16 block kernels of every
 * instruction set share: the shuffle tables, the scalar rules of how far a
 * UTF-8 block can be taken, and the exact copy of a last block. Private to
 * the encoding kernels.
 *
 * In every table an entry of 0x80 gives a zero byte, both as a pshufb
 * control (high bit set) and as a tbl index (outside the 16-byte register
 * looked up in).
 */
#ifndef CLIENTRTE_KERNELS_UTF16TABLES_H
#define CLIENTRTE_KERNELS_UTF16TABLES_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace utf16_tables {

/* Ends a shuffle row after its first k bytes: the rest give zero. Returns
 * k, the row's count. */
constexpr unsigned char EndRow(unsigned char (&row)[16], int k)
{
    for (int j = k; j < 16; ++j) {
        row[j] = 0x80;
    }
    return static_cast<unsigned char>(k);
}

/* For each mask of kept 16-bit lanes of eight, the shuffle that moves them
 * to the front in order, and their count in bytes. */
struct LaneTable {
    unsigned char shuffle[256][16];
    unsigned char count[256];
};

constexpr LaneTable MakeLaneTable()
{
    LaneTable t{};
    for (int m = 0; m < 256; ++m) {
        int k = 0;
        for (int lane = 0; lane < 8; ++lane) {
            if ((m >> lane) & 1) {
                t.shuffle[m][2 * k] = static_cast<unsigned char>(2 * lane);
                t.shuffle[m][2 * k + 1] = static_cast<unsigned char>(2 * lane + 1);
                ++k;
            }
        }
        t.count[m] = EndRow(t.shuffle[m], 2 * k);
    }
    return t;
}

alignas(16) constexpr LaneTable kLanes = MakeLaneTable();

/* UTF-8 bytes of four units in 32-bit lanes (lead, second, third, fourth):
 * for each class pattern the shuffle that keeps each unit's bytes. The index
 * has bit i set when unit i is ASCII, bit 4 + i when it is below 0x800 and
 * bit 8 + i when it starts a surrogate pair (four bytes); the pattern "ASCII
 * but not below 0x800" marks a unit that is left out (the low half of a
 * pair, or a unit after the block's end). */
struct GroupTable {
    unsigned char shuffle[4096][16];
    unsigned char count[4096];
};

constexpr GroupTable MakeGroupTable()
{
    GroupTable t{};
    for (int m = 0; m < 4096; ++m) {
        int k = 0;
        for (int unit = 0; unit < 4; ++unit) {
            const bool ascii = (m >> unit) & 1;
            const bool two = (m >> (4 + unit)) & 1;
            const bool pair = (m >> (8 + unit)) & 1;
            const int n = pair ? 4 : ascii ? (two ? 1 : 0) : (two ? 2 : 3);
            for (int b = 0; b < n; ++b) {
                t.shuffle[m][k++] = static_cast<unsigned char>(4 * unit + b);
            }
        }
        t.count[m] = EndRow(t.shuffle[m], k);
    }
    return t;
}

alignas(16) constexpr GroupTable kGroups = MakeGroupTable();

/* Eight units below 0x800 as byte pairs (lead, trailing byte): for each
 * mask of ASCII units the shuffle that drops their trailing bytes. */
constexpr LaneTable MakePairTable()
{
    LaneTable t{};
    for (int m = 0; m < 256; ++m) {
        int k = 0;
        for (int unit = 0; unit < 8; ++unit) {
            t.shuffle[m][k++] = static_cast<unsigned char>(2 * unit);
            if (((m >> unit) & 1) == 0) {
                t.shuffle[m][k++] = static_cast<unsigned char>(2 * unit + 1);
            }
        }
        t.count[m] = EndRow(t.shuffle[m], k);
    }
    return t;
}

alignas(16) constexpr LaneTable kPairs = MakePairTable();

/* How far a UTF-8 block of `width` bytes can be taken: the number of its
 * bytes, from the start, that hold only whole characters of one to four
 * bytes with their exact continuation bytes. `hi` has a bit per byte of 80
 * or above, `c0`, `e0`, `f0`, `f8` per byte of C0, E0, F0 or F8 and above;
 * `refused` marks four-byte leads whose value would not be a surrogate pair.
 * `stop` says whether something other than the block's end limited it. */
inline unsigned int Usable(uint64_t hi, uint64_t c0, uint64_t e0, uint64_t f0, uint64_t f8,
                           uint64_t refused, unsigned int width, bool &stop)
{
    const uint64_t cont = hi & ~c0;
    const uint64_t l2 = c0 & ~e0;
    const uint64_t l3 = e0 & ~f0;
    const uint64_t l4 = f0 & ~f8;
    const uint64_t expected = ((l2 | l3 | l4) << 1) | ((l3 | l4) << 2) | (l4 << 3);
    const uint64_t bad = (expected ^ cont) | f8 | refused;
    if (bad == 0) {
        stop = false;
        return width;
    }
    const unsigned int m = static_cast<unsigned int>(__builtin_ctzll(bad));
    stop = m < width;
    if (((expected >> m) & 1) == 0) {
        /* A stray continuation byte or a lead that is not taken: all
         * before it is whole. */
        return m;
    }
    /* A missing continuation byte: the character that lacks it is left out. */
    const uint64_t starts = ~cont & ((uint64_t{1} << m) - 1);
    return starts == 0 ? 0 : 63 - static_cast<unsigned int>(__builtin_clzll(starts));
}

/* Character ends among the first t bytes of a block whose character starts
 * are `starts` (t at least 1, the first t bytes whole characters). */
inline uint64_t Ends(uint64_t starts, unsigned int t)
{
    const uint64_t below = t >= 64 ? ~uint64_t{0} : (uint64_t{1} << t) - 1;
    return ((starts >> 1) | (uint64_t{1} << (t - 1))) & below;
}

/* Copies n bytes (at most 32) from the scratch block src to d in two
 * overlapping moves of one size. */
inline void CopyOut(unsigned char *d, const unsigned char *src, size_t n)
{
    if (n >= 16) {
        std::memcpy(d, src, 16);
        std::memcpy(d + n - 16, src + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(d, src, 8);
        std::memcpy(d + n - 8, src + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(d, src, 4);
        std::memcpy(d + n - 4, src + n - 4, 4);
    } else if (n >= 2) {
        std::memcpy(d, src, 2);
        std::memcpy(d + n - 2, src + n - 2, 2);
    } else if (n == 1) {
        *d = *src;
    }
}

/* UTF-8 bytes of four units below the surrogates in 32-bit lanes (three-byte
 * lead, middle byte, last byte or the unit itself if ASCII, two-byte lead):
 * for each class pattern (bit 2 i: unit i is ASCII, bit 2 i + 1: below
 * 0x800) the shuffle that keeps each unit's bytes, and in byte 15 their
 * count. A row keeps at most 12 bytes, so what its byte 15 gives lies past
 * them, among bytes the next piece or the writer's restore overwrites. */
struct BmpRows {
    unsigned char row[256][16];
};

constexpr BmpRows MakeBmpRows()
{
    BmpRows t{};
    for (int m = 0; m < 256; ++m) {
        int k = 0;
        for (int unit = 0; unit < 4; ++unit) {
            const int at = 4 * unit;
            if ((m >> (2 * unit)) & 1) {
                t.row[m][k++] = static_cast<unsigned char>(at + 2);
            } else if ((m >> (2 * unit + 1)) & 1) {
                t.row[m][k++] = static_cast<unsigned char>(at + 3);
                t.row[m][k++] = static_cast<unsigned char>(at + 2);
            } else {
                t.row[m][k++] = static_cast<unsigned char>(at);
                t.row[m][k++] = static_cast<unsigned char>(at + 1);
                t.row[m][k++] = static_cast<unsigned char>(at + 2);
            }
        }
        t.row[m][15] = EndRow(t.row[m], k);
    }
    return t;
}

alignas(16) constexpr BmpRows kBmpRows = MakeBmpRows();

}  // namespace utf16_tables

#endif /* CLIENTRTE_KERNELS_UTF16TABLES_H */
