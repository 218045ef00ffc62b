/* RTECrypto_RNG.hpp -- the random generator object interface and its factory. */
#ifndef RTECRYPTO_RNG_HPP
#define RTECRYPTO_RNG_HPP

#include <stdint.h>

class KORVAMem_IRawAllocator;

/* RTECrypto_RNG is what every generator of random bytes offers. There is no
 * virtual destructor: objects from createInstance end through destroy, which
 * chooses the destructor by m_Type. The member order (the reverse of
 * RTECrypto_MAC's) and the order of the virtual operations are fixed. */
class RTECrypto_RNG {
public:
    /* Type tags the concrete generator class; any 32-bit value may be passed. */
    enum Type : int32_t { SysRNG = 1, SHA1PRNG = 2 };

    /* createInstance returns a new RTECrypto_SysRNG (SysRNG) or
     * RTECrypto_SHA1PRNG (SHA1PRNG) in memory of `allocator`, whose address
     * it records in m_Allocator. It returns null, having asked the allocator
     * for nothing, for any other type, and null when Allocate returns null.
     * An exception of the generator's constructor reaches the caller after
     * the block has gone back to the allocator. */
    static RTECrypto_RNG *createInstance(Type type, KORVAMem_IRawAllocator &allocator);

    /* destroy runs the destructor of the concrete class chosen by m_Type (none
     * for other tags) and gives the memory back to m_Allocator, if any. Null
     * does nothing. */
    static void destroy(RTECrypto_RNG *object);

    /* nextBytes fills `length` bytes of `buffer`; true when all were filled.
     * A negative length writes nothing and gives false. */
    virtual bool nextBytes(void *buffer, int length) = 0;
    /* setSeed offers `length` seed bytes; true when the seed was taken. */
    virtual bool setSeed(const void *seed, int length) = 0;

    KORVAMem_IRawAllocator *m_Allocator; /* supplier of the memory, or null */
    Type m_Type;                         /* concrete class tag, set by its constructor */

protected:
    explicit RTECrypto_RNG(Type type) : m_Allocator(nullptr), m_Type(type) {}
    ~RTECrypto_RNG() = default;
    RTECrypto_RNG(const RTECrypto_RNG &) = default;
    RTECrypto_RNG &operator=(const RTECrypto_RNG &) = default;
};

#endif /* RTECRYPTO_RNG_HPP */
