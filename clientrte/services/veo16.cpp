/*
 * veo16 -- the version string of the library in a 40-character field.
 */
#include "veo16.h"

#include "RTEBuildNumber_PID2160.h"
#include "RTE_ModuleIdent.h"
#include "RTE_ServicesPlatform.h"

CLIENTRTE_MODULE_IDENT(veo16, "veo16", "veo16.cpp")

namespace {

const int kVersionLength = 40;
const char kPlatform[] = "X64/SUN  ";

}  // namespace

void sqlversion(char *version)
{
    char text[RTE_VERSION_STRING_SIZE];
    text[0] = '\0';
    sp100_GetVersionString(kPlatform, RTEBuildNumber, text);
    text[sizeof text - 1] = '\0';
    eo46CtoP(version, text, kVersionLength);
}
