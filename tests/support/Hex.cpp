/*
 * Converts between hex text and bytes for the tests. Decoding takes digits of either case in pairs
 * and throws on bad input, while encoding writes lower case, so a round trip may change the case
 * of the text.
 */
#include "support/Hex.h"

#include <stdexcept>

namespace testsupport {

namespace {

int Nibble(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    throw std::invalid_argument(std::string("not a hex digit: ") + c);
}

}  // namespace

Bytes FromHex(const std::string &hex)
{
    if (hex.size() % 2 != 0) {
        throw std::invalid_argument("odd number of hex digits");
    }
    Bytes out(hex.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The first digit of a pair is the high half: "a7" gives 10 << 4 | 7 = 167.
        out[i] = static_cast<unsigned char>(Nibble(hex[2 * i]) << 4 | Nibble(hex[2 * i + 1]));
    }
    return out;
}

std::string ToHex(const void *data, std::size_t n)
{
    static const char digits[] = "0123456789abcdef";
    const auto *p = static_cast<const unsigned char *>(data);
    std::string out;
    out.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        // The bytes are unsigned, so both indexes stay within 0 to 15.
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

}  // namespace testsupport
