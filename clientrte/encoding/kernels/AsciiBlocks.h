/*
 * AsciiBlocks.h -- the whole-register loop of the ASCII run copy (contract
 * in Ascii128.h), written once over the primitives of the namespace that
 * includes this file: Ascii128.h includes it in ascii128 over simd128,
 * Ascii256.h in ascii256 over simd256. No include guard: it is one copy per
 * register width. The includer defines kBytes (the register's bytes),
 * RTE_KB (inlined bodies) and CopyRest (a copy of fewer than kBytes bytes).
 */

/* The byte of the first mark in `marks` (not zero). */
RTE_KB std::size_t FirstMarked(unsigned int marks)
{
    return static_cast<std::size_t>(__builtin_ctz(marks)) / kMarkBits;
}
RTE_KB std::size_t FirstMarked(unsigned long long marks)
{
    return static_cast<std::size_t>(__builtin_ctzll(marks)) / kMarkBits;
}
RTE_KB std::size_t FirstMarked(unsigned long marks)
{
    return static_cast<std::size_t>(__builtin_ctzl(marks)) / kMarkBits;
}

/* Copies whole registers of bytes below 0x80 from s to d, at most m bytes;
 * in the register where the run ends, the bytes before its end, and sets
 * `ended`. Returns how many bytes it copied. */
RTE_KB std::size_t RunBlocks(unsigned char *d, const unsigned char *s, std::size_t m, bool &ended)
{
    std::size_t i = 0;
    for (; m - i >= kBytes; i += kBytes) {
        const V v = Load(s + i);
        const Marks high = HighMarks(v);
        if (high != 0) {
            const std::size_t k = FirstMarked(high);
            CopyRest(d + i, s + i, k);
            ended = true;
            return i + k;
        }
        Store(d + i, v);
    }
    ended = false;
    return i;
}
