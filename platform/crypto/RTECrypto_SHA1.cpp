/*
 * Stand-in for the runtime's SHA-1 digest object: SHA-1 of FIPS 180-4, one
 * pass over the data, whole blocks compressed straight from the caller's
 * buffer. It takes no key and has no key precomputation (precalc and import
 * do nothing).
 *
 * The compression is chosen on every call by the level of RTE_SimdLevel.h:
 * the processor's SHA-1 instructions where it has them (x86-64 SHA
 * extensions, AArch64 crypto extension), else on x86-64 the rounds over a
 * message schedule computed four words at a time (SSE2, or AVX2 with BMI2),
 * and at the scalar level the portable code.
 */
#include "RTECrypto_SHA1.hpp"

#include <string.h>

#include <atomic>
#include <cstring>

#include "RTE_SimdLevel.h"
#include "crypto/RTECrypto_Testing.h"
#include "crypto/RTECrypto_TestingInternal.hpp"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(RTE_SIMD_NEON)
#include <arm_neon.h>
#endif

namespace {

const int kDigestLength = 20;

// The shift s must lie between 1 and 31, since 0 would shift right by the full 32 bits, which is
// undefined. The callers use 1, 5 and 30.
inline uint32_t Rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

inline void StoreBE(unsigned char *p, uint32_t v)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap32(v);
#endif
    std::memcpy(p, &v, sizeof v);
}

/* Sets `n` bytes at `p` to zero where the compiler cannot drop the stores as
 * dead; unlike explicit_bzero, a fixed `n` lets it inline them. */
inline void Wipe(void *p, std::size_t n)
{
    std::memset(p, 0, n);
    __asm__ __volatile__("" : : "r"(p) : "memory");
}

/* One round of each kind. The caller renames the five working variables
 * from round to round; `wk` is the schedule word plus the round constant. */
inline void RoundCh(uint32_t a, uint32_t &b, uint32_t c, uint32_t d, uint32_t &e, uint32_t wk)
{
    e += wk;
    // Selects the bit of c where b is 1 and the bit of d where b is 0, the same as (b & c) | (~b &
    // d) with one operation less.
    e += ((c ^ d) & b) ^ d;
    // After this step e holds the value that the next round uses as a; b is rotated in place to
    // serve as its c.
    e += Rotl(a, 5);
    b = Rotl(b, 30);
}

inline void RoundPar(uint32_t a, uint32_t &b, uint32_t c, uint32_t d, uint32_t &e, uint32_t wk)
{
    e += wk;
    // The parity function, shared by rounds 20 to 39 and 60 to 79, which differ in the constant
    // already contained in wk.
    e += b ^ c ^ d;
    e += Rotl(a, 5);
    b = Rotl(b, 30);
}

inline void RoundMaj(uint32_t a, uint32_t &b, uint32_t c, uint32_t d, uint32_t &e, uint32_t wk)
{
    e += wk;
    e += (d & (b ^ c)) + (b & c);
    e += Rotl(a, 5);
    b = Rotl(b, 30);
}

#if defined(__x86_64__)
/* With SSE2 (every x86-64 processor) the message schedule is computed four
 * words at a time, with the round constants added, into a table that the
 * scalar rounds then read; the rounds themselves are the dependency chain. */
/* Four message words in machine order from big-endian bytes. */
inline __m128i LoadWords(const unsigned char *p)
{
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    x = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xb1), 0xb1);
    return _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
}

inline __m128i Rotl4(__m128i x, int s)
{
    // SSE2 has no vector rotate, so two shifts are combined.
    return _mm_or_si128(_mm_slli_epi32(x, s), _mm_srli_epi32(x, 32 - s));
}

/* Words t to t+3 of the schedule from the four groups before them (w16 holds
 * words t-16 to t-13, w12 t-12 to t-9, w8 t-8 to t-5, w4 t-4 to t-1). Word
 * t+3 needs word t, which is computed in the same step: its share is added
 * afterwards. */
inline __m128i NextWords(__m128i w16, __m128i w12, __m128i w8, __m128i w4)
{
    // Joins the upper two words of w16 with the lower two of w12, giving words t-14 to t-11.
    const __m128i w14 = _mm_or_si128(_mm_srli_si128(w16, 8), _mm_slli_si128(w12, 8));
    // Gives words t-3 to t-1 and a zero in the last lane, where word t would belong but is not
    // known yet.
    const __m128i w3 = _mm_srli_si128(w4, 4);
    const __m128i x = _mm_xor_si128(_mm_xor_si128(w16, w14), _mm_xor_si128(w8, w3));
    // Moves lane 0 of x to lane 3 and clears the others. Word t is this value rotated by 1, and
    // word t+3 takes in word t rotated by 1 once more, so the missing share is the same value
    // rotated by 2.
    const __m128i lane0 = _mm_slli_si128(x, 12);
    return _mm_xor_si128(Rotl4(x, 1), Rotl4(lane0, 2));
}

