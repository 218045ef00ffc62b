/*
 * RTECrypto_SysRNG -- random bytes from "/dev/urandom". The device is opened
 * on first use and kept open across calls; a read that does not deliver
 * everything closes it, so the next call starts from a fresh descriptor.
 */
#include "RTECrypto_SysRNG.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(RTECrypto_SysRNG, "RTECrypto_SysRNG", "RTECrypto_SysRNG.cpp")

RTECrypto_SysRNG::RTECrypto_SysRNG() : RTECrypto_RNG(SysRNG), m_Fd(-1) {}

RTECrypto_SysRNG::~RTECrypto_SysRNG()
{
    if (m_Fd >= 0) {
        close(m_Fd);
        m_Fd = -1;
    }
}

bool RTECrypto_SysRNG::nextBytes(void *buffer, int length)
{
    if (length < 0) {
        return false;
    }
    if (m_Fd < 0) {
        m_Fd = open("/dev/urandom", O_RDONLY | O_NONBLOCK);
        if (m_Fd < 0) {
            m_Fd = -1;
            return false;
        }
    }
    const ssize_t got = read(m_Fd, buffer, static_cast<size_t>(length));
    if (got == static_cast<ssize_t>(length)) {
        return true;
    }
    close(m_Fd);
    m_Fd = -1;
    return false;
}

bool RTECrypto_SysRNG::setSeed(const void *, int) { return false; }
