/* KORVA_UTF8Basis.hpp -- conversion between UTF-8 and UTF-16, UCS-4 and
 * 8-bit text, and measuring of UTF-8 text, on pointer ranges. */
#ifndef KORVA_UTF8BASIS_HPP
#define KORVA_UTF8BASIS_HPP

#include <stdint.h>

#include "EncodingComponent.h"

/* KORVA_UTF8Basis has static routines only. Each converts from srcBeg up to
 * the exclusive srcEnd into destBeg .. destEnd as far as it can and stores,
 * on every return, the first source element not converted in srcAt and the
 * first target element not written in destAt; nothing beyond destAt is
 * written. A caller can go on from srcAt and destAt piecewise.
 *
 * UTF-8 is read the lenient way: the lead byte alone gives the length (one
 * to six bytes, values up to 0x7FFFFFFF), continuation bytes are not checked
 * and overlong forms are accepted (C0 80 reads as 0). Encoded surrogates pass
 * through.
 *
 * Ranges may be longer than 4 GiB: positions are pointers, and every block
 * loop compares what remains with the block size. The 32-bit counters are
 * counts modulo 2^32: Bytelen's byteCount wraps past 4 GiB while srcAt does
 * not (srcAt - srcBeg is the byte count), and ConvertToASCII's replacedCount
 * wraps past 2^32 - 1 replacements. charCount never wraps, as it stops at
 * charLimit. */
class KORVA_UTF8Basis {
public:
    typedef unsigned char UTF8; /* a UTF-8 byte */
    typedef uint16_t UTF16;     /* a UTF-16 unit in the machine's byte order */
    typedef uint32_t UCS4;      /* a UCS-4 value in the machine's byte order */
    typedef char ASCII;         /* an 8-bit character: byte value = code point */

    /* Results; the values equal the result codes 0 to 3 of vsp78_0.h. */
    enum ConversionResult {
        Success = 0,         /* all converted */
        SourceExhausted = 1, /* the source ends inside a character */
        SourceCorrupted = 2, /* a byte that cannot start a character, or a
                                 character that the routine refuses */
        TargetExhausted = 3  /* no room for the next character */
    };

    /* ElementSize[b]: length of the UTF-8 sequence that lead byte b starts,
     * 0 for a byte that cannot start one (0x80 to 0xBF). */
    static const unsigned char ElementSize[256];
    /* LeadingByteMark[n]: the marker bits of the lead byte of an n-byte
     * sequence. */
    static const unsigned char LeadingByteMark[7];
    /* UTF8Offsets[n]: what accumulating the n bytes of a sequence six bits at
     * a time adds beyond the value (the markers); subtracted at the end. */
    static const uint32_t UTF8Offsets[7];

    /* ConvertFromUTF16 writes UTF-16 units as UTF-8. A high surrogate
     * followed by a low one is one character; any other surrogate is written
     * as itself (three bytes). A high surrogate as the last unit returns
     * SourceExhausted with srcAt on it. */
    static ConversionResult ConvertFromUTF16(const UTF16 *const &srcBeg, const UTF16 *const &srcEnd,
                                             const UTF16 *&srcAt, UTF8 *const &destBeg,
                                             UTF8 *const &destEnd, UTF8 *&destAt);

    /* KernelConvertFromUTF16 does what ConvertFromUTF16 does on units stored
     * as byte pairs, high byte first when `swapped` is 0, low byte first
     * otherwise. */
    static ConversionResult KernelConvertFromUTF16(const tsp81_UCS2Char *srcBeg,
                                                   const tsp81_UCS2Char *srcEnd,
                                                   const tsp81_UCS2Char *&srcAt, int swapped,
                                                   UTF8 *const &destBeg, UTF8 *const &destEnd,
                                                   UTF8 *&destAt);