/* Replaces w16 by the next four schedule words and stores them, plus the
 * round constant k, at wk. */
inline void Schedule(uint32_t *wk, __m128i &w16, __m128i w12, __m128i w8, __m128i w4, __m128i k)
{
    // The four vectors act as a ring of the last sixteen words: the caller passes the oldest as
    // w16, and after the overwrite it is the newest. The next call must therefore start with the
    // following vector.
    w16 = NextWords(w16, w12, w8, w4);
    _mm_store_si128(reinterpret_cast<__m128i *>(wk), _mm_add_epi32(w16, k));
}

// Forced inlining lets each wrapper below compile this body with its own instruction set; a shared
// copy would lose the gain of the AVX2 version.
inline __attribute__((always_inline)) void CompressBlocks(uint32_t h[5], const unsigned char *p,
                                                          size_t blocks)
{
    // Holds one entry per round. The 16-byte alignment is required by the aligned stores, which go
    // to offsets that are multiples of four words.
    alignas(16) uint32_t wk[80];
    // One constant for each group of twenty rounds. The casts on the last two are there because
    // the intrinsic takes a signed int and these values exceed its positive range.
    const __m128i k0 = _mm_set1_epi32(0x5a827999), k1 = _mm_set1_epi32(0x6ed9eba1);
    const __m128i k2 = _mm_set1_epi32(static_cast<int>(0x8f1bbcdcu));
    const __m128i k3 = _mm_set1_epi32(static_cast<int>(0xca62c1d6u));
    for (; blocks != 0; --blocks, p += 64) {
        __m128i w0 = LoadWords(p), w1 = LoadWords(p + 16), w2 = LoadWords(p + 32),
                w3 = LoadWords(p + 48);
        // The first sixteen entries are the message words themselves, all used in rounds that take
        // k0.
        _mm_store_si128(reinterpret_cast<__m128i *>(wk), _mm_add_epi32(w0, k0));
        _mm_store_si128(reinterpret_cast<__m128i *>(wk + 4), _mm_add_epi32(w1, k0));
        _mm_store_si128(reinterpret_cast<__m128i *>(wk + 8), _mm_add_epi32(w2, k0));
        _mm_store_si128(reinterpret_cast<__m128i *>(wk + 12), _mm_add_epi32(w3, k0));
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        /* Four rounds, then the schedule words that the rounds sixteen ahead need. */
        RoundCh(a, b, c, d, e, wk[0]);
        // Instead of moving five values after each round, the argument order shifts by one: e now
        // holds the new a and so comes first. After five rounds the original order returns.
        RoundCh(e, a, b, c, d, wk[1]);
        RoundCh(d, e, a, b, c, wk[2]);
        RoundCh(c, d, e, a, b, wk[3]);
        // Overwrites w0 with words 16 to 19. These feed the last four rounds of the first group,
        // so they still take k0.
        Schedule(wk + 16, w0, w1, w2, w3, k0);
        RoundCh(b, c, d, e, a, wk[4]);
        RoundCh(a, b, c, d, e, wk[5]);
        RoundCh(e, a, b, c, d, wk[6]);
        RoundCh(d, e, a, b, c, wk[7]);
        // The constant belongs to the rounds that will read the entries, here 20 to 23, and not to
        // the rounds running around this call. It therefore changes while RoundCh is still in use.
        Schedule(wk + 20, w1, w2, w3, w0, k1);
        RoundCh(c, d, e, a, b, wk[8]);
        RoundCh(b, c, d, e, a, wk[9]);
        RoundCh(a, b, c, d, e, wk[10]);
        RoundCh(e, a, b, c, d, wk[11]);
        Schedule(wk + 24, w2, w3, w0, w1, k1);
        RoundCh(d, e, a, b, c, wk[12]);
        RoundCh(c, d, e, a, b, wk[13]);
        RoundCh(b, c, d, e, a, wk[14]);
        RoundCh(a, b, c, d, e, wk[15]);
        Schedule(wk + 28, w3, w0, w1, w2, k1);
        RoundCh(e, a, b, c, d, wk[16]);
        RoundCh(d, e, a, b, c, wk[17]);
        RoundCh(c, d, e, a, b, wk[18]);
        RoundCh(b, c, d, e, a, wk[19]);
        Schedule(wk + 32, w0, w1, w2, w3, k1);
        // Round 20 switches to the parity function; its entries were prepared with k1 from wk + 20
        // on.
        RoundPar(a, b, c, d, e, wk[20]);
        RoundPar(e, a, b, c, d, wk[21]);
        RoundPar(d, e, a, b, c, wk[22]);
        RoundPar(c, d, e, a, b, wk[23]);
        Schedule(wk + 36, w1, w2, w3, w0, k1);
        RoundPar(b, c, d, e, a, wk[24]);
        RoundPar(a, b, c, d, e, wk[25]);
        RoundPar(e, a, b, c, d, wk[26]);
        RoundPar(d, e, a, b, c, wk[27]);
        // Entries 40 to 43 are computed twelve rounds before they are read, and already carry the
        // constant of the majority rounds.
        Schedule(wk + 40, w2, w3, w0, w1, k2);
        RoundPar(c, d, e, a, b, wk[28]);
        RoundPar(b, c, d, e, a, wk[29]);
        RoundPar(a, b, c, d, e, wk[30]);
        RoundPar(e, a, b, c, d, wk[31]);
        Schedule(wk + 44, w3, w0, w1, w2, k2);
        RoundPar(d, e, a, b, c, wk[32]);
        RoundPar(c, d, e, a, b, wk[33]);
        RoundPar(b, c, d, e, a, wk[34]);
        RoundPar(a, b, c, d, e, wk[35]);
        Schedule(wk + 48, w0, w1, w2, w3, k2);
        RoundPar(e, a, b, c, d, wk[36]);
        RoundPar(d, e, a, b, c, wk[37]);
        RoundPar(c, d, e, a, b, wk[38]);
        RoundPar(b, c, d, e, a, wk[39]);
        Schedule(wk + 52, w1, w2, w3, w0, k2);
        // Rounds 40 to 59 use the majority function.
        RoundMaj(a, b, c, d, e, wk[40]);
        RoundMaj(e, a, b, c, d, wk[41]);
        RoundMaj(d, e, a, b, c, wk[42]);
        RoundMaj(c, d, e, a, b, wk[43]);
        Schedule(wk + 56, w2, w3, w0, w1, k2);
        RoundMaj(b, c, d, e, a, wk[44]);
        RoundMaj(a, b, c, d, e, wk[45]);
        RoundMaj(e, a, b, c, d, wk[46]);
        RoundMaj(d, e, a, b, c, wk[47]);
        // From entry 60 on the last constant applies, although majority rounds continue up to
        // round 59.
        Schedule(wk + 60, w3, w0, w1, w2, k3);
        RoundMaj(c, d, e, a, b, wk[48]);
        RoundMaj(b, c, d, e, a, wk[49]);
        RoundMaj(a, b, c, d, e, wk[50]);
        RoundMaj(e, a, b, c, d, wk[51]);
        Schedule(wk + 64, w0, w1, w2, w3, k3);
        RoundMaj(d, e, a, b, c, wk[52]);
        RoundMaj(c, d, e, a, b, wk[53]);
        RoundMaj(b, c, d, e, a, wk[54]);
        RoundMaj(a, b, c, d, e, wk[55]);
        Schedule(wk + 68, w1, w2, w3, w0, k3);
        RoundMaj(e, a, b, c, d, wk[56]);
        RoundMaj(d, e, a, b, c, wk[57]);
        RoundMaj(c, d, e, a, b, wk[58]);
        RoundMaj(b, c, d, e, a, wk[59]);
        Schedule(wk + 72, w2, w3, w0, w1, k3);
        // The last twenty rounds return to parity, now with k3 in the table.
        RoundPar(a, b, c, d, e, wk[60]);
        RoundPar(e, a, b, c, d, wk[61]);
        RoundPar(d, e, a, b, c, wk[62]);
        RoundPar(c, d, e, a, b, wk[63]);
        // Fills the final entries, 76 to 79, so the sixteen rounds below need no further schedule
        // step.
        Schedule(wk + 76, w3, w0, w1, w2, k3);
        RoundPar(b, c, d, e, a, wk[64]);
        RoundPar(a, b, c, d, e, wk[65]);
        RoundPar(e, a, b, c, d, wk[66]);
        RoundPar(d, e, a, b, c, wk[67]);
        RoundPar(c, d, e, a, b, wk[68]);
        RoundPar(b, c, d, e, a, wk[69]);
        RoundPar(a, b, c, d, e, wk[70]);
        RoundPar(e, a, b, c, d, wk[71]);
        RoundPar(d, e, a, b, c, wk[72]);
        RoundPar(c, d, e, a, b, wk[73]);
        RoundPar(b, c, d, e, a, wk[74]);
        RoundPar(a, b, c, d, e, wk[75]);
        RoundPar(e, a, b, c, d, wk[76]);
        RoundPar(d, e, a, b, c, wk[77]);
        RoundPar(c, d, e, a, b, wk[78]);
        RoundPar(b, c, d, e, a, wk[79]);

        // Eighty rounds are a multiple of five, so each variable has its original role again and
        // can be added to the matching state word. The sum is the input state of the next block.
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    // The table is derived from the message. explicit_bzero is used because a plain memset of a
    // dying local may be optimised away; one call after the loop suffices, since each block
    // overwrites the table.
    explicit_bzero(wk, sizeof wk);
}

void CompressSse2(uint32_t h[5], const unsigned char *p, size_t blocks)
{
    CompressBlocks(h, p, blocks);
}

/* The same code where the processor has AVX2 and BMI2: three-operand vector
 * instructions and rotations that leave their source alone save the copies. */
__attribute__((target("avx2,bmi2"))) void CompressAvx2(uint32_t h[5], const unsigned char *p,
                                                       size_t blocks)
{
    CompressBlocks(h, p, blocks);
}
#endif

inline uint32_t LoadBE(const unsigned char *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

/* The message schedule is kept in a ring of sixteen words: word t from the
 * block, and word t of the expansion. */
inline uint32_t FirstWord(uint32_t *w, const unsigned char *p, std::size_t t)
{
    // Valid for t from 0 to 15. The word is also kept in the ring because the expansion reads it
    // later.
    return w[t] = LoadBE(p + 4 * t);
}

inline uint32_t NextWord(uint32_t *w, std::size_t t)
{
    // The offsets are t-3, t-8, t-14 and t-16 modulo 16. For t = 16 the slots 13, 8, 2 and 0 are
    // combined and the result replaces slot 0, the oldest word. Calls must therefore run through t
    // in ascending order, once each.
    return w[t & 15] = Rotl(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
}

/* The portable compression of `blocks` consecutive 64-byte blocks at `p`
 * into `h`. */
void CompressPortable(uint32_t h[5], const unsigned char *p, size_t blocks)
{
    uint32_t w[16];
    for (; blocks != 0; --blocks, p += 64) {
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        RoundCh(a, b, c, d, e, FirstWord(w, p, 0) + 0x5a827999u);
        RoundCh(e, a, b, c, d, FirstWord(w, p, 1) + 0x5a827999u);
        RoundCh(d, e, a, b, c, FirstWord(w, p, 2) + 0x5a827999u);
        RoundCh(c, d, e, a, b, FirstWord(w, p, 3) + 0x5a827999u);
        RoundCh(b, c, d, e, a, FirstWord(w, p, 4) + 0x5a827999u);
        RoundCh(a, b, c, d, e, FirstWord(w, p, 5) + 0x5a827999u);
        RoundCh(e, a, b, c, d, FirstWord(w, p, 6) + 0x5a827999u);
        RoundCh(d, e, a, b, c, FirstWord(w, p, 7) + 0x5a827999u);
        RoundCh(c, d, e, a, b, FirstWord(w, p, 8) + 0x5a827999u);
        RoundCh(b, c, d, e, a, FirstWord(w, p, 9) + 0x5a827999u);
        RoundCh(a, b, c, d, e, FirstWord(w, p, 10) + 0x5a827999u);
        RoundCh(e, a, b, c, d, FirstWord(w, p, 11) + 0x5a827999u);
        RoundCh(d, e, a, b, c, FirstWord(w, p, 12) + 0x5a827999u);
        RoundCh(c, d, e, a, b, FirstWord(w, p, 13) + 0x5a827999u);
        RoundCh(b, c, d, e, a, FirstWord(w, p, 14) + 0x5a827999u);
        RoundCh(a, b, c, d, e, FirstWord(w, p, 15) + 0x5a827999u);
        RoundCh(e, a, b, c, d, NextWord(w, 16) + 0x5a827999u);
        RoundCh(d, e, a, b, c, NextWord(w, 17) + 0x5a827999u);
        RoundCh(c, d, e, a, b, NextWord(w, 18) + 0x5a827999u);
        RoundCh(b, c, d, e, a, NextWord(w, 19) + 0x5a827999u);

        RoundPar(a, b, c, d, e, NextWord(w, 20) + 0x6ed9eba1u);
        RoundPar(e, a, b, c, d, NextWord(w, 21) + 0x6ed9eba1u);
        RoundPar(d, e, a, b, c, NextWord(w, 22) + 0x6ed9eba1u);
        RoundPar(c, d, e, a, b, NextWord(w, 23) + 0x6ed9eba1u);
        RoundPar(b, c, d, e, a, NextWord(w, 24) + 0x6ed9eba1u);
        RoundPar(a, b, c, d, e, NextWord(w, 25) + 0x6ed9eba1u);
        RoundPar(e, a, b, c, d, NextWord(w, 26) + 0x6ed9eba1u);
        RoundPar(d, e, a, b, c, NextWord(w, 27) + 0x6ed9eba1u);
        RoundPar(c, d, e, a, b, NextWord(w, 28) + 0x6ed9eba1u);
        RoundPar(b, c, d, e, a, NextWord(w, 29) + 0x6ed9eba1u);
        RoundPar(a, b, c, d, e, NextWord(w, 30) + 0x6ed9eba1u);
        RoundPar(e, a, b, c, d, NextWord(w, 31) + 0x6ed9eba1u);
        RoundPar(d, e, a, b, c, NextWord(w, 32) + 0x6ed9eba1u);
        RoundPar(c, d, e, a, b, NextWord(w, 33) + 0x6ed9eba1u);
        RoundPar(b, c, d, e, a, NextWord(w, 34) + 0x6ed9eba1u);
        RoundPar(a, b, c, d, e, NextWord(w, 35) + 0x6ed9eba1u);
        RoundPar(e, a, b, c, d, NextWord(w, 36) + 0x6ed9eba1u);
        RoundPar(d, e, a, b, c, NextWord(w, 37) + 0x6ed9eba1u);
        RoundPar(c, d, e, a, b, NextWord(w, 38) + 0x6ed9eba1u);
        RoundPar(b, c, d, e, a, NextWord(w, 39) + 0x6ed9eba1u);

        RoundMaj(a, b, c, d, e, NextWord(w, 40) + 0x8f1bbcdcu);
        RoundMaj(e, a, b, c, d, NextWord(w, 41) + 0x8f1bbcdcu);
        RoundMaj(d, e, a, b, c, NextWord(w, 42) + 0x8f1bbcdcu);
        RoundMaj(c, d, e, a, b, NextWord(w, 43) + 0x8f1bbcdcu);
        RoundMaj(b, c, d, e, a, NextWord(w, 44) + 0x8f1bbcdcu);
        RoundMaj(a, b, c, d, e, NextWord(w, 45) + 0x8f1bbcdcu);
        RoundMaj(e, a, b, c, d, NextWord(w, 46) + 0x8f1bbcdcu);
        RoundMaj(d, e, a, b, c, NextWord(w, 47) + 0x8f1bbcdcu);
        RoundMaj(c, d, e, a, b, NextWord(w, 48) + 0x8f1bbcdcu);
        RoundMaj(b, c, d, e, a, NextWord(w, 49) + 0x8f1bbcdcu);
        RoundMaj(a, b, c, d, e, NextWord(w, 50) + 0x8f1bbcdcu);
        RoundMaj(e, a, b, c, d, NextWord(w, 51) + 0x8f1bbcdcu);
        RoundMaj(d, e, a, b, c, NextWord(w, 52) + 0x8f1bbcdcu);
        RoundMaj(c, d, e, a, b, NextWord(w, 53) + 0x8f1bbcdcu);
        RoundMaj(b, c, d, e, a, NextWord(w, 54) + 0x8f1bbcdcu);
        RoundMaj(a, b, c, d, e, NextWord(w, 55) + 0x8f1bbcdcu);
        RoundMaj(e, a, b, c, d, NextWord(w, 56) + 0x8f1bbcdcu);
        RoundMaj(d, e, a, b, c, NextWord(w, 57) + 0x8f1bbcdcu);
        RoundMaj(c, d, e, a, b, NextWord(w, 58) + 0x8f1bbcdcu);
        RoundMaj(b, c, d, e, a, NextWord(w, 59) + 0x8f1bbcdcu);

        RoundPar(a, b, c, d, e, NextWord(w, 60) + 0xca62c1d6u);
        RoundPar(e, a, b, c, d, NextWord(w, 61) + 0xca62c1d6u);
        RoundPar(d, e, a, b, c, NextWord(w, 62) + 0xca62c1d6u);
        RoundPar(c, d, e, a, b, NextWord(w, 63) + 0xca62c1d6u);
        RoundPar(b, c, d, e, a, NextWord(w, 64) + 0xca62c1d6u);
        RoundPar(a, b, c, d, e, NextWord(w, 65) + 0xca62c1d6u);
        RoundPar(e, a, b, c, d, NextWord(w, 66) + 0xca62c1d6u);
        RoundPar(d, e, a, b, c, NextWord(w, 67) + 0xca62c1d6u);
        RoundPar(c, d, e, a, b, NextWord(w, 68) + 0xca62c1d6u);
        RoundPar(b, c, d, e, a, NextWord(w, 69) + 0xca62c1d6u);
        RoundPar(a, b, c, d, e, NextWord(w, 70) + 0xca62c1d6u);
        RoundPar(e, a, b, c, d, NextWord(w, 71) + 0xca62c1d6u);
        RoundPar(d, e, a, b, c, NextWord(w, 72) + 0xca62c1d6u);
        RoundPar(c, d, e, a, b, NextWord(w, 73) + 0xca62c1d6u);
        RoundPar(b, c, d, e, a, NextWord(w, 74) + 0xca62c1d6u);
        RoundPar(a, b, c, d, e, NextWord(w, 75) + 0xca62c1d6u);
        RoundPar(e, a, b, c, d, NextWord(w, 76) + 0xca62c1d6u);
        RoundPar(d, e, a, b, c, NextWord(w, 77) + 0xca62c1d6u);
        RoundPar(c, d, e, a, b, NextWord(w, 78) + 0xca62c1d6u);
        RoundPar(b, c, d, e, a, NextWord(w, 79) + 0xca62c1d6u);

        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    explicit_bzero(w, sizeof w);
}

#if defined(__x86_64__) || defined(RTE_SIMD_NEON)
/* The processor's SHA-1 instructions: 80 rounds as twenty steps of four,
 * written once over a layer per instruction set. A layer offers
 *     State                the chaining value in the layer's registers
 *     Words                four schedule words
 *     Load, Store          State from and to h[5]
 *     Message(p)           four big-endian words of the block at p
 *     Next(w16, w12, w8, w4)  the four schedule words after the four groups
 *                          of words 16, 12, 8 and 4 before them
 *     Rounds<F, First>(s, w)  four rounds of function F (0 choose, 1 and 3
 *                          parity, 2 majority) with their constant; First
 *                          marks the block's first four
 *     Add(s, saved)        the chaining addition at the end of a block */
#if defined(__x86_64__)
#define SHA1_INSTRUCTIONS __attribute__((target("sha,sse4.1")))

/* x86-64 SHA extensions. ABCD lies in one register with A in the top lane,
 * as sha1rnds4 wants it, and so do the message words, the first on top. E
 * rides in the top lane of a second register: at the start of a block E
 * itself, after four rounds the ABCD from before them, from which sha1nexte
 * forms the next E and adds it to the next words. */
struct ShaExtensions {
    using Words = __m128i;
    struct State {
        __m128i abcd, e;
    };

    SHA1_INSTRUCTIONS static State Load(const uint32_t h[5])
    {
        const __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h));
        return {_mm_shuffle_epi32(dcba, 0x1b), _mm_set_epi32(static_cast<int>(h[4]), 0, 0, 0)};
    }
    SHA1_INSTRUCTIONS static void Store(uint32_t h[5], const State &s)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i *>(h), _mm_shuffle_epi32(s.abcd, 0x1b));
        h[4] = static_cast<uint32_t>(_mm_extract_epi32(s.e, 3));
    }
    SHA1_INSTRUCTIONS static Words Message(const unsigned char *p)
    {
        const __m128i reverse = _mm_set_epi64x(0x0001020304050607, 0x08090a0b0c0d0e0f);
        return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)), reverse);
    }
    SHA1_INSTRUCTIONS static Words Next(Words w16, Words w12, Words w8, Words w4)
    {
        return _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(w16, w12), w8), w4);
    }
    template <int F, bool First>
    SHA1_INSTRUCTIONS static void Rounds(State &s, Words w)
    {
        const __m128i we = First ? _mm_add_epi32(s.e, w) : _mm_sha1nexte_epu32(s.e, w);
        s.e = s.abcd;
        s.abcd = _mm_sha1rnds4_epu32(s.abcd, we, F);
    }
    SHA1_INSTRUCTIONS static void Add(State &s, const State &saved)
    {
        s.e = _mm_sha1nexte_epu32(s.e, saved.e);
        s.abcd = _mm_add_epi32(s.abcd, saved.abcd);
    }
};
using ShaInstructions = ShaExtensions;

