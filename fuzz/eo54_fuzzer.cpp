// Savable page numbers and 4-byte integers on arbitrary values: the savable
// form's bytes in memory are the value's bytes least significant first, the
// page number and integer variants agree, and restoring gives the value back.
//
// Input: a run of 4-byte values in the machine's byte order.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "veo54.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    for (std::size_t at = 0; size - at >= 4; at += 4) {
        int value;
        std::memcpy(&value, data + at, 4);
        const std::uint32_t bits = static_cast<std::uint32_t>(value);

        const int saved = eo54SavableInt4(value);
        unsigned char image[4];
        std::memcpy(image, &saved, 4);
        for (int b = 0; b < 4; ++b) {
            Check(image[b] == static_cast<unsigned char>(bits >> (8 * b)),
                  "savable bytes least significant first");
        }
        Check(eo54SavablePageNo(value) == saved, "page number saved as an integer");
        Check(eo54RestoredInt4(saved) == value && eo54RestoredPageNo(saved) == value,
              "restoring gives the value back");

        /* The value read as a savable form restores to its bytes taken least significant first. */
        const std::uint32_t restored = std::uint32_t{data[at]} | std::uint32_t{data[at + 1]} << 8 |
                                       std::uint32_t{data[at + 2]} << 16 |
                                       std::uint32_t{data[at + 3]} << 24;
        Check(static_cast<std::uint32_t>(eo54RestoredInt4(value)) == restored &&
                  eo54RestoredPageNo(value) == eo54RestoredInt4(value),
              "restored from the bytes least significant first");
    }
    return 0;
}
