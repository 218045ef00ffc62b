/* RTESys_MemProtect.h -- access rights of a range of pages. */
#ifndef RTESYS_MEMPROTECT_H
#define RTESYS_MEMPROTECT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Protection types of RTESys_MemProtect. */
#define RTESYS_MEMPROTECT_READWRITE 0 /* read and write */
#define RTESYS_MEMPROTECT_NOACCESS 1  /* no access */
#define RTESYS_MEMPROTECT_READONLY 2  /* read only */

/* RTESys_MemProtect gives the `length` bytes from `address` the access of
 * protection type `type` (0, 1 or 2 above). It returns 0 on success, else the
 * system's error number (for instance EINVAL for an address that is not
 * page-aligned, ENOMEM for a range that is not mapped). Any other type gives
 * EINVAL and changes nothing. */
int RTESys_MemProtect(void *address, size_t length, int type);

/* RTESys_MemProtectReadWrite is RTESys_MemProtect with type 0. */
int RTESys_MemProtectReadWrite(void *address, size_t length);

/* RTESys_MemProtectNoAccess is RTESys_MemProtect with type 1. */
int RTESys_MemProtectNoAccess(void *address, size_t length);

/* RTESys_MemProtectReadOnly is RTESys_MemProtect with type 2. */
int RTESys_MemProtectReadOnly(void *address, size_t length);

#ifdef __cplusplus
}
#endif
#endif /* RTESYS_MEMPROTECT_H */
