/*
 * RTECrypto_HMAC.hpp -- the HMAC construction (RFC 2104) over two digests of
 * one kind, shared by the HMAC-MD5 functions and the HMAC-MD5 and HMAC-SHA1
 * MAC classes. The inner digest runs over the inner pad block and the
 * message, the outer one over the outer pad block and the inner digest. Pad
 * and hashed-key buffers live on the stack and are wiped after use. Private
 * to the library.
 *
 * A Digest offers init(), update(data, int length) and final(output, int
 * length), the latter always called with DigestLength bytes.
 */
#ifndef RTECRYPTO_HMAC_HPP
#define RTECRYPTO_HMAC_HPP

#include <cstddef>
#include <cstring>

#include "RTESec_Wipe.hpp"

namespace rtecrypto {

const int kHmacBlockLength = 64;
const unsigned char kHmacInnerPad = 0x36;
const unsigned char kHmacInnerToOuter = 0x36 ^ 0x5c; /* 0x6a */

/* The key length of an interface that takes an int: 0 or below is none. */
inline std::size_t HmacKeyBytes(int keyLength)
{
    return keyLength > 0 ? static_cast<std::size_t>(keyLength) : 0;
}

/* Keys the two digests; a key longer than the block is hashed first, in
 * pieces that one update takes (a string key may exceed 2 GiB). */
template <int DigestLength, class Digest>
void HmacInit(Digest &inner, Digest &outer, const void *key, std::size_t keyLength)
{
    unsigned char hashedKey[DigestLength];
    const unsigned char *k = static_cast<const unsigned char *>(key);
    if (keyLength > kHmacBlockLength) {
        const std::size_t kPiece = 0x40000000u;
        inner.init();
        for (std::size_t done = 0; done < keyLength;) {
            const std::size_t piece = keyLength - done < kPiece ? keyLength - done : kPiece;
            inner.update(k + done, static_cast<int>(piece));
            done += piece;
        }
        inner.final(hashedKey, DigestLength);
        k = hashedKey;
        keyLength = DigestLength;
    }
    unsigned char pad[kHmacBlockLength];
    std::size_t i = 0;
    for (; i < keyLength; ++i) {
        pad[i] = static_cast<unsigned char>(k[i] ^ kHmacInnerPad);
    }
    for (; i < kHmacBlockLength; ++i) {
        pad[i] = kHmacInnerPad;
    }
    inner.init();
    inner.update(pad, kHmacBlockLength);
    for (i = 0; i < kHmacBlockLength; ++i) {
        pad[i] ^= kHmacInnerToOuter;
    }
    outer.init();
    outer.update(pad, kHmacBlockLength);
    rtesec::Wipe(pad, sizeof pad);
    rtesec::Wipe(hashedKey, sizeof hashedKey);
}

/* Finishes the MAC into the DigestLength bytes at `mac`, which serve as the
 * only working storage: the inner digest, then the MAC over it. */
template <int DigestLength, class Digest>
void HmacFinish(Digest &inner, Digest &outer, unsigned char *mac)
{
    inner.final(mac, DigestLength);
    outer.update(mac, DigestLength);
    outer.final(mac, DigestLength);
}

/* Finishes the MAC and writes its first `length` bytes (none for length 0 or less). */
template <int DigestLength, class Digest>
void HmacFinal(Digest &inner, Digest &outer, void *output, int length)
{
    unsigned char mac[DigestLength];
    HmacFinish<DigestLength>(inner, outer, mac);
    if (length > 0) {
        std::memcpy(output, mac,
                    static_cast<std::size_t>(length < DigestLength ? length : DigestLength));
    }
    rtesec::Wipe(mac, sizeof mac);
}

}  // namespace rtecrypto

#endif /* RTECRYPTO_HMAC_HPP */
