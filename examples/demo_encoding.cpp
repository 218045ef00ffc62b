/*
 * Converts a UTF-8 text to UCS-2 and back and requires the same text again. The byte count written
 * by the first conversion is the source length of the second, so a failure ends the run early. A
 * last conversion into a deliberately short target checks how a partial result is counted.
 */
#include <clientrte/clientrte.h>

#include <cstdio>
#include <cstring>

#include "demos.hpp"

namespace {

void PrintHex(const char *label, const unsigned char *bytes, unsigned int n)
{
    std::printf("%s", label);
    for (unsigned int i = 0; i < n; ++i) {
        std::printf(" %02x", bytes[i]);
    }
    std::printf("\n");
}

}  // namespace

bool DemoEncoding()
{
    // The literal is split before the "e" because that letter is a hex digit and would otherwise
    // extend the \x9F escape.
    const char *text = "Gr\xC3\xBC\xC3\x9F"
                       "e \xE2\x82\xAC \xF0\x9F\x98\x80";  // "Grüße € 😀"
    const unsigned int textLength = static_cast<unsigned int>(std::strlen(text));

    unsigned char ucs2[64];
    unsigned int written = 0, parsed = 0;
    int rc = sp78convertString(sp77encodingUCS2, ucs2, sizeof ucs2, &written, true,
                               sp77encodingUTF8, text, textLength, &parsed);
    std::printf("UTF-8 to UCS-2: %s, %u bytes read, %u written\n", sp78errString(rc), parsed,
                written);
    PrintHex("  UCS-2:", ucs2, written);
    if (rc != sp78_Ok) {
        return false;
    }

    char back[64];
    unsigned int backWritten = 0, backParsed = 0;
    rc = sp78convertString(sp77encodingUTF8, back, sizeof back, &backWritten, true,
                           sp77encodingUCS2, ucs2, written, &backParsed);
    std::printf("UCS-2 to UTF-8: %s, %u bytes read, %u written: \"%s\"\n", sp78errString(rc),
                backParsed, backWritten, back);
    // The comparison needs back to be zero-terminated, so it runs only after a successful
    // conversion.
    if (rc != sp78_Ok || std::strcmp(back, text) != 0) {
        return false;
    }

    /* A target that is too small: what fits is converted and counted. */
    rc = sp78convertBuffer(sp77encodingUCS2Swapped, ucs2, 5, &written, sp77encodingUTF8, text,
                           textLength, &parsed);
    std::printf("into 5 bytes: %s, %u bytes read, %u written\n", sp78errString(rc), parsed,
                written);
    // Each UCS-2 unit takes two bytes, so five bytes hold only "G" and "r": 2 bytes read, 4
    // written, the fifth left over.
    return rc == sp78_TargetExhausted && parsed == 2 && written == 4;
}
