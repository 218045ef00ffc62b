/*
 * FromLatin1Blocks.h -- Latin-1 to UTF-8, the whole-register loop, written
 * once over the primitives of the namespace that includes it:
 * FromUtf16_128.h includes it in utf16_128 over simd128 (16 bytes a
 * block), FromUtf16_256.h in utf16_256 over simd256 (32 bytes). No include
 * guard: it is one copy per register width. The includer defines kBytes,
 * RTE_KB (inlined bodies), the writer of Utf16_128.h and the piece
 * vocabulary (kPieces, Piece, PieceZipLo8/Hi8).
 *
 * Every byte is a whole character, so only the end of the source or of the
 * target's room ends the blocks. A block without a byte from 0x80 on is
 * stored as it is; runs of them go in a loop of their own, which reads
 * what follows the output once, at its end. In another block each byte
 * becomes its lead and trailing byte (lead alone for ASCII) in a 16-bit
 * lane: the lanes, interleaved within each 16-byte piece (eight bytes of
 * the source each), go to the writer through kPairs, whose index has bit i
 * set when byte i of those eight is ASCII. The output of a block is at
 * least kBytes bytes, so the writer reads what follows it from memory.
 */

/* Blocks of kBytes Latin-1 bytes from s to UTF-8 through w while the source
 * has a block and the target room for its output (two bytes a byte) and
 * the 16 after it. */
RTE_KB void Latin1Loop(const unsigned char *&s, const unsigned char *srcEnd, Writer &w,
                       const unsigned char *destEnd)
{
    constexpr ptrdiff_t kRoom = 2 * kBytes + 16;
    while (srcEnd - s >= kBytes && destEnd - w.d >= kRoom) {
        V v = Load(s);
        if (!AnyHigh(v)) {
            unsigned char *d = w.d;
            do {
                Store(d, v);
                s += kBytes;
                d += kBytes;
                if (srcEnd - s < kBytes || destEnd - d < kRoom) {
                    break;
                }
                v = Load(s);
            } while (!AnyHigh(v));
            w.d = d;
            w.after = simd128::Load(d);
            continue;
        }
        const unsigned int high = HighBits(v);
        const V isHigh = Ge8(v, 0x80);
        const V lead = Select(isHigh, Or(Shr8<6>(v), Set8(0xC0)), v);
        const V trail = Or(And(v, Set8(0x3F)), Set8(0x80));
        const V lo = PieceZipLo8(lead, trail);
        const V hi = PieceZipHi8(lead, trail);
        simd128::V pieces[2 * kPieces];
        unsigned int counts[2 * kPieces];
        for (int i = 0; i < kPieces; ++i) {
            const unsigned int a = (~high >> (16 * i)) & 0xFF;
            const unsigned int b = (~high >> (16 * i + 8)) & 0xFF;
            pieces[2 * i] = simd128::Lookup(Piece(lo, i), simd128::LoadTable(kPairs.shuffle[a]));
            pieces[2 * i + 1] = simd128::Lookup(Piece(hi, i),
                                                simd128::LoadTable(kPairs.shuffle[b]));
            counts[2 * i] = kPairs.count[a];
            counts[2 * i + 1] = kPairs.count[b];
        }
        PutPieces<true>(w, pieces, counts);
        s += kBytes;
    }
}
