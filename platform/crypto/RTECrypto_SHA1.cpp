/*
 * Stand-in for the runtime's SHA-1 digest object: SHA-1 of FIPS 180-4 in
 * portable C++, one pass over the data, whole blocks compressed straight
 * from the caller's buffer. It takes no key and has no key precomputation
 * (precalc and import do nothing).
 */
#include "RTECrypto_SHA1.hpp"

#include <string.h>

#include <atomic>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "crypto/RTECrypto_Testing.h"
#include "crypto/RTECrypto_TestingInternal.hpp"

namespace {

const int kDigestLength = 20;

// The shift s must lie between 1 and 31, since 0 would shift right by the full 32 bits, which is
// undefined. The callers use 1, 5 and 30.
inline uint32_t Rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

inline void StoreBE(unsigned char *p, uint32_t v)
{
    // Shifting gives big-endian output on any host: 0x01020304 is stored as 01 02 03 04.
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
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
    // The majority of the three bits. The two terms cannot both have the same bit set, so adding
    // them equals OR without carries; for b = 1, c = 0 the first term yields d.
    e += (d & (b ^ c)) + (b & c);
    e += Rotl(a, 5);
    b = Rotl(b, 30);
}

#if defined(__SSE2__)
/* With SSE2 (every x86-64 processor) the message schedule is computed four
 * words at a time, with the round constants added, into a table that the
 * scalar rounds then read; the rounds themselves are the dependency chain. */
/* Four message words in machine order from big-endian bytes. */
inline __m128i LoadWords(const unsigned char *p)
{
    // The input may have any alignment, hence the unaligned load.
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    // Swaps the 16-bit halves of each word, and the next line swaps the bytes within each half.
    // Bytes 01 02 03 04 load as 0x04030201, become 0x02010403 and end as 0x01020304.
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
    // Inlined here with the build's default instruction set, so it runs wherever the program
    // itself does.
    CompressBlocks(h, p, blocks);
}

#if defined(__x86_64__)
/* The same code where the processor has AVX2 and BMI2: three-operand vector
 * instructions and rotations that leave their source alone save the copies. */
__attribute__((target("avx2,bmi2"))) void CompressAvx2(uint32_t h[5], const unsigned char *p,
                                                       size_t blocks)
{
    // May be entered only on a processor with both extensions, otherwise it stops with an illegal
    // instruction; ChooseCompress tests for that.
    CompressBlocks(h, p, blocks);
}
#endif

using CompressFunction = void (*)(uint32_t h[5], const unsigned char *p, size_t blocks);

/* Chosen once, by what the processor offers. */
CompressFunction ChooseCompress()
{
#if defined(__x86_64__)
    // Fills the feature data that the queries below read, so the choice also works when a digest
    // is computed during static initialisation.
    __builtin_cpu_init();
    // Both features are required because the target attribute allows either kind of instruction
    // anywhere in CompressAvx2.
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2")) {
        return CompressAvx2;
    }
#endif
    return CompressSse2;
}

/* Null until the first block; a test seam may set the baseline code. */
std::atomic<CompressFunction> g_compress{nullptr};

void Compress(uint32_t h[5], const unsigned char *p, size_t blocks)
{
    // Relaxed order is enough, because the pointer leads to code and no other data is published
    // with it. Threads that meet here on first use each probe the same processor and reach the
    // same choice.
    CompressFunction compress = g_compress.load(std::memory_order_relaxed);
    if (compress == nullptr) {
        compress = ChooseCompress();
        g_compress.store(compress, std::memory_order_relaxed);
    }
    compress(h, p, blocks);
}

#else
inline uint32_t LoadBE(const unsigned char *p)
{
    // The casts come before the shifts because a byte of 0x80 or more shifted by 24 would overflow
    // a signed int.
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

/* Compresses `blocks` consecutive 64-byte blocks at `p` into `h`. */
void Compress(uint32_t h[5], const unsigned char *p, size_t blocks)
{
    uint32_t w[16];
    for (; blocks != 0; --blocks, p += 64) {
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        // The round constant is added here, as the ring holds the bare schedule words that
        // NextWord needs.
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
        // From word 16 on the block is used up and words come from the expansion, while function
        // and constant stay the same up to round 19.
        RoundCh(e, a, b, c, d, NextWord(w, 16) + 0x5a827999u);
        RoundCh(d, e, a, b, c, NextWord(w, 17) + 0x5a827999u);
        RoundCh(c, d, e, a, b, NextWord(w, 18) + 0x5a827999u);
        RoundCh(b, c, d, e, a, NextWord(w, 19) + 0x5a827999u);

        // Parity rounds 20 to 39 with the second constant.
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

        // Majority rounds 40 to 59 with the third constant.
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

        // Parity again for rounds 60 to 79, with the fourth constant.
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

        // The names are back in their starting roles after eighty rounds, so the additions match
        // word for word.
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
        h[4] += e;
    }
    explicit_bzero(w, sizeof w);
}
#endif

}  // namespace

