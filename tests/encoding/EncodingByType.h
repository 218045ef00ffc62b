// The encoding component's descriptor of a type code, for the encoding tests.
#ifndef CLIENTRTE_TESTS_ENCODING_BYTYPE_H
#define CLIENTRTE_TESTS_ENCODING_BYTYPE_H

#include "EncodingComponent.h"

namespace encodingtest {

// The descriptor of type code 0, 19, 20, 22, 23 or 24; null for any other code.
inline const EncodingDescriptor *StandardEncoding(unsigned int type)
{
    switch (type) {
        case 0: return sp77encodingAscii;
        case 19: return sp77encodingUCS2Swapped;
        case 20: return sp77encodingUCS2;
        case 22: return sp77encodingUTF8;
        case 23: return sp77encodingUCS4;
        case 24: return sp77encodingUCS4Swapped;
        default: return nullptr;
    }
}

}  // namespace encodingtest

#endif
