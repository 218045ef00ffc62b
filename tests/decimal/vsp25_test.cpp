// Warning sets: packing and unpacking over every set and every packed value,
// and the set operations of the runtime stand-in they use.
#include "vsp25.h"

#include <gtest/gtest.h>

#include "sql__set.h"

namespace {

WarningSet Set(unsigned int bits)
{
    WarningSet s;
    s.bits[0] = static_cast<unsigned char>(bits & 0xFF);
    s.bits[1] = static_cast<unsigned char>(bits >> 8);
    return s;
}

unsigned int Bits(const WarningSet &s)
{
    return s.bits[0] | static_cast<unsigned int>(s.bits[1]) << 8;
}

short Pack(unsigned int bits)
{
    const WarningSet s = Set(bits);
    short packed = 12345;
    s25pwarn(&s, &packed);
    return packed;
}

unsigned int Unpack(short packed)
{
    WarningSet s = Set(0x5AA5);
    s25gwarn(&s, packed);
    return Bits(s);
}

TEST(S25Pwarn, KnownSets)
{
    const struct {
        unsigned int bits;  // byte 0 in the low half
        int packed;
    } cases[] = {{0x0000, -32768},
                 {0x0001, -32768},
                 {0x0002, -16384},
                 {0x0080, -32768 + 0x100},
                 {0x0100, -32768 + 0x80},
                 {0x8000, -32768 + 1},
                 {0x0006, -32768 + 0x6000},
                 {0xFFFF, -1},
                 {0xFFFE, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(Pack(c.bits), c.packed);
    }
}

TEST(S25Gwarn, KnownValues)
{
    const struct {
        int packed;
        unsigned int bits;
    } cases[] = {{-32768, 0x0001}, {-16384, 0x0003}, {-1, 0xFFFF},
                 {0, 0xFFFF},      {32767, 0xFFFF},  {-32768 + 1, 0x8001}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.packed);
        EXPECT_EQ(Unpack(static_cast<short>(c.packed)), c.bits);
    }
}

// Every set: the packed value is -32768 plus 2^(15 - i) for each flag i from
// 1 to 15, and unpacking gives the set back with flag 0 added.
TEST(Vsp25, EverySet)
{
    for (unsigned int bits = 0; bits <= 0xFFFF; ++bits) {
        int want = -32768;
        for (int i = 1; i <= 15; ++i) {
            if (bits >> i & 1) {
                want += 1 << (15 - i);
            }
        }
        const short packed = Pack(bits);
        const unsigned int back = Unpack(packed);
        if (packed != want || back != (bits | 1)) {
            FAIL() << "set " << bits << " packs to " << packed << " (want " << want
                   << "), unpacks to " << back;
        }
    }
}

// Every packed value: a negative one sets flag i exactly when bit 15 - i is
// 1 and packs back to itself; one of 0 or more sets every flag.
TEST(Vsp25, EveryPackedValue)
{
    for (int v = -32768; v <= 32767; ++v) {
        const short packed = static_cast<short>(v);
        unsigned int want = 0xFFFF;
        if (v < 0) {
            want = 1;
            for (int i = 1; i <= 15; ++i) {
                if (static_cast<unsigned int>(v) >> (15 - i) & 1) {
                    want |= 1u << i;
                }
            }
        }
        const unsigned int bits = Unpack(packed);
        const short back = Pack(bits);
        if (bits != want || back != (v < 0 ? v : -1)) {
            FAIL() << "value " << v << " unpacks to " << bits << " (want " << want
                   << "), packs back to " << back;
        }
    }
}

TEST(SqlSetRuntime, ConstantAndUnion)
{
    unsigned char set[4] = {0xAA, 0xAA, 0xAA, 0xEE};
    EXPECT_EQ(sql__pcnst(set, 0, 15, 0, 1, 9), set);
    EXPECT_EQ(set[0], 0x00);
    EXPECT_EQ(set[1], 0x02);
    EXPECT_EQ(set[3], 0xEE);  // beyond the set's 2 bytes

    // Ranges first, then single elements; elements outside the bounds are left out.
    sql__pcnst(set, 0, 15, 1, 3, 3, 5, 0, -1, 16);
    EXPECT_EQ(set[0], 0x39);
    EXPECT_EQ(set[1], 0x00);
    sql__pcnst(set, 8, 23, 1, 1, 0, 30, 8);
    EXPECT_EQ(set[0], 0xFF);
    EXPECT_EQ(set[1], 0xFF);
    EXPECT_EQ(set[2], 0xAA);

    const unsigned char a[2] = {0x0F, 0x80};
    const unsigned char b[2] = {0x30, 0x01};
    unsigned char sum[2] = {0, 0};
    EXPECT_EQ(sql__psetadd(sum, a, b, 2), sum);
    EXPECT_EQ(sum[0], 0x3F);
    EXPECT_EQ(sum[1], 0x81);
    unsigned char inPlace[2] = {0x01, 0x00};
    sql__psetadd(inPlace, inPlace, b, 2);
    EXPECT_EQ(inPlace[0], 0x31);
    EXPECT_EQ(inPlace[1], 0x01);
}

}  // namespace
