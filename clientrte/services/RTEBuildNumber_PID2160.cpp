/*
 * RTEBuildNumber_PID2160 -- the build number of the library, as text and as
 * an integer.
 */
#include "RTEBuildNumber_PID2160.h"

namespace {

const char kBuildNumber[] = "123-130-190";
const unsigned long kBuildNumberValue = 123130190UL; /* the digits without the hyphens */
const char kBuildMarker = ' ';

}  // namespace

const char *RTEBuildNumber() { return kBuildNumber; }

const char *RTEBuildNumberEx(char *marker, unsigned long *number)
{
    if (marker != nullptr) {
        *marker = kBuildMarker;
    }
    if (number != nullptr) {
        *number = kBuildNumberValue;
    }
    return kBuildNumber;
}