#else
#define SHA1_INSTRUCTIONS __attribute__((target("+crypto")))

/* AArch64 crypto extension. ABCD lies in one register with A in lane 0, E
 * in a general register; the round constant is added to the words here. */
struct CryptoExtension {
    using Words = uint32x4_t;
    struct State {
        uint32x4_t abcd;
        uint32_t e;
    };

    SHA1_INSTRUCTIONS static State Load(const uint32_t h[5]) { return {vld1q_u32(h), h[4]}; }
    SHA1_INSTRUCTIONS static void Store(uint32_t h[5], const State &s)
    {
        vst1q_u32(h, s.abcd);
        h[4] = s.e;
    }
    SHA1_INSTRUCTIONS static Words Message(const unsigned char *p)
    {
        return vreinterpretq_u32_u8(vrev32q_u8(vld1q_u8(p)));
    }
    SHA1_INSTRUCTIONS static Words Next(Words w16, Words w12, Words w8, Words w4)
    {
        return vsha1su1q_u32(vsha1su0q_u32(w16, w12, w8), w4);
    }
    template <int F, bool First>
    SHA1_INSTRUCTIONS static void Rounds(State &s, Words w)
    {
        const uint32_t k = F == 0   ? 0x5a827999u
                           : F == 1 ? 0x6ed9eba1u
                           : F == 2 ? 0x8f1bbcdcu
                                    : 0xca62c1d6u;
        const uint32x4_t wk = vaddq_u32(w, vdupq_n_u32(k));
        const uint32_t e = vsha1h_u32(vgetq_lane_u32(s.abcd, 0));
        if (F == 0) {
            s.abcd = vsha1cq_u32(s.abcd, s.e, wk);
        } else if (F == 2) {
            s.abcd = vsha1mq_u32(s.abcd, s.e, wk);
        } else {
            s.abcd = vsha1pq_u32(s.abcd, s.e, wk);
        }
        s.e = e;
    }
    SHA1_INSTRUCTIONS static void Add(State &s, const State &saved)
    {
        s.abcd = vaddq_u32(s.abcd, saved.abcd);
        s.e += saved.e;
    }
};
using ShaInstructions = CryptoExtension;
#endif

