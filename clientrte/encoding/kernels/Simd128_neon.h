/*
 * Simd128_neon.h -- the 128-bit primitives over AArch64 Advanced SIMD
 * (little-endian: lanes of one width are taken for another in that order).
 * Private to the encoding kernels; included through Simd128.h.
 */
#ifndef CLIENTRTE_KERNELS_SIMD128_NEON_H
#define CLIENTRTE_KERNELS_SIMD128_NEON_H

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "NEON kernels assume little-endian lanes");

/* RTE_K128 marks the primitives and block bodies (inlined), RTE_K128_FN the
 * kernels' entry functions; Advanced SIMD is always there, so RTE_K128_BASE
 * (the primitives every level's code inlines) is the same. */
#define RTE_K128 __attribute__((always_inline)) inline
#define RTE_K128_FN
#define RTE_K128_BASE RTE_K128

namespace simd128 {

typedef uint8x16_t V;

/* Bytes 0 to 31: a lookup at kIota + k over two registers gives bytes k to
 * k + 15 of their concatenation, over one register bytes k on, zero in. */
alignas(16) constexpr unsigned char kIota[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                                 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                                 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

/* The weight of each byte in its half of a 16-byte mask. */
alignas(16) constexpr unsigned char kByteBits[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                                     1, 2, 4, 8, 16, 32, 64, 128};

RTE_K128 V Load(const void *p) { return vld1q_u8(static_cast<const uint8_t *>(p)); }
RTE_K128 V LoadTable(const unsigned char *p) { return vld1q_u8(p); }
RTE_K128 V Load8(const void *p)
{
    return vcombine_u8(vld1_u8(static_cast<const uint8_t *>(p)), vdup_n_u8(0));
}
RTE_K128 void Store(void *p, V v) { vst1q_u8(static_cast<uint8_t *>(p), v); }
RTE_K128 void Store8(void *p, V v) { vst1_u8(static_cast<uint8_t *>(p), vget_low_u8(v)); }
RTE_K128 V Zero() { return vdupq_n_u8(0); }
RTE_K128 V Set8(unsigned int b) { return vdupq_n_u8(static_cast<uint8_t>(b)); }
RTE_K128 V Set16(unsigned int u)
{
    return vreinterpretq_u8_u16(vdupq_n_u16(static_cast<uint16_t>(u)));
}
RTE_K128 V From32(uint32_t x) { return vreinterpretq_u8_u32(vsetq_lane_u32(x, vdupq_n_u32(0), 0)); }
RTE_K128 uint32_t Low32(V v) { return vgetq_lane_u32(vreinterpretq_u32_u8(v), 0); }

RTE_K128 V And(V a, V b) { return vandq_u8(a, b); }
RTE_K128 V Or(V a, V b) { return vorrq_u8(a, b); }
RTE_K128 V AndNot(V a, V b) { return vbicq_u8(a, b); }
RTE_K128 V Select(V mask, V a, V b) { return vbslq_u8(mask, a, b); }

RTE_K128 V Eq8(V a, V b) { return vceqq_u8(a, b); }
RTE_K128 V Ge8(V v, unsigned int c) { return vcgeq_u8(v, Set8(c)); }
RTE_K128 V Le8(V v, unsigned int c) { return vcleq_u8(v, Set8(c)); }
RTE_K128 V Add8(V a, V b) { return vaddq_u8(a, b); }
RTE_K128 V Sub8(V a, V b) { return vsubq_u8(a, b); }
template <int n>
RTE_K128 V Shr8(V v)
{
    return vshrq_n_u8(v, n);
}
template <int n>
RTE_K128 V Shl8(V v)
{
    return vshlq_n_u8(v, n);
}

RTE_K128 uint16x8_t U16(V v) { return vreinterpretq_u16_u8(v); }
RTE_K128 V U8(uint16x8_t v) { return vreinterpretq_u8_u16(v); }
RTE_K128 V Eq16(V a, V b) { return U8(vceqq_u16(U16(a), U16(b))); }
RTE_K128 V Below16(V u, unsigned int c)
{
    return U8(vcltq_u16(U16(u), vdupq_n_u16(static_cast<uint16_t>(c))));
}
RTE_K128 V Add16(V a, V b) { return U8(vaddq_u16(U16(a), U16(b))); }
template <int n>
RTE_K128 V Shr16(V v)
{
    return U8(vshrq_n_u16(U16(v), n));
}
template <int n>
RTE_K128 V Shl16(V v)
{
    return U8(vshlq_n_u16(U16(v), n));
}
RTE_K128 V ShiftCount(unsigned int k)
{
    return U8(vreinterpretq_u16_s16(vdupq_n_s16(static_cast<int16_t>(-static_cast<int>(k)))));
}
RTE_K128 V Shr16By(V v, V count) { return U8(vshlq_u16(U16(v), vreinterpretq_s16_u8(count))); }
RTE_K128 V Pack16(V lo, V hi) { return U8(vsliq_n_u16(U16(lo), U16(hi), 8)); }
RTE_K128 V Swap16(V v) { return vrev16q_u8(v); }
RTE_K128 V Narrow16(V a, V b) { return vuzp1q_u8(a, b); }
RTE_K128 V NarrowLow(V u) { return vcombine_u8(vmovn_u16(U16(u)), vdup_n_u8(0)); }

template <int n>
RTE_K128 V Next(V v)
{
    return vextq_u8(v, Zero(), n);
}
template <int n>
RTE_K128 V Prev(V v)
{
    return vextq_u8(Zero(), v, 16 - n);
}
RTE_K128 V NextBy(V v, unsigned int k) { return vqtbl1q_u8(v, vld1q_u8(kIota + k)); }
RTE_K128 V Window(V a, V b, unsigned int k)
{
    const uint8x16x2_t ab = {{a, b}};
    return vqtbl2q_u8(ab, vld1q_u8(kIota + k));
}
RTE_K128 V Lookup(V v, V idx) { return vqtbl1q_u8(v, idx); }
RTE_K128 V ZipLo8(V a, V b) { return vzip1q_u8(a, b); }
RTE_K128 V ZipHi8(V a, V b) { return vzip2q_u8(a, b); }
RTE_K128 V ZipLo16(V a, V b) { return U8(vzip1q_u16(U16(a), U16(b))); }
RTE_K128 V ZipHi16(V a, V b) { return U8(vzip2q_u16(U16(a), U16(b))); }

RTE_K128 V Load4(const void *p)
{
    uint32_t x;
    std::memcpy(&x, p, 4);
    return From32(x);
}
RTE_K128 void Store4(void *p, V v)
{
    const uint32_t x = Low32(v);
    std::memcpy(p, &x, 4);
}
RTE_K128 V ZipLo32(V a, V b)
{
    return vreinterpretq_u8_u32(vzip1q_u32(vreinterpretq_u32_u8(a), vreinterpretq_u32_u8(b)));
}
RTE_K128 V Join8(V a, V b) { return vcombine_u8(vget_low_u8(a), vget_low_u8(b)); }
RTE_K128 V High8(V v) { return vcombine_u8(vget_high_u8(v), vget_high_u8(v)); }
RTE_K128 V Set32(uint32_t x) { return vreinterpretq_u8_u32(vdupq_n_u32(x)); }
RTE_K128 V Low16Of32(V a, V b) { return U8(vuzp1q_u16(U16(a), U16(b))); }
RTE_K128 V High16Of32(V a, V b) { return U8(vuzp2q_u16(U16(a), U16(b))); }

RTE_K128 V Narrow32(V a, V b)
{
    return U8(vuzp1q_u16(vreinterpretq_u16_u8(a), vreinterpretq_u16_u8(b)));
}
/* Four bits a byte: a shift-narrow of the byte masks is cheaper than
 * gathering one bit a byte. */
constexpr unsigned int kMarkBits = 4;
typedef uint64_t Marks;
RTE_K128 Marks HighMarks(V v)
{
    const V high = vcgeq_u8(v, vdupq_n_u8(0x80));
    return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(high), 4)), 0);
}
RTE_K128 bool AnyHigh(V v) { return vmaxvq_u8(v) >= 0x80; }
RTE_K128 bool All(V m) { return vminvq_u8(m) == 0xFF; }
RTE_K128 bool AnyBits(V v) { return vmaxvq_u8(v) != 0; }
RTE_K128 uint64_t ByteMasks(V a, V b, V c, V d)
{
    const V w = vld1q_u8(kByteBits);
    const V ab = vpaddq_u8(vandq_u8(a, w), vandq_u8(b, w));
    const V cd = vpaddq_u8(vandq_u8(c, w), vandq_u8(d, w));
    const V all = vpaddq_u8(ab, cd);
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(all, all)), 0);
}
RTE_K128 uint64_t ByteMasks(V a, V b)
{
    const V w = vld1q_u8(kByteBits);
    const V ab = vpaddq_u8(vandq_u8(a, w), vandq_u8(b, w));
    const V all = vpaddq_u8(ab, ab);
    return vgetq_lane_u32(vreinterpretq_u32_u8(vpaddq_u8(all, all)), 0);
}
RTE_K128 unsigned int HighBits(V v)
{
    return static_cast<unsigned int>(ByteMasks(vcltzq_s8(vreinterpretq_s8_u8(v)), Zero()) & 0xFFFF);
}
RTE_K128 unsigned int LaneMask(V m)
{
    const uint16x8_t w = {1, 2, 4, 8, 16, 32, 64, 128};
    return vaddvq_u16(vandq_u16(U16(m), w));
}
RTE_K128 unsigned int LaneMasks(V a, V b) { return LaneMask(a) | (LaneMask(b) << 8); }

