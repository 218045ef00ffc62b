/*
 * RTEConf_BuildParamFileName -- the full name of a database's parameter
 * file: configuration directory, name and an optional version suffix.
 */
#include "RTEConf_BuildParamFileName.h"

#include <cstring>

#include "RTE_ModuleIdent.h"
#include "RTE_ServicesPlatform.h"

CLIENTRTE_MODULE_IDENT(RTEConf_BuildParamFileName, "RTEConf_BuildParamFileName",
                       "RTEConf_BuildParamFileName.cpp")

namespace {

/* Characters of ".", the leading "0" below 10 and the digits of version. */
std::size_t SuffixLength(int version, char (&digits)[16])
{
    sql47_itoa(version, digits, sizeof digits);
    return 1 + (version < 10 ? 1 : 0) + std::strlen(digits);
}

void SetError(char *errText, const char *text)
{
    sp77sprintf(errText, RTE_ERRTEXT_SIZE, "%s", text);
}

}  // namespace

bool RTEConf_BuildParamFileNameWithPath(const char *name, int version, char *path, char *errText)
{
    if (!sqlGetIndependentConfigPath(path, 1, errText)) {
        return false;
    }
    const std::size_t directoryLength = strnlen(path, RTE_CONFIG_PATH_SIZE);
    char digits[16] = "";
    const std::size_t suffixLength = version != 0 ? SuffixLength(version, digits) : 0;
    const std::size_t nameLength = std::strlen(name);
    /* Everything plus the null must fit; nothing is cut silently. */
    if (directoryLength >= RTE_CONFIG_PATH_SIZE ||
        nameLength + suffixLength >= RTE_CONFIG_PATH_SIZE - directoryLength) {
        SetError(errText, "parameter file name too long");
        return false;
    }
    char *end = path + directoryLength;
    std::memcpy(end, name, nameLength);
    end += nameLength;
    if (version != 0) {
        *end++ = '.';
        if (version < 10) {
            *end++ = '0';
        }
        const std::size_t digitCount = std::strlen(digits);
        std::memcpy(end, digits, digitCount);
        end += digitCount;
    }
    *end = '\0';
    return true;
}