/* Replaces w16 by the next four schedule words and runs four rounds on them. */
template <class L, int F>
SHA1_INSTRUCTIONS void Step(typename L::State &s, typename L::Words &w16, typename L::Words w12,
                            typename L::Words w8, typename L::Words w4)
{
    w16 = L::Next(w16, w12, w8, w4);
    L::template Rounds<F, false>(s, w16);
}

template <class L>
SHA1_INSTRUCTIONS void CompressWith(uint32_t h[5], const unsigned char *p, size_t blocks)
{
    typename L::State s = L::Load(h);
    for (; blocks != 0; --blocks, p += 64) {
        const typename L::State saved = s;
        typename L::Words w0 = L::Message(p), w1 = L::Message(p + 16), w2 = L::Message(p + 32),
                          w3 = L::Message(p + 48);
        L::template Rounds<0, true>(s, w0);
        L::template Rounds<0, false>(s, w1);
        L::template Rounds<0, false>(s, w2);
        L::template Rounds<0, false>(s, w3);
        Step<L, 0>(s, w0, w1, w2, w3); /* rounds 16 to 19 */
        Step<L, 1>(s, w1, w2, w3, w0);
        Step<L, 1>(s, w2, w3, w0, w1);
        Step<L, 1>(s, w3, w0, w1, w2);
        Step<L, 1>(s, w0, w1, w2, w3);
        Step<L, 1>(s, w1, w2, w3, w0); /* rounds 36 to 39 */
        Step<L, 2>(s, w2, w3, w0, w1);
        Step<L, 2>(s, w3, w0, w1, w2);
        Step<L, 2>(s, w0, w1, w2, w3);
        Step<L, 2>(s, w1, w2, w3, w0);
        Step<L, 2>(s, w2, w3, w0, w1); /* rounds 56 to 59 */
        Step<L, 3>(s, w3, w0, w1, w2);
        Step<L, 3>(s, w0, w1, w2, w3);
        Step<L, 3>(s, w1, w2, w3, w0);
        Step<L, 3>(s, w2, w3, w0, w1);
        Step<L, 3>(s, w3, w0, w1, w2); /* rounds 76 to 79 */
        L::Add(s, saved);
    }
    L::Store(h, s);
}
#endif

