// A plain model of sp78convertBuffer between the six encodings, written
// from the rules of the conversion routines and of the stand-in converters
// they call: 8-bit text is ISO-8859-1 without a code page and goes through
// the code page's tables with one (a unit back to the first byte that its
// reverse table lists); the UTF-8 work is that of support/Utf8Model.h. One
// character at a time, no vector code, no table but the code page's.
#ifndef CLIENTRTE_TESTS_SUPPORT_SP78MODEL_H
#define CLIENTRTE_TESTS_SUPPORT_SP78MODEL_H

#include <cstdint>
#include <vector>

#include "EncodingCodePages.h"

namespace sp78model {

// The result code, both counters and the bytes written (as many as the
// target counter says).
struct Outcome {
    int result = 0;
    unsigned int parsed = 0;
    unsigned int written = 0;
    std::vector<std::uint8_t> out;
};

// sp78convertBuffer from the encoding of type code `from` to that of `to`
// (each 0, 19, 20, 22, 23 or 24; the standard descriptors) for a source of
// srcLength bytes and a target of destLength bytes, with `codePage` active
// (null: none). The arguments are those that pass the pointer checks.
Outcome ConvertBuffer(unsigned int from, unsigned int to, const std::uint8_t *src,
                      unsigned int srcLength, unsigned int destLength,
                      const tsp81_CodePage *codePage);

}  // namespace sp78model

#endif