    /* ConvertToUTF16 reads UTF-8 into UTF-16 units: a value up to 0xFFFF is
     * one unit, 0x10000 to 0x10FFFF a surrogate pair, anything above one unit
     * 0xFFFD. A byte that cannot lead returns SourceCorrupted, a sequence cut
     * by srcEnd SourceExhausted, each with srcAt on the lead byte. */
    static ConversionResult ConvertToUTF16(const UTF8 *const &srcBeg, const UTF8 *const &srcEnd,
                                           const UTF8 *&srcAt, UTF16 *const &destBeg,
                                           UTF16 *const &destEnd, UTF16 *&destAt);

    /* KernelConvertToUTF16 does what ConvertToUTF16 does, writing each unit
     * as a byte pair in the order that `swapped` gives. */
    static ConversionResult KernelConvertToUTF16(const UTF8 *const &srcBeg,
                                                 const UTF8 *const &srcEnd, const UTF8 *&srcAt,
                                                 tsp81_UCS2Char *destBeg, tsp81_UCS2Char *destEnd,
                                                 tsp81_UCS2Char *&destAt, int swapped);

    /* ConvertFromUCS4 writes UCS-4 values as UTF-8 (up to six bytes); a value
     * above 0x7FFFFFFF is written as U+FFFD. */
    static ConversionResult ConvertFromUCS4(const UCS4 *const &srcBeg, const UCS4 *const &srcEnd,
                                            const UCS4 *&srcAt, UTF8 *const &destBeg,
                                            UTF8 *const &destEnd, UTF8 *&destAt);

    /* ConvertToUCS4 reads UTF-8 into UCS-4 values; a sum above 0x7FFFFFFF
     * (lead bytes FE and FF) is stored as 0xFFFD. Results as ConvertToUTF16. */
    static ConversionResult ConvertToUCS4(const UTF8 *const &srcBeg, const UTF8 *const &srcEnd,
                                          const UTF8 *&srcAt, UCS4 *const &destBeg,
                                          UCS4 *const &destEnd, UCS4 *&destAt);

    /* ConvertFromASCII writes 8-bit characters (U+0000 to U+00FF) as UTF-8. */
    static ConversionResult ConvertFromASCII(const ASCII *const &srcBeg, const ASCII *const &srcEnd,
                                             const ASCII *&srcAt, UTF8 *const &destBeg,
                                             UTF8 *const &destEnd, UTF8 *&destAt);

    /* ConvertToASCII reads UTF-8 into 8-bit characters. A character of U+0100
     * or above becomes `replacement` and is counted in replacedCount; with a
     * zero replacement it returns SourceCorrupted. A cut sequence, a byte that
     * cannot lead and the lead C0 return SourceCorrupted with srcAt on the
     * lead byte; a two-byte character whose second byte is not 10xxxxxx
     * returns SourceCorrupted with srcAt on that second byte. */
    static ConversionResult ConvertToASCII(const UTF8 *const &srcBeg, const UTF8 *const &srcEnd,
                                           const UTF8 *&srcAt, ASCII *const &destBeg,
                                           ASCII *const &destEnd, ASCII *&destAt, ASCII replacement,
                                           uint32_t &replacedCount);

    /* Bytelen counts whole UTF-8 characters from srcBeg, at most charLimit,
     * and stops before a zero byte; charCount and byteCount give the
     * characters and bytes counted (byteCount modulo 2^32; srcAt - srcBeg
     * is exact), srcAt the position after them. Returns
     * SourceCorrupted on a byte that cannot lead and SourceExhausted on a
     * sequence cut by srcEnd, srcAt on that byte. */
    static ConversionResult Bytelen(const UTF8 *const &srcBeg, const UTF8 *const &srcEnd,
                                    const UTF8 *&srcAt, uint32_t charLimit, uint32_t &charCount,
                                    uint32_t &byteCount);

    KORVA_UTF8Basis() = delete;
};

#endif /* KORVA_UTF8BASIS_HPP */