using CompressFunction = void (*)(uint32_t h[5], const unsigned char *p, size_t blocks);

struct Path {
    const char *name;
    CompressFunction compress;
};

const Path kPortable = {"portable", CompressPortable};
#if defined(__x86_64__)
const Path kSse2 = {"sse2", CompressSse2};
const Path kAvx2 = {"avx2", CompressAvx2};
const Path kInstructions = {"sha-extensions", CompressWith<ShaInstructions>};
#elif defined(RTE_SIMD_NEON)
const Path kInstructions = {"crypto-extension", CompressWith<ShaInstructions>};
#endif

/* Set by a test seam: the SHA-1 instructions stay unused. */
std::atomic<int> g_skipInstructions{0};

/* The compression for the level in force now; read on every call, so that a
 * level forced in a test takes effect at once. */
const Path &ActivePath()
{
#if defined(__x86_64__) || defined(RTE_SIMD_NEON)
    if (RTE_Simd::HasSHA() && g_skipInstructions.load(std::memory_order_relaxed) == 0) {
        return kInstructions;
    }
#endif
#if defined(__x86_64__)
    const int level = RTE_Simd::Active();
    if (level >= RTE_Simd::kAVX2 && __builtin_cpu_supports("bmi2")) {
        return kAvx2;
    }
    if (level >= RTE_Simd::kSSE2) {
        return kSse2;
    }
#endif
    return kPortable;
}