/* The n bytes at p (n at most 16) in the low lanes, `fill` in the others;
 * nothing outside p .. p + n is read. */
RTE_K128 V LoadPart(const unsigned char *p, size_t n, unsigned int fill)
{
    if (n == 16) {
        return vld1q_u8(p);
    }
    alignas(16) unsigned char in[16];
    std::memset(in, static_cast<int>(fill), sizeof in);
    std::memcpy(in, p, n);
    return vld1q_u8(in);
}

/* The 48 bytes at p split into the bytes at offsets 0, 1 and 2 modulo 3. */
RTE_K128 void Load3x16(const unsigned char *p, V &a, V &b, V &c)
{
    const uint8x16x3_t planes = vld3q_u8(p);
    a = planes.val[0];
    b = planes.val[1];
    c = planes.val[2];
}

/* Stores 24 bytes at d: for each 16-bit lane i of a, b and c (values below
 * 0x100) the bytes a[i], b[i], c[i]. */
RTE_K128 void Store3x8(unsigned char *d, V a, V b, V c)
{
    uint8x8x3_t bytes;
    bytes.val[0] = vmovn_u16(U16(a));
    bytes.val[1] = vmovn_u16(U16(b));
    bytes.val[2] = vmovn_u16(U16(c));
    vst3_u8(d, bytes);
}

/* Bytes k to k + 15 of a followed by b (k a constant, 1 to 15). */
template <int k>
RTE_K128 V Concat(V a, V b)
{
    return vextq_u8(a, b, k);
}

}  // namespace simd128

#endif /* CLIENTRTE_KERNELS_SIMD128_NEON_H */
