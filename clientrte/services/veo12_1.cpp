/*
 * veo12_1 -- the default database name, as the reader of connect arguments
 * finds it.
 */
#include "veo12_1.h"

#include <cstring>

#include "RTE_ModuleIdent.h"
#include "RTE_ServicesPlatform.h"

CLIENTRTE_MODULE_IDENT(veo12_1, "veo12_1", "veo12_1.cpp")

bool GetDefaultDBName(char *dbName, char *errText)
{
    /* Every record starts cleared, so the reader sees no stack leftovers. */
    char argRecord[SQLARG3_ARG_RECORD_SIZE];
    char userArea[SQLARG3_USER_AREA_SIZE];
    char optionRecord[SQLARG3_OPTION_RECORD_SIZE];
    char cmdArea[SQLARG3_CMD_AREA_SIZE];
    char errField[RTE_ERRTEXT_LENGTH];
    std::memset(argRecord, 0, sizeof argRecord);
    std::memset(userArea, 0, sizeof userArea);
    std::memset(optionRecord, 0, sizeof optionRecord);
    std::memset(cmdArea, 0, sizeof cmdArea);
    std::memset(errField, ' ', sizeof errField);
    bool ok = false;

    optionRecord[SQLARG3_OPTION_KIND_OFFSET] = 1;
    sqlarg3(argRecord, userArea, optionRecord, cmdArea, errField, &ok);
    if (ok) {
        eo46PtoC(dbName, argRecord + SQLARG3_DBNAME_OFFSET, SQLARG3_DBNAME_LENGTH);
    } else {
        eo46PtoC(errText, errField, RTE_ERRTEXT_LENGTH);
    }
    return ok;
}
