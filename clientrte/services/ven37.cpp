/*
 * ven37 -- joining a directory and a file name held in 64-character fields.
 */
#include "ven37.h"

#include "RTE_ModuleIdent.h"
#include "RTE_ServicesPlatform.h"

CLIENTRTE_MODULE_IDENT(ven37, "ven37", "ven37.cpp")

namespace {

const int kFieldLength = 64;

}  // namespace

void sqlconcat(const char *directory, const char *name, char *result, char *status)
{
    char directoryText[kFieldLength + 1];
    char nameText[kFieldLength + 1];
    eo46PtoC(directoryText, directory, kFieldLength);
    eo46PtoC(nameText, name, kFieldLength);
    /* Room for both fields in full and the "/": the field cuts, not the join. */
    char joined[2 * kFieldLength + 2];
    sp77sprintf(joined, sizeof joined, "%s/%s", directoryText, nameText);
    eo46CtoP(result, joined, kFieldLength);
    *status = 0;
}
