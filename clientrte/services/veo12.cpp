/*
 * veo12 -- option parsing, the process identifier and the process-wide
 * UTF-8 option flag.
 */
#include "veo12.h"

#include <unistd.h>

#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(veo12, "veo12", "veo12.cpp")

namespace {

/* Set by the program before other threads read it; a plain byte. */
bool eo12_optionEncoding = false;

}  // namespace

int sqlgetopt(int argc, char *const argv[], const char *optstring)
{
    return getopt(argc, argv, optstring);
}

void sqlgetpid(int *pid) { *pid = static_cast<int>(getpid()); }

void sqlSetOptionEncodingUTF8(bool on) { eo12_optionEncoding = on; }

bool sqlIsOptionEncodingUTF8() { return eo12_optionEncoding; }
