/*
 * RTE_ConsoleCommon -- texts for console messages: the system's text of an
 * error number.
 */
#include "RTE_ConsoleCommon.h"

#include <cstring>

#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(RTE_ConsoleCommon, "RTE_ConsoleCommon", "RTE_ConsoleCommon.cpp")

const char *RTE_ConsoleUNIXError(const int errorCode)
{
    const char *text = std::strerror(errorCode);
    return text != nullptr ? text : "Unknown error";
}
