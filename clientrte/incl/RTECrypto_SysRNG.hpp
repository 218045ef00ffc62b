/* RTECrypto_SysRNG.hpp -- random bytes from the operating system's device. */
#ifndef RTECRYPTO_SYSRNG_HPP
#define RTECRYPTO_SYSRNG_HPP

#include <stdint.h>

#include "RTECrypto_RNG.hpp"

/* RTECrypto_SysRNG reads "/dev/urandom". The device is opened (read-only,
 * non-blocking) on the first nextBytes and stays open until a read comes up
 * short or fails, or the object is destructed. Not for two threads at once:
 * the open on first use is not guarded. */
class RTECrypto_SysRNG : public RTECrypto_RNG {
public:
    /* Starts closed: m_Type SysRNG, m_Allocator null, m_Fd -1. */
    RTECrypto_SysRNG();
    /* Closes the device if it is open. */
    ~RTECrypto_SysRNG();
    RTECrypto_SysRNG(const RTECrypto_SysRNG &) = delete;
    RTECrypto_SysRNG &operator=(const RTECrypto_SysRNG &) = delete;

    /* nextBytes makes one read of `length` bytes and gives true when it
     * delivered all of them. On a failed open it gives false (the next call
     * tries again); on a short or failed read it closes the device and gives
     * false, and the buffer may be partly written. Length 0 gives true once
     * the device is open; a negative length writes nothing and gives false. */
    bool nextBytes(void *buffer, int length) override;
    /* setSeed: the system source takes no seed; always false, changes nothing. */
    bool setSeed(const void *seed, int length) override;

    int32_t m_Fd; /* descriptor of the open device, -1 when closed */
};

#endif /* RTECRYPTO_SYSRNG_HPP */
