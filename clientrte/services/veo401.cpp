/*
 * veo401 -- router strings. A connection through network routers is
 * addressed by a chain of hops, "/H/" and a host name each, optionally
 * followed by "/S/" and a service number; the last hop is the database
 * server. These functions recognise such a string and take the server's host
 * name and service number out of it; they validate nothing else.
 */
#include "veo401.h"

#include <cstring>

#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(veo401, "veo401", "veo401.cpp")

namespace {

/* Says which character interface this build of the module serves; nothing
 * reads it, what(1) lists it. */
__attribute__((used)) const char unicodeId[] = "@(#) non-Unicode";

const char kHopMarker[] = "/H/";
const char kServiceMarker[] = "/S/";
const std::size_t kMarkerLength = 3;
const std::size_t kMaxNodeLength = 67;
const int kMaxServiceDigits = 5;

}  // namespace

int eo40NiIsHopbridgeSring(const char *str)
{
    return std::strncmp(str, kHopMarker, kMarkerLength) == 0 ? 1 : 0;
}

int eo40NiExtractDBNodeFromHopbridgeSring(const char *str, char *node)
{
    if (!eo40NiIsHopbridgeSring(str)) {
        return 0;
    }
    /* Skip from marker to marker; each search starts after the last marker found. */
    const char *name = str + kMarkerLength;
    for (const char *hop = std::strstr(name, kHopMarker); hop != nullptr;
         hop = std::strstr(name, kHopMarker)) {
        name = hop + kMarkerLength;
    }
    std::size_t length = std::strcspn(name, "/");
    if (length > kMaxNodeLength) {
        length = kMaxNodeLength;
    }
    std::memcpy(node, name, length);
    node[length] = '\0';
    return 1;
}

int eo40NiExtractServiceFromHopbridgeSring(const char *str, short *service)
{
    if (!eo40NiIsHopbridgeSring(str)) {
        return 0;
    }
    /* The last hop marker; searching from one character after each one found
     * also finds markers that overlap the previous one. */
    const char *lastHop = str;
    for (const char *hop = std::strstr(lastHop + 1, kHopMarker); hop != nullptr;
         hop = std::strstr(lastHop + 1, kHopMarker)) {
        lastHop = hop;
    }
    unsigned int number = 0;
    const char *marker = std::strstr(lastHop, kServiceMarker);
    if (marker != nullptr) {
        const char *digit = marker + kMarkerLength;
        for (int n = 0; n < kMaxServiceDigits && *digit >= '0' && *digit <= '9'; ++n, ++digit) {
            number = number * 10 + static_cast<unsigned int>(*digit - '0');
        }
    }
    *service = static_cast<short>(static_cast<unsigned short>(number & 0xFFFFu));
    return 1;
}
