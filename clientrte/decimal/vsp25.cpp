/*
 * vsp25 -- warning sets between their set form (sixteen flags, one bit
 * each) and their packed form (a 16-bit integer whose top bit is always set).
 * Flags are added to a set through the runtime's set operations, so the
 * bit layout of a set is the runtime's.
 */
#include "vsp25.h"

#include <cstring>

#include "RTE_ModuleIdent.h"
#include "sql__set.h"

CLIENTRTE_MODULE_IDENT(vsp25, "vsp25", "vsp25.cpp")

namespace {

const int kFirstFlag = 0;
const int kLastFlag = 15;
const int kSetBytes = 2;

bool HasFlag(const WarningSet &set, int flag)
{
    return (set.bits[flag / 8] >> (flag % 8) & 1) != 0;
}

/* Adds one flag to the set: a one-element set constant, then the union. */
void AddFlag(WarningSet &set, int flag)
{
    unsigned char element[kSetBytes];
    unsigned char sum[kSetBytes];
    sql__pcnst(element, kFirstFlag, kLastFlag, 0, 1, flag);
    sql__psetadd(sum, set.bits, element, kSetBytes);
    std::memcpy(set.bits, sum, kSetBytes);
}

}  // namespace

void s25pwarn(const WarningSet *warnings, short *packed)
{
    int value = -32768;
    int weight = 0x4000;
    for (int flag = 1; flag <= kLastFlag; ++flag) {
        if (HasFlag(*warnings, flag)) {
            value += weight;
        }
        weight /= 2;
    }
    *packed = static_cast<short>(value);
}

void s25gwarn(WarningSet *warnings, short packed)
{
    /* Flag 0 has no bit of its own and is always present. A packed value of
     * 0 or more passes every comparison and so sets every flag. */
    WarningSet set = {{0, 0}};
    AddFlag(set, 0);
    int base = -32768;
    int weight = 0x4000;
    for (int flag = 1; flag <= kLastFlag; ++flag) {
        if (packed >= base + weight) {
            AddFlag(set, flag);
            base += weight;
        }
        weight /= 2;
    }
    *warnings = set;
}
