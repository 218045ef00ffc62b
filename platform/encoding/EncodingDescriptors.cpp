/*
 * Stand-in for the encoding component's descriptors: one per convertible
 * encoding, with its type code, terminator size and a wholeCharLength that
 * finds where the last whole character ends. It leaves out the component's
 * other descriptor operations (character counting, formatting, comparison).
 */
#include "EncodingComponent.h"
#include "KORVA_UTF8Basis.hpp"

namespace {

/* One byte is one character. */
int AsciiWhole(const void *, unsigned int byteLength, unsigned int *wholeLength)
{
    *wholeLength = byteLength;
    return 0;
}

/* Characters of 2 bytes. */
int UCS2Whole(const void *, unsigned int byteLength, unsigned int *wholeLength)
{
    *wholeLength = byteLength & ~1u;
    return (byteLength & 1u) != 0;
}

/* Characters of 4 bytes. */
int UCS4Whole(const void *, unsigned int byteLength, unsigned int *wholeLength)
{
    *wholeLength = byteLength & ~3u;
    return (byteLength & 3u) != 0;
}

/* UTF-8: looks back at most six bytes for the start of the last character
 * (a byte that is not 10xxxxxx); when its sequence runs past the end, the
 * whole characters end before it. Only the tail is read, so the cost does
 * not grow with the text. */
int UTF8Whole(const void *buffer, unsigned int byteLength, unsigned int *wholeLength)
{
    const unsigned char *const p = static_cast<const unsigned char *>(buffer);
    *wholeLength = byteLength;
    const unsigned int back = byteLength < 6 ? byteLength : 6;
    for (unsigned int i = 1; i <= back; ++i) {
        const unsigned char b = p[byteLength - i];
        if ((b & 0xC0) != 0x80) {
            if (KORVA_UTF8Basis::ElementSize[b] > i) {
                *wholeLength = byteLength - i;
                return 1;
            }
            return 0;
        }
    }
    return 0;
}

const EncodingDescriptor kAscii = {"ASCII", 0, AsciiWhole, 1, 1};
const EncodingDescriptor kUCS2 = {"UCS2", 20, UCS2Whole, 2, 2};
const EncodingDescriptor kUCS2Swapped = {"UCS2Swapped", 19, UCS2Whole, 2, 2};
const EncodingDescriptor kUTF8 = {"UTF8", 22, UTF8Whole, 1, 1};
const EncodingDescriptor kUCS4 = {"UCS4", 23, UCS4Whole, 4, 4};
const EncodingDescriptor kUCS4Swapped = {"UCS4Swapped", 24, UCS4Whole, 4, 4};

}  // namespace

const EncodingDescriptor *sp77encodingAscii = &kAscii;
const EncodingDescriptor *sp77encodingUCS2 = &kUCS2;
const EncodingDescriptor *sp77encodingUCS2Swapped = &kUCS2Swapped;
const EncodingDescriptor *sp77encodingUTF8 = &kUTF8;
const EncodingDescriptor *sp77encodingUCS4 = &kUCS4;
const EncodingDescriptor *sp77encodingUCS4Swapped = &kUCS4Swapped;
