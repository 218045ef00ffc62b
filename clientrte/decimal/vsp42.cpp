/*
 * vsp42 -- packed decimal numbers as text. The formatted conversion writes a
 * field of fixed width (fixed-point or floating notation), the free format
 * writes all significant digits and nothing else. Both work on a private copy
 * of the at most 19 mantissa bytes, turn a negative mantissa positive with
 * the ten's complement, walk the digits once and build the text in place in
 * the caller's field. Digits are cut, never rounded.
 */
#include "vsp42.h"

#include <cstring>

#include "RTE_ModuleIdent.h"

CLIENTRTE_MODULE_IDENT(vsp42, "vsp42", "vsp42.cpp")

namespace {

const int kMaxDigits = 38;
const int kMaxMantissa = 19; /* bytes of 38 digits */
const int kFreeWidth = 41;   /* sign position, blank, point and 38 digits */
const unsigned int kZeroExponent = 0x80;
const unsigned int kExponentBias = 0xC0;

/* The digits of a number at kLead of a buffer of '0' characters: digit i
 * (from 0) is at kLead + i, so any window of places, from 63 before the
 * first digit to the last place a format shows, reads as the number padded
 * with zeros on both sides. */
const int kLead = 64;
const int kDigitBuffer = kLead + 48;

/* The two digit characters of every byte value, high half-byte first;
 * values above 9 give ":" to "?". */
struct DigitPairs {
    char pair[256][2];
    constexpr DigitPairs() : pair()
    {
        for (int b = 0; b < 256; ++b) {
            pair[b][0] = static_cast<char>('0' + (b >> 4));
            pair[b][1] = static_cast<char>('0' + (b & 0x0F));
        }
    }
};
constexpr DigitPairs kDigitPairs;

/* Copies n bytes, 0 to 64, with a few fixed-size moves: for the short,
 * varying lengths here these beat a general copy by far. The regions must
 * not overlap. */
inline void CopySmall(char *d, const char *s, int n)
{
    if (n > 32) {
        std::memcpy(d, s, 32);
        std::memcpy(d + n - 32, s + n - 32, 32);
    } else if (n >= 16) {
        std::memcpy(d, s, 16);
        std::memcpy(d + n - 16, s + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(d, s, 8);
        std::memcpy(d + n - 8, s + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(d, s, 4);
        std::memcpy(d + n - 4, s + n - 4, 4);
    } else {
        for (int i = 0; i < n; ++i) {
            d[i] = s[i];
        }
    }
}

/* Sets n characters, 0 to 64, to c; the counterpart of CopySmall. */
inline void SetSmall(char *d, char c, int n)
{
    char pattern[64];
    std::memset(pattern, c, sizeof pattern);
    CopySmall(d, pattern, n);
}

/* Ten's complement of the mantissa bytes m[0] to m[n - 1], in place: the
 * last nonzero byte goes down by one in decimal, then every byte up to it
 * becomes its nines' complement. Trailing zero bytes stay. */
void Complement(unsigned char *m, int n)
{
    int last = n - 1;
    while (last >= 0 && m[last] == 0) {
        --last;
    }
    if (last < 0) {
        return;
    }
    m[last] = static_cast<unsigned char>(m[last] - ((m[last] & 0x0F) != 0 ? 1 : 7));
    for (int i = 0; i <= last; ++i) {
        m[i] = static_cast<unsigned char>(0x99 - m[i]);
    }
}

bool FormatInRange(int len, int frac)
{
    return len >= 1 && len <= kMaxDigits && frac >= -1 && frac <= len;
}

int FieldWidth(int len, int frac)
{
    if (frac < 0) {
        return len == 1 ? 6 : len + 6;
    }
    if (frac == 0) {
        return len + 1;
    }
    return frac < len ? len + 2 : len + 3;
}

int Fill(char *field, int width, char c)
{
    std::memset(field, c, static_cast<std::size_t>(width));
    return width;
}

/* The mantissa bytes of the number at num, made positive: reads exactly
 * `bytes` bytes behind the exponent byte c, complements a negative mantissa
 * and tells its sign. */
bool ReadMantissa(const unsigned char *num, unsigned int c, int bytes, unsigned char *m)
{
    CopySmall(reinterpret_cast<char *>(m), reinterpret_cast<const char *>(num + 1), bytes);
    if (c < kZeroExponent) {
        Complement(m, bytes);
        return true;
    }
    return false;
}

/* Removes the blanks at the start of the text (keeping at least one
 * character), moves the rest to the start and blanks the freed end. */
void MoveLeft(char *field, int *destLen)
{
    const int old = *destLen;
    int blanks = 0;
    while (blanks < old - 1 && field[blanks] == ' ') {
        ++blanks;
    }
    if (blanks == 0) {
        return;
    }
    std::memmove(field, field + blanks, static_cast<std::size_t>(old - blanks));
    std::memset(field + old - blanks, ' ', static_cast<std::size_t>(blanks));
    *destLen = old - blanks;
}

/* The formatted conversion of the number at num into the field; returns the
 * text length. The format is in range and numLen is 1 or more. */
int Format(const unsigned char *num, int len, int frac, int numLen, char *field, ConvResult &result)
{
    const int width = FieldWidth(len, frac);
    result = convOk;
    field[0] = ' ';

    const unsigned int c = num[0];
    if (c == 0) {
        result = convOverflow;
        return Fill(field, width, '*');
    }
    if (numLen > kMaxDigits) {
        numLen = kMaxDigits;
    }
    /* Only the `copied` bytes are read; zeroed so that the static analyser
     * need not prove it. */
    unsigned char m[kMaxMantissa] = {};
    const int copied = (numLen + 1) / 2;
    bool negative = ReadMantissa(num, c, copied, m);
    unsigned int exponentByte = negative ? 256 - c : c;
    if (c == kZeroExponent) {
        /* Zero has one integer digit, unless the format has none. */
        exponentByte = frac == len ? kExponentBias : kExponentBias + 1;
    }

    /* A source with at least as many digits as the format offers only the
     * bytes that the format can show. The digits run to the last nonzero
     * byte, at least one byte. */
    const int used = numLen < len ? copied : (len + 1) / 2;
    int end = used;
    while (end > 1 && m[end - 1] == 0) {
        --end;
    }
    char buffer[kDigitBuffer];
    std::memset(buffer, '0', sizeof buffer);
    char *digits = buffer + kLead;
    char *next = digits;
    for (int i = 0; i < end; ++i, next += 2) {
        const unsigned int b = m[i];
        if (b > 0x9F || (b & 0x0F) > 9) {
            result = convBadDigit;
            CopySmall(field + 1, digits, 2 * i);
            return 1 + 2 * i;
        }
        std::memcpy(next, kDigitPairs.pair[b], 2);
    }
    /* The low digit of the last byte is left out when it would be one too
     * many, and dropped when it is a 0 of its own. */
    int count = 2 * end;
    if (count > len) {
        if (digits[len] != '0') {
            result = convTruncated;
        }
        count = len;
    } else if (digits[count - 1] == '0') {
        --count;
    }

    const int e = static_cast<int>(exponentByte) - static_cast<int>(kExponentBias);
    if (frac < 0) {
        /* Digits past count are zeros already. */
        char *t = field + 1;
        *t++ = digits[0];
        if (len >= 2) {
            *t++ = '.';
            CopySmall(t, digits + 1, len - 1);
            t += len - 1;
        }
        const int shown = e - 1 < 0 ? 1 - e : e - 1;
        *t++ = 'E';
        *t++ = e >= 1 ? '+' : '-';
        *t++ = static_cast<char>('0' + shown / 10);
        *t = static_cast<char>('0' + shown % 10);
        if (negative) {
            field[0] = '-';
        }
        return width;
    }

    if (e > len - frac) {
        result = convOverflow;
        return Fill(field, width, '*');
    }
    if (frac == 0 && e < 0) {
        /* A number below 0.1 shows as a lone "0" at the sign position. */
        field[0] = '0';
        result = convTruncated;
        return 1;
    }

    /* The integer digits (a "0" when there are none), the point and the
     * fraction places, which start at digit e: before the first digit when
     * e is negative. */
    const int intDigits = e >= 1 ? e : 0;
    const int textLen = (intDigits > 0 ? intDigits : 1) + (frac > 0 ? 1 + frac : 0);
    const int start = width - textLen;
    SetSmall(field, ' ', start);
    char *t = field + start;
    if (intDigits > 0) {
        CopySmall(t, digits, intDigits);
        t += intDigits;
    } else {
        *t++ = '0';
    }
    if (frac > 0) {
        *t++ = '.';
        CopySmall(t, digits + e, frac);
        if (-e >= frac) {
            negative = false; /* no digit reaches the field */
        }
    }
    if (count > e + frac) {
        result = convTruncated;
    }
    if (negative) {
        field[start - 1] = '-';
    }
    return width;
}

/* The free-format conversion of the 20-byte number at num into text (41
 * characters of room); returns the text length. */
int FormatFree(const unsigned char *num, char *text, ConvResult &result)
{
    result = convOk;
    const unsigned int c = num[0];
    if (c == 0) {
        result = convOverflow;
        return Fill(text, kFreeWidth, '*');
    }
    unsigned char m[kMaxMantissa];
    bool negative = ReadMantissa(num, c, kMaxMantissa, m);
    const unsigned int exponentByte = c == kZeroExponent ? kExponentBias + 1
                                      : negative         ? 256 - c
                                                         : c;
    const int e = static_cast<int>(exponentByte) - static_cast<int>(kExponentBias);
    if (e > kMaxDigits) {
        result = convOverflow;
        return Fill(text, kFreeWidth, '*');
    }

    /* Digits are not checked: half-byte values 10 to 15 give ":" to "?". */
    int end = kMaxMantissa;
    while (end > 1 && m[end - 1] == 0) {
        --end;
    }
    char buffer[kDigitBuffer];
    std::memset(buffer, '0', sizeof buffer);
    char *digits = buffer + kLead;
    char *next = digits;
    for (int i = 0; i < end; ++i, next += 2) {
        std::memcpy(next, kDigitPairs.pair[m[i]], 2);
    }
    int count = 2 * end;
    if (digits[count - 1] == '0') {
        --count;
    }

    text[0] = ' ';
    if (e >= 1) {
        CopySmall(text + 1, digits, e);
        int n = 1 + e;
        if (count > e) {
            text[n++] = '.';
            CopySmall(text + n, digits + e, count - e);
            n += count - e;
        }
        if (negative) {
            text[0] = '-';
        }
        return n;
    }

    /* Below 1: a blank where the leading zero would stand, the point, -e
     * zeros and the digits, at most 38 characters after the point. */
    text[1] = ' ';
    text[2] = '.';
    int shown = count - e;
    if (shown > kMaxDigits) {
        shown = kMaxDigits;
        result = convTruncated;
    }
    CopySmall(text + 3, digits + e, shown);
    if (negative && -e < kMaxDigits) {
        text[1] = '-';
    }
    return 3 + shown;
}

}  // namespace

void sp42complement(unsigned char *num, int len)
{
    if (len >= 2) {
        Complement(num + 1, len - 1);
    }
}

void s42gstr(const unsigned char *num, int numPos, int len, int frac, int numLen, char *dest,
             int destPos, int *destLen, ConvResult *result)
{
    if (!FormatInRange(len, frac) || destPos < 1) {
        *destLen = 0;
        *result = convOverflow;
        return;
    }
    char *field = dest + (destPos - 1);
    if (numLen < 1 || numPos < 1) {
        *result = convOverflow;
        *destLen = Fill(field, FieldWidth(len, frac), '*');
        return;
    }
    ConvResult r;
    *destLen = Format(num + (numPos - 1), len, frac, numLen, field, r);
    *result = r;
}

void s42gchr(const unsigned char *num, int numPos, int len, int frac, int numLen, char *dest,
             int destPos, int *destLen, ConvResult *result)
{
    s42gstr(num, numPos, len, frac, numLen, dest, destPos, destLen, result);
    if (*destLen > 0) {
        MoveLeft(dest + (destPos - 1), destLen);
    }
}

void s42gostr(const unsigned char *num, int numPos, char *dest, int destPos, int *destLen,
              ConvResult *result)
{
    if (destPos < 1) {
        *destLen = 0;
        *result = convOverflow;
        return;
    }
    char *text = dest + (destPos - 1);
    if (numPos < 1) {
        *result = convOverflow;
        *destLen = Fill(text, kFreeWidth, '*');
        return;
    }
    ConvResult r;
    *destLen = FormatFree(num + (numPos - 1), text, r);
    *result = r;
}

void s42gochr(const unsigned char *num, int numPos, char *dest, int destPos, int *destLen,
              ConvResult *result)
{
    s42gostr(num, numPos, dest, destPos, destLen, result);
    if (*destLen > 0) {
        MoveLeft(dest + (destPos - 1), destLen);
    }
}
