// Savable page numbers and integers: the stored image is little-endian on
// every machine, and restoring gives the value back.
#include "veo54.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

const int kValues[] = {-1, 0, 1, INT_MIN, INT_MAX, 0x11223344, 0x01000000, 0x7f00ff80};

// The four bytes of the int as they lie in memory.
void Image(int v, unsigned char out[4]) { std::memcpy(out, &v, 4); }

TEST(Veo54, SavableImageIsLittleEndian)
{
    for (int v : kValues) {
        SCOPED_TRACE(v);
        const unsigned int u = static_cast<unsigned int>(v);
        for (int saved : {eo54SavablePageNo(v), eo54SavableInt4(v)}) {
            unsigned char img[4];
            Image(saved, img);
            EXPECT_EQ(img[0], u & 0xff);
            EXPECT_EQ(img[1], (u >> 8) & 0xff);
            EXPECT_EQ(img[2], (u >> 16) & 0xff);
            EXPECT_EQ(img[3], u >> 24);
        }
    }
}

TEST(Veo54, RestoreInvertsSave)
{
    for (int v : kValues) {
        SCOPED_TRACE(v);
        EXPECT_EQ(eo54RestoredPageNo(eo54SavablePageNo(v)), v);
        EXPECT_EQ(eo54RestoredInt4(eo54SavableInt4(v)), v);
        EXPECT_EQ(eo54SavableInt4(eo54RestoredInt4(v)), v);
    }
}

TEST(Veo54, KnownValuesForThisByteOrder)
{
    EXPECT_EQ(eo54SavableInt4(-1), -1);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    EXPECT_EQ(eo54SavableInt4(1), 16777216);
    EXPECT_EQ(eo54SavablePageNo(0x11223344), 0x44332211);
    EXPECT_EQ(eo54RestoredInt4(0x44332211), 0x11223344);
#else
    for (int v : kValues) {
        EXPECT_EQ(eo54SavablePageNo(v), v);
        EXPECT_EQ(eo54SavableInt4(v), v);
        EXPECT_EQ(eo54RestoredPageNo(v), v);
        EXPECT_EQ(eo54RestoredInt4(v), v);
    }
#endif
}

// Each value with its savable form on a big-endian machine, written out.
struct Known {
    int value;
    int bigEndianSaved;
};

const Known kKnown[] = {
    {-1, -1},
    {0, 0},
    {1, 16777216},
    {INT_MIN, 0x00000080},
    {INT_MAX, static_cast<int>(0xffffff7fu)},
    {0x11223344, 0x44332211},
    {0x01000000, 0x00000001},
    {0x7f00ff80, static_cast<int>(0x80ff007fu)},
    {4711, 0x67120000},
};

TEST(Veo54, EveryFunctionOnKnownValues)
{
    for (const Known &k : kKnown) {
        SCOPED_TRACE(k.value);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        const int saved = k.bigEndianSaved;
#else
        const int saved = k.value;
#endif
        EXPECT_EQ(eo54SavablePageNo(k.value), saved);
        EXPECT_EQ(eo54SavableInt4(k.value), saved);
        EXPECT_EQ(eo54RestoredPageNo(saved), k.value);
        EXPECT_EQ(eo54RestoredInt4(saved), k.value);
        // Both directions reverse the same bytes: restoring the value gives its saved form.
        EXPECT_EQ(eo54RestoredPageNo(k.value), saved);
        EXPECT_EQ(eo54RestoredInt4(k.value), saved);
    }
}

}  // namespace
