/* RTECrypto_MAC.hpp -- the digest and MAC object interface and its factory. */
#ifndef RTECRYPTO_MAC_HPP
#define RTECRYPTO_MAC_HPP

#include <stdint.h>

class KORVAMem_IRawAllocator;

/* RTECrypto_MAC is what every digest or MAC object offers. Lengths are byte
 * counts. There is no virtual destructor: objects from createInstance end
 * through destroy, which chooses the clean-up by m_Type. The member order and
 * the order of the virtual operations are fixed. */
class RTECrypto_MAC {
public:
    /* Type tags the concrete digest class; any 32-bit value may be passed. */
    enum Type : int32_t { MD5 = 1, SHA1 = 2 };

    /* createInstance returns a new RTECrypto_MD5 (MD5) or RTECrypto_SHA1
     * (SHA1) in memory of `allocator`, whose address it records in
     * m_Allocator. It returns null, having asked the allocator for nothing,
     * for any other type, and null when Allocate returns null. An exception
     * of the digest's constructor reaches the caller after the block has
     * gone back to the allocator. */
    static RTECrypto_MAC *createInstance(Type type, KORVAMem_IRawAllocator &allocator);

    /* destroy overwrites the hashing state of an MD5 or SHA1 object with
     * zeros and gives its memory back to m_Allocator; an object without an
     * allocator is wiped and its memory left alone. Objects of other tags
     * get no clean-up. Null does nothing. */
    static void destroy(RTECrypto_MAC *object);

    /* getLength returns the length in bytes of the digest or MAC. */
    virtual int getLength() = 0;
    /* init starts a new digest or MAC; MAC objects take `key` of `keyLength` bytes. */
    virtual void init(const void *key, int keyLength) = 0;
    /* update feeds `length` bytes of `data`; a length of 0 or below feeds nothing. */
    virtual void update(const void *data, int length) = 0;
    /* final finishes and writes min(length, getLength()) leading bytes of the
     * result to `output`; a length of 0 or below writes nothing. */
    virtual void final(void *output, int length) = 0;
    /* precalc and import: key precomputation; the classes here do nothing. */
    virtual void precalc(void *buffer, int length) = 0;
    virtual void import(void *buffer, int length) = 0;

    Type m_Type;                         /* concrete class tag, set by its constructor */
    KORVAMem_IRawAllocator *m_Allocator; /* supplier of the memory, or null */

protected:
    explicit RTECrypto_MAC(Type type) : m_Type(type), m_Allocator(nullptr) {}
    ~RTECrypto_MAC() = default;
    RTECrypto_MAC(const RTECrypto_MAC &) = default;
    RTECrypto_MAC &operator=(const RTECrypto_MAC &) = default;
};

#endif /* RTECRYPTO_MAC_HPP */