void Compress(uint32_t h[5], const unsigned char *p, size_t blocks)
{
    ActivePath().compress(h, p, blocks);
}

}  // namespace

const char *RTECrypto_TestingSHA1Path(void) { return ActivePath().name; }

void RTECrypto_TestingSHA1SkipInstructions(int on)
{
    g_skipInstructions.store(on ? 1 : 0, std::memory_order_relaxed);
}

RTECrypto_SHA1::RTECrypto_SHA1() : RTECrypto_MAC(SHA1)
{
    RTECrypto_TestingConstructorHook();
    // init leaves the block buffer alone, so it gets its first defined contents here.
    std::memset(m_Block, 0, sizeof m_Block);
    init();
}

RTECrypto_SHA1::~RTECrypto_SHA1()
{
    // Each member is wiped with explicit_bzero, as ordinary writes to an object about to disappear
    // could be dropped by the compiler.
    explicit_bzero(m_H, sizeof m_H);
    explicit_bzero(m_ByteCount, sizeof m_ByteCount);
    explicit_bzero(&m_Pending, sizeof m_Pending);
    explicit_bzero(m_Block, sizeof m_Block);
    explicit_bzero(&m_Finished, sizeof m_Finished);
}

void RTECrypto_SHA1::init()
{
    // The standard SHA-1 starting state. update and final also come through here to restart a
    // finished object. m_Block needs no clearing, since only its first m_Pending bytes count.
    m_H[0] = 0x67452301u;
    m_H[1] = 0xefcdab89u;
    m_H[2] = 0x98badcfeu;
    m_H[3] = 0x10325476u;
    m_H[4] = 0xc3d2e1f0u;
    m_ByteCount[0] = 0;
    m_ByteCount[1] = 0;
    m_Pending = 0;
    m_Finished = 0;
}

