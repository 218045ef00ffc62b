// A plain model of the KORVA_UTF8Basis routines, written from their rules
// and not from the library's code: sequence lengths by lead byte, six bits
// accumulated per byte less a per-length offset (32-bit arithmetic,
// continuation bytes not tested), the values written, the replacements and
// where each routine stops. One character at a time, no tables beyond the
// offsets, no vector code: what the tests and fuzz targets hold every
// instruction-set level of the library to.
//
// Each routine takes the source as elements and a count, and the target
// room in elements; it gives what the library's routine gives for a target
// of exactly that room. It needs no GoogleTest, so the fuzz targets link it
// as well.
#ifndef CLIENTRTE_TESTS_SUPPORT_UTF8MODEL_H
#define CLIENTRTE_TESTS_SUPPORT_UTF8MODEL_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace utf8model {

// The routines' results (KORVA_UTF8Basis::ConversionResult).
enum Result : int { kDone = 0, kSourceExhausted = 1, kSourceCorrupted = 2, kTargetExhausted = 3 };

// What a routine gives: its result, the source elements before srcAt, the
// elements written up to destAt and ConvertToASCII's replacedCount.
template <typename T>
struct Outcome {
    int result = kDone;
    std::size_t srcAt = 0;
    std::vector<T> out;
    std::uint32_t replaced = 0;
};

// ConvertFromUTF16 (and KernelConvertFromUTF16 on the units of its pairs).
Outcome<std::uint8_t> FromUTF16(const std::uint16_t *units, std::size_t n, std::size_t room);
// ConvertFromUCS4.
Outcome<std::uint8_t> FromUCS4(const std::uint32_t *values, std::size_t n, std::size_t room);
// ConvertFromASCII: bytes 0x00 to 0xFF as U+0000 to U+00FF.
Outcome<std::uint8_t> FromASCII(const std::uint8_t *bytes, std::size_t n, std::size_t room);
// ConvertToUTF16 (and KernelConvertToUTF16, its units stored as pairs).
Outcome<std::uint16_t> ToUTF16(const std::uint8_t *bytes, std::size_t n, std::size_t room);
// ConvertToUCS4.
Outcome<std::uint32_t> ToUCS4(const std::uint8_t *bytes, std::size_t n, std::size_t room);
// ConvertToASCII with `replacement` (0: refuse what 8 bits cannot hold).
Outcome<std::uint8_t> ToASCII(const std::uint8_t *bytes, std::size_t n, std::size_t room,
                              std::uint8_t replacement);

// Bytelen: result, srcAt - srcBeg (the byteCount) and charCount.
struct Count {
    int result = kDone;
    std::size_t srcAt = 0;
    std::uint32_t chars = 0;
};
Count Bytelen(const std::uint8_t *bytes, std::size_t n, std::uint32_t limit);

// 16-bit units stored as byte pairs (tsp81_UCS2Char): high byte first, or
// low byte first when `swapped`.
std::vector<std::uint16_t> UnitsOfPairs(const void *pairs, std::size_t n, bool swapped);
std::vector<std::uint8_t> PairsOfUnits(const std::vector<std::uint16_t> &units, bool swapped);

}  // namespace utf8model

#endif
