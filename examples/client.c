/* A small C client: the library's C interface from the umbrella header, with
 * an MD5 digest fed in pieces, an HMAC-MD5 answer from a stored key state, a
 * packed decimal amount as text and a UTF-8 to UCS-2 conversion. */
#include <clientrte/clientrte.h>

#include <stdio.h>
#include <string.h>

static void PrintHex(const char *label, const unsigned char *p, unsigned int n)
{
    unsigned int i;
    printf("%s", label);
    for (i = 0; i < n; ++i) {
        printf("%02x", p[i]);
    }
    printf("\n");
}

static int DemoDigests(void)
{
    /* RFC 1321: MD5("abc"), fed one byte at a time. */
    static const unsigned char kMd5Abc[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                              0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
    /* RFC 2202, HMAC-MD5 case 2: key "Jefe". */
    static const unsigned char kHmacJefe[16] = {0x75, 0x0c, 0x78, 0x3e, 0x6a, 0xb0, 0xb5, 0x03,
                                                0xea, 0xa8, 0x6e, 0x31, 0x0a, 0x5d, 0xb7, 0x38};
    const char *challenge = "what do ya want for nothing?";
    RTESec_MD5Context md5;
    RTESec_HMACMD5State stored;
    RTESec_HMACMD5Context hmac;
    unsigned char digest[16];

    RTESec_MD5Init(&md5);
    RTESec_MD5Update(&md5, "a", 1);
    RTESec_MD5Update(&md5, "b", 1);
    RTESec_MD5Update(&md5, "c", 1);
    RTESec_MD5Final(digest, &md5);
    PrintHex("MD5(\"abc\"):        ", digest, sizeof digest);
    if (memcmp(digest, kMd5Abc, 16) != 0) {
        return 0;
    }

    /* The key becomes a 32-byte state once; each answer starts from it. */
    HMACMD5Precalc(stored, "Jefe", 4);
    HMACMD5Import(&hmac, stored);
    RTESec_MD5Update(&hmac.inner, challenge, (uint32_t)strlen(challenge));
    HMACMD5Final(digest, &hmac);
    PrintHex("HMAC-MD5 response: ", digest, sizeof digest);
    return memcmp(digest, kHmacJefe, 16) == 0;
}

static int DemoDecimal(void)
{
    /* -123.45 as the database delivers it: exponent byte, digit pairs in
     * ten's complement, 20 bytes in all. */
    static const unsigned char kAmount[20] = {0x3D, 0x87, 0x65, 0x50};
    char text[41];
    int length = 0;
    ConvResult result = convOverflow;

    s42gochr(kAmount, 1, text, 1, &length, &result);
    printf("packed decimal:    %.*s\n", length, text);
    return result == convOk && length == 7 && memcmp(text, "-123.45", 7) == 0;
}

static int DemoEncoding(void)
{
    const char *text = "Gr\xC3\xBC\xC3\x9F"
                       "e \xE2\x82\xAC"; /* "Grüße €" */
    unsigned char ucs2[32];
    unsigned int written = 0;
    unsigned int parsed = 0;
    const int rc = sp78convertString(sp77encodingUCS2, ucs2, sizeof ucs2, &written, true,
                                     sp77encodingUTF8, text, (unsigned int)strlen(text), &parsed);

    printf("UTF-8 to UCS-2:    %s, %u bytes read, %u written\n", sp78errString(rc), parsed,
           written);
    return rc == sp78_Ok && parsed == strlen(text) && written == 16;
}

int main(void)
{
    int failed = 0;
    printf("clientrte %s example client in C\n", CLIENTRTE_VERSION);
    if (!DemoDigests()) {
        puts("digests: FAILED");
        ++failed;
    }
    if (!DemoDecimal()) {
        puts("decimal: FAILED");
        ++failed;
    }
    if (!DemoEncoding()) {
        puts("encoding: FAILED");
        ++failed;
    }
    return failed == 0 ? 0 : 1;
}
