/*
 * Utf16_128.h -- what the UTF-8 <-> UTF-16 block kernels of the 128-bit
 * levels (SSSE3, Advanced SIMD) share: their contract and the writer of
 * their output. The kernels are in ToUtf16_128.h and FromUtf16_128.h,
 * written once over the primitives of Simd128.h. Private to
 * KORVA_UTF8Basis.cpp.
 *
 * A kernel converts whole blocks from s and d onwards and leaves both
 * pointers after the last character it converted; the character-wise loop
 * takes over from there. A block is taken only as far as every character in
 * it is one that the lenient byte-wise method reads the same way as the bit
 * fields (ASCII, or a lead byte of two to four bytes followed by exactly
 * its continuation bytes 80 to BF, a four-byte one only for the values of
 * surrogate pairs; for UTF-16 every unit, a high surrogate with a low one
 * after it as a pair); it stops before the first other character and before
 * a character cut by the block's end.
 *
 * Output bytes: each piece is stored with a full 16-byte store, which may
 * write past the piece. The kernels of the 256-bit level put their output
 * through the same writer, in 16-byte pieces too. The writer keeps in a register what the 16 bytes
 * after the output held before the kernel ran (read from memory that no
 * store has reached yet) and puts them back when the kernel returns, so
 * nothing after the output changes. A block's stores and the restore reach
 * at most 48 bytes past where its output begins (32 bytes of units from 48
 * bytes of CJK text, then the 16 after them), so the kernels test for 48
 * bytes of room before each block; the last block, without that room, goes
 * to a scratch block copied out exactly.
 */
#ifndef CLIENTRTE_KERNELS_UTF16_128_H
#define CLIENTRTE_KERNELS_UTF16_128_H

#include <cstddef>
#include <cstdint>

#include "Simd128.h"
#include "Utf16Tables.h"

#if defined(RTE_HAVE_SIMD128)

namespace utf16_128 {

using namespace simd128;
using utf16_tables::CopyOut;

/* Writes pieces of output and restores what follows them (see above). */
struct Writer {
    unsigned char *d;
    V after; /* what [d, d + 16) held before the kernel */
};

RTE_K128 void Start(Writer &w, unsigned char *d)
{
    w.d = d;
    w.after = Load(d);
}

/* What [d + total, d + total + 16) held before the kernel, from `after`
 * (what [d, d + 16) held) and memory beyond d + 16, which no store has
 * reached yet. Without a branch on total, which is as unpredictable as the
 * text. */
RTE_K128 V AfterPieces(V after, const unsigned char *d, unsigned int total)
{
    const unsigned int k = total < 16 ? total : 16;
    return Window(after, Load(d + 16 + (total - k)), k);
}

/* The first k bytes of v (k at most 16). */
RTE_K128 void Put(Writer &w, V v, unsigned int k)
{
    w.after = AfterPieces(w.after, w.d, k);
    Store(w.d, v);
    w.d += k;
}

/* The pieces of one block, the first k[i] bytes of v[i] each, in order.
 * Their offsets are known before the first store and what follows the
 * block's output is read before it, so that the stores wait neither for
 * each other nor for target memory. kWide tells that the pieces make at
 * least 16 bytes, so that what follows them lies wholly beyond every
 * earlier store and is read from memory as it is. */
template <bool kWide = false, int n>
RTE_K128 void PutPieces(Writer &w, const V (&v)[n], const unsigned int (&k)[n])
{
    unsigned int at[n];
    unsigned int total = 0;
    for (int i = 0; i < n; ++i) {
        at[i] = total;
        total += k[i];
    }
    w.after = kWide ? Load(w.d + total) : AfterPieces(w.after, w.d, total);
    for (int i = 0; i < n; ++i) {
        Store(w.d + at[i], v[i]);
    }
    w.d += total;
}

/* All 16 bytes of v. */
RTE_K128 void PutAll(Writer &w, V v)
{
    w.after = Load(w.d + 16);
    Store(w.d, v);
    w.d += 16;
}

/* Exactly 24 bytes, from the low bytes of the 16-bit lanes of a, b and c
 * interleaved (Store3x8); what follows them is in memory no store has
 * reached yet. */
RTE_K128 void PutThree(Writer &w, V a, V b, V c)
{
    Store3x8(w.d, a, b, c);
    w.after = Load(w.d + 24);
    w.d += 24;
}

RTE_K128 void Finish(Writer &w) { Store(w.d, w.after); }

/* A writer into the scratch block `out` (64 bytes), for a target without
 * room for the writer; CopyScratch copies its output to d exactly. */
RTE_K128 void StartScratch(Writer &w, unsigned char *out)
{
    w.d = out;
    w.after = Zero();
}

RTE_K128 void CopyScratch(const Writer &w, const unsigned char *out, unsigned char *&d)
{
    const size_t produced = static_cast<size_t>(w.d - out);
    CopyOut(d, out, produced);
    d += produced;
}

}  // namespace utf16_128

#endif /* RTE_HAVE_SIMD128 */

#endif /* CLIENTRTE_KERNELS_UTF16_128_H */
