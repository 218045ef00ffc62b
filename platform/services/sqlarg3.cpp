/*
 * Stand-in for the runtime's reader of connect arguments: only the default
 * database name, from the environment variable CLIENTRTE_DEFAULT_DB. It
 * leaves out the command line, the user key file and every other connect
 * argument.
 */
#include <cstdlib>
#include <cstring>

#include "RTE_ServicesPlatform.h"

namespace {

const char kVariable[] = "CLIENTRTE_DEFAULT_DB";

}  // namespace

void sqlarg3(char *argRecord, char *, char *, char *, char *errText, bool *ok)
{
    const char *name = std::getenv(kVariable);
    if (name == nullptr || name[0] == '\0') {
        eo46CtoP(errText, "CLIENTRTE_DEFAULT_DB not set", RTE_ERRTEXT_LENGTH);
        *ok = false;
    } else if (std::strlen(name) > SQLARG3_DBNAME_LENGTH) {
        eo46CtoP(errText, "database name longer than 18 characters", RTE_ERRTEXT_LENGTH);
        *ok = false;
    } else {
        eo46CtoP(argRecord + SQLARG3_DBNAME_OFFSET, name, SQLARG3_DBNAME_LENGTH);
        *ok = true;
    }
}