int RTECrypto_SHA1::getLength() { return kDigestLength; }

// The digest is unkeyed, so both arguments are ignored and a null key is fine.
void RTECrypto_SHA1::init(const void *, int) { init(); }

void RTECrypto_SHA1::update(const void *data, int length)
{
    if (m_Finished) {
        init();
    }
    if (length <= 0) {
        return;
    }
    const unsigned char *in = static_cast<const unsigned char *>(data);
    size_t n = static_cast<size_t>(length);
    const uint32_t old = m_ByteCount[0];
    m_ByteCount[0] = old + static_cast<uint32_t>(n);
    if (m_ByteCount[0] < old) {
        ++m_ByteCount[1];
    }
    if (m_Pending != 0) {
        const size_t room = 64 - m_Pending;
        if (n < room) {
            std::memcpy(m_Block + m_Pending, in, n);
            m_Pending += static_cast<uint32_t>(n);
            return;
        }
        std::memcpy(m_Block + m_Pending, in, room);
        Compress(m_H, m_Block, 1);
        in += room;
        n -= room;
    }
    if (n >= 64) {
        Compress(m_H, in, n / 64);
        in += n & ~size_t(63);
        n &= 63;
    }
    std::memcpy(m_Block, in, n);
    m_Pending = static_cast<uint32_t>(n);
}

