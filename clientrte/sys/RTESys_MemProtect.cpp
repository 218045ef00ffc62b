/*
 * RTESys_MemProtect -- access rights of a range of pages through mprotect.
 * Address and length go to the system unchanged; its rules apply (a
 * page-aligned address, a mapped range) and its error number is the result.
 */
#include "RTESys_MemProtect.h"

#include <cerrno>

#include <sys/mman.h>

#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(RTESys_MemProtect, "RTESys_MemProtect", "RTESys_MemProtect.cpp")

namespace {

int Protect(void *address, size_t length, int protection)
{
    if (mprotect(address, length, protection) == 0) {
        return 0;
    }
    return errno;
}

}  // namespace

int RTESys_MemProtect(void *address, size_t length, int type)
{
    switch (type) {
        case RTESYS_MEMPROTECT_READWRITE: return Protect(address, length, PROT_READ | PROT_WRITE);
        case RTESYS_MEMPROTECT_NOACCESS: return Protect(address, length, PROT_NONE);
        case RTESYS_MEMPROTECT_READONLY: return Protect(address, length, PROT_READ);
        default:
            /* No protection belongs to another type: nothing is changed. */
            return EINVAL;
    }
}

int RTESys_MemProtectReadWrite(void *address, size_t length)
{
    return Protect(address, length, PROT_READ | PROT_WRITE);
}

int RTESys_MemProtectNoAccess(void *address, size_t length)
{
    return Protect(address, length, PROT_NONE);
}

int RTESys_MemProtectReadOnly(void *address, size_t length)
{
    return Protect(address, length, PROT_READ);
}
