/*
 * ven15 -- the effective user identifier and a test whether a file can be
 * opened for reading.
 */
#include "ven15.h"

#include <fcntl.h>
#include <unistd.h>

#include "RTE_ModuleIdent.h"
#include "RTE_ServicesPlatform.h"

CLIENTRTE_MODULE_IDENT(ven15, "ven15", "ven15.cpp")

namespace {

const int kFileNameLength = 256;

}  // namespace

void sqlgeteuid(int *uid) { *uid = static_cast<int>(geteuid()); }

void sqlfileexists(const char *fileName, bool *exists)
{
    char name[kFileNameLength + 1];
    eo46PtoC(name, fileName, kFileNameLength);
    /* Non-blocking, so that a FIFO without a writer does not hang the test;
     * no controlling terminal is acquired; the descriptor never leaks into a
     * program another thread starts meanwhile. */
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        *exists = true;
        close(fd);
    } else {
        *exists = false;
    }
}