void RTECrypto_SHA1::final(void *output, int length)
{
    if (m_Finished) {
        init();
    }
    const uint32_t bitsHigh = (m_ByteCount[1] << 3) | (m_ByteCount[0] >> 29);
    const uint32_t bitsLow = m_ByteCount[0] << 3;
    uint32_t k = m_Pending;
    m_Block[k++] = 0x80;
    if (k > 56) {
        std::memset(m_Block + k, 0, 64 - k);
        Compress(m_H, m_Block, 1);
        k = 0;
    }
    std::memset(m_Block + k, 0, 56 - k);
    StoreBE(m_Block + 56, bitsHigh);
    StoreBE(m_Block + 60, bitsLow);
    Compress(m_H, m_Block, 1);

    /* A buffer with room for the whole digest receives it directly. */
    unsigned char shorter[kDigestLength];
    unsigned char *digest = length >= kDigestLength ? static_cast<unsigned char *>(output)
                                                    : shorter;
    for (std::size_t i = 0; i < 5; ++i) {
        StoreBE(digest + 4 * i, m_H[i]);
    }
    if (digest == shorter) {
        if (length > 0) {
            std::memcpy(output, shorter, static_cast<size_t>(length));
        }
        Wipe(shorter, sizeof shorter);
    }
    Wipe(m_H, sizeof m_H);
    Wipe(m_Block, sizeof m_Block);
    m_ByteCount[0] = m_ByteCount[1] = 0;
    m_Pending = 0;
    m_Finished = 1;
}

void RTECrypto_SHA1::precalc(void *, int) {}

void RTECrypto_SHA1::import(void *, int) {}
