/* RTESys_SecurityAttributes.hpp -- the default permission words of the
 * process. */
#ifndef RTESYS_SECURITYATTRIBUTES_HPP
#define RTESYS_SECURITYATTRIBUTES_HPP

#include <stdint.h>

#include "KORVAErr_MessageList.hpp"

/* RTESys_SecurityAttributes holds six permission words in UNIX permission
 * bit form, for the objects a program creates. No module of the library
 * reads them. The one object is made on first use from the runtime's raw
 * allocator and never freed. */
class RTESys_SecurityAttributes {
public:
    /* Instance returns the one object, made and initialised on the first
     * call. When no memory is left (message 20007) or initialisation fails
     * (message 20148) it crashes the process through RTE_Crash. It takes no
     * lock: the first call must be complete before a second thread calls. */
    static RTESys_SecurityAttributes &Instance();

    /* Initialize sets the six words and returns true; it adds nothing to
     * `errList`. */
    bool Initialize(KORVAErr_MessageList &errList);

    /* Release does nothing; the object lives until the process ends. */
    void Release();

    uint32_t m_WorldReadWrite;      /* 0666: read and write for everyone */
    uint32_t m_NoAccessFirst;       /* 0: none */
    uint32_t m_NoAccessSecond;      /* 0: none */
    uint32_t m_GroupReadWrite;      /* 0660: read and write for owner and group */
    uint32_t m_OwnerReadWorldWrite; /* 0622: owner reads and writes, others write */
    uint32_t m_OwnerReadWrite;      /* 0600: read and write for the owner only */

protected:
    /* The one object; null until Instance has run. */
    static RTESys_SecurityAttributes *m_Instance;
};

#endif /* RTESYS_SECURITYATTRIBUTES_HPP */
