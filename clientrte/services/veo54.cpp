/*
 * veo54 -- savable page numbers and 4-byte integers. A value that goes to
 * storage is kept least significant byte first, so that what one machine
 * writes reads back the same on a machine of the other byte order.
 */
#include "veo54.h"

#include <cstring>

#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(veo54, "veo54", "veo54.cpp")

namespace {

/* The int whose four bytes in memory are the little-endian image of value. */
int ToSavable(int value)
{
    const unsigned int v = static_cast<unsigned int>(value);
    const unsigned char image[4] = {
        static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
        static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    int saved;
    std::memcpy(&saved, image, sizeof saved);
    return saved;
}

/* The value whose little-endian image is the memory image of saved. */
int FromSavable(int saved)
{
    unsigned char image[4];
    std::memcpy(image, &saved, sizeof image);
    const unsigned int v = static_cast<unsigned int>(image[0]) |
                           static_cast<unsigned int>(image[1]) << 8 |
                           static_cast<unsigned int>(image[2]) << 16 |
                           static_cast<unsigned int>(image[3]) << 24;
    return static_cast<int>(v);
}

}  // namespace

int eo54SavablePageNo(int pageNo) { return ToSavable(pageNo); }
int eo54SavableInt4(int value) { return ToSavable(value); }
int eo54RestoredPageNo(int saved) { return FromSavable(saved); }
int eo54RestoredInt4(int saved) { return FromSavable(saved); }
