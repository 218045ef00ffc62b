/*
 * Stand-in for the runtime's set operations: set constants and the union of
 * two sets, as bit arrays of one bit per element. Leaves out every other set
 * operation (difference, intersection, membership, comparison).
 */
#include "sql__set.h"

#include <cstdarg>
#include <cstring>

namespace {

/* Adds the elements first to last that lie inside lower to upper. */
void AddRange(unsigned char *set, int lower, int upper, int first, int last)
{
    if (first < lower) {
        first = lower;
    }
    if (last > upper) {
        last = upper;
    }
    for (long long k = first; k <= last; ++k) {
        const unsigned long long bit = static_cast<unsigned long long>(k - lower);
        set[bit / 8] = static_cast<unsigned char>(set[bit / 8] | 1u << (bit % 8));
    }
}

}  // namespace

unsigned char *sql__pcnst(unsigned char *set, int lower, int upper, int rangeCount,
                          int elementCount, ...)
{
    if (upper < lower) {
        return set;
    }
    std::memset(set, 0, static_cast<std::size_t>((static_cast<long long>(upper) - lower) / 8 + 1));
    va_list args;
    va_start(args, elementCount);
    for (int i = 0; i < rangeCount; ++i) {
        const int first = va_arg(args, int);
        const int last = va_arg(args, int);
        AddRange(set, lower, upper, first, last);
    }
    for (int i = 0; i < elementCount; ++i) {
        const int element = va_arg(args, int);
        AddRange(set, lower, upper, element, element);
    }
    va_end(args);
    return set;
}

unsigned char *sql__psetadd(unsigned char *result, const unsigned char *left,
                            const unsigned char *right, int size)
{
    for (int i = 0; i < size; ++i) {
        result[i] = static_cast<unsigned char>(left[i] | right[i]);
    }
    return result;
}
