/*
 * ven14 -- the short terminal identifier: the tail of the node name and the
 * tail of the terminal name, in an 18-character field.
 */
#include "ven14.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "RTE_ModuleIdent.h"
#include "RTE_ServicesPlatform.h"
#include "ven40.h"

CLIENTRTE_MODULE_IDENT(ven14, "ven14", "ven14.cpp")

namespace {

const int kTermIdLength = 18;
const std::size_t kTerminalNameSize = 64; /* 63 characters and a null */
const std::size_t kPartLength = 4;

/* The last `kPartLength` characters of text (all of it when shorter). */
const char *Tail(const char *text)
{
    const std::size_t length = std::strlen(text);
    return length > kPartLength ? text + (length - kPartLength) : text;
}

/* Copies at most 63 characters of the terminal name of the first of the
 * descriptors 2, 1, 0 that is a terminal with a name; empty without one. */
void TerminalName(char (&name)[kTerminalNameSize])
{
    std::memset(name, 0, sizeof name);
    char found[PATH_MAX];
    for (int fd = 2; fd >= 0; --fd) {
        /* ttyname_r keeps concurrent callers apart, unlike ttyname's static area. */
        if (isatty(fd) && ttyname_r(fd, found, sizeof found) == 0) {
            const std::size_t length = strnlen(found, sizeof name - 1);
            std::memcpy(name, found, length);
            return;
        }
    }
}

}  // namespace

void sqltermid(char *termid)
{
    char terminal[kTerminalNameSize];
    TerminalName(terminal);
    const char *slash = std::strrchr(terminal, '/');
    const char *terminalPart = Tail(slash != nullptr ? slash + 1 : terminal);

    struct utsname system;
    const char *nodePart = "";
    if (uname(&system) < 0) {
        const int savedErrno = errno;
        sql60c_msg_8(-11987, 1, "TERMID  ", "sqltermid : uname error, %s\n", sqlerrs());
        errno = savedErrno;
    } else {
        system.nodename[sizeof system.nodename - 1] = '\0';
        nodePart = Tail(system.nodename);
    }

    char id[2 * kPartLength + 1];
    sp77sprintf(id, sizeof id, "%s%s", nodePart, terminalPart);
    eo46CtoP(termid, id, kTermIdLength);
}