void RTECrypto_TestingSHA1Baseline(int on)
{
#if defined(__SSE2__)
    // The setting is global and affects all SHA-1 objects of the process from their next
    // compression on. Zero probes the processor again; the digests are the same either way.
    g_compress.store(on ? CompressSse2 : ChooseCompress(), std::memory_order_relaxed);
#else
    (void)on;
#endif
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
    // final wiped the state words, so a new message must start from the initial values. This comes
    // before the length test: even an empty update begins a new message.
    if (m_Finished) {
        init();
    }
    // A negative length would turn into a huge size_t below.
    if (length <= 0) {
        return;
    }
    const unsigned char *in = static_cast<const unsigned char *>(data);
    size_t n = static_cast<size_t>(length);
    const uint32_t old = m_ByteCount[0];
    m_ByteCount[0] = old + static_cast<uint32_t>(n);
    // The byte count spans two words, and a sum smaller than before means the low one wrapped:
    // 0xFFFFFFF0 + 0x20 gives 0x10. Since n is below 2^31, one carry is enough.
    if (m_ByteCount[0] < old) {
        ++m_ByteCount[1];
    }
    if (m_Pending != 0) {
        const size_t room = 64 - m_Pending;
        // The comparison is strict so that a block filled exactly is compressed at once. m_Pending
        // thus stays at 63 or less, and final finds room for its marker byte.
        if (n < room) {
            std::memcpy(m_Block + m_Pending, in, n);
            m_Pending += static_cast<uint32_t>(n);
            return;
        }
        std::memcpy(m_Block + m_Pending, in, room);
        Compress(m_H, m_Block, 1);
        in += room;
        // With 60 bytes pending and 100 arriving, 4 complete the old block and 96 remain: one
        // whole block goes straight to Compress and 32 bytes are kept.
        n -= room;
    }
    // The count may be 0, in which case the state stays unchanged.
    Compress(m_H, in, n / 64);
    in += n & ~size_t(63);
    n &= 63;
    // The rest is copied because the caller's buffer need not survive until the next call.
    std::memcpy(m_Block, in, n);
    m_Pending = static_cast<uint32_t>(n);
}

void RTECrypto_SHA1::final(void *output, int length)
{
    // A second final without data in between gives the digest of the empty message.
    if (m_Finished) {
        init();
    }
    // Multiplies the 64-bit byte count by 8, moving the top three bits of the low word into the
    // high one. A count of 0x20000000 bytes gives a high word of 1 and a low word of 0.
    const uint32_t bitsHigh = (m_ByteCount[1] << 3) | (m_ByteCount[0] >> 29);
    const uint32_t bitsLow = m_ByteCount[0] << 3;
    uint32_t k = m_Pending;
    m_Block[k++] = 0x80;
    // The last eight bytes are reserved for the length. With 55 bytes pending, k is 56 and one
    // block suffices; with 56 it is 57, so this block is filled with zeros and the length goes
    // into another one.
    if (k > 56) {
        std::memset(m_Block + k, 0, 64 - k);
        Compress(m_H, m_Block, 1);
        k = 0;
    }
    std::memset(m_Block + k, 0, 56 - k);
    // The length must be stored high word first, directly behind the zeros, to complete the
    // 64-byte block.
    StoreBE(m_Block + 56, bitsHigh);
    StoreBE(m_Block + 60, bitsLow);
    Compress(m_H, m_Block, 1);

    unsigned char digest[kDigestLength];
    for (std::size_t i = 0; i < 5; ++i) {
        StoreBE(digest + 4 * i, m_H[i]);
    }
    // A length of 12 yields the first 12 digest bytes, and one above 20 writes 20 and leaves the
    // rest of the output untouched. Zero or less writes nothing, but the message is finished all
    // the same.
    if (length > 0) {
        std::memcpy(output, digest,
                    static_cast<size_t>(length < kDigestLength ? length : kDigestLength));
    }
    // The state is cleared only after the digest has been taken from it, and is then no valid
    // starting point.
    explicit_bzero(m_H, sizeof m_H);
    explicit_bzero(m_Block, sizeof m_Block);
    m_ByteCount[0] = m_ByteCount[1] = 0;
    m_Pending = 0;
    // Makes the next update or final call init first, so the object can be reused without an
    // explicit init.
    m_Finished = 1;
}

void RTECrypto_SHA1::precalc(void *, int) {}

void RTECrypto_SHA1::import(void *, int) {}
