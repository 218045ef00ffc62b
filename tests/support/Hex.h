// Hex helpers for tests: lower-case hex text to bytes and back.
#ifndef CLIENTRTE_TESTS_SUPPORT_HEX_H
#define CLIENTRTE_TESTS_SUPPORT_HEX_H

#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<unsigned char>;

// Bytes of a hex text of an even number of digits; throws std::invalid_argument otherwise.
Bytes FromHex(const std::string &hex);

// Lower-case hex text of `n` bytes.
std::string ToHex(const void *data, std::size_t n);
inline std::string ToHex(const Bytes &b) { return ToHex(b.data(), b.size()); }

}  // namespace testsupport

#endif
