/*
 * Stand-in for the runtime's version string builder: "clientrte", the kit
 * version, the platform text and the build number, blank-separated. It
 * leaves out the runtime's release and patch level counters.
 */
#include <cstdio>

#include "RTE_ServicesPlatform.h"

#ifndef CLIENTRTE_KIT_VERSION
#error "CLIENTRTE_KIT_VERSION must be defined by the build"
#endif

void sp100_GetVersionString(const char *platform, const char *(*buildNumber)(void), char *text)
{
    const char *build = buildNumber != nullptr ? buildNumber() : nullptr;
    std::snprintf(text, RTE_VERSION_STRING_SIZE, "clientrte %s %s %s", CLIENTRTE_KIT_VERSION,
                  platform != nullptr ? platform : "", build != nullptr ? build : "");
}
