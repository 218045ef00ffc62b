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
const int kMaxMantissa = 19;  /* bytes of 38 digits */
const int kFreeWidth = 41;    /* sign position, blank, point and 38 digits */
const unsigned int kZeroExponent = 0x80;
const unsigned int kExponentBias = 0xC0;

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

/* Writes the first n characters of src (none when n is below 1) to out, then
 * zeros up to want characters; returns the position after them. */
char *CopyPadded(char *out, const char *src, int n, int want)
{
    if (n > want) {
        n = want;
    }
    if (n < 0) {
        n = 0;
    }
    if (n > 0) {
        std::memcpy(out, src, static_cast<std::size_t>(n));
    }
    if (want > n) {
        std::memset(out + n, '0', static_cast<std::size_t>(want - n));
    }
    return out + want;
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
int Format(const unsigned char *num, int len, int frac, int numLen, char *field,
           ConvResult &result)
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
    const int copied = (numLen + 1) / 2;
    unsigned char m[kMaxMantissa];
    std::memcpy(m, num + 1, static_cast<std::size_t>(copied));
    bool negative = false;
    unsigned int exponentByte = c;
    if (c == kZeroExponent) {
        /* Zero has one integer digit, unless the format has none. */
        exponentByte = frac == len ? kExponentBias : kExponentBias + 1;
    } else if (c < kZeroExponent) {
        negative = true;
        exponentByte = 256 - c;
        Complement(m, copied);
    }

    /* A source with at least as many digits as the format offers only the
     * bytes that the format can show. The digits run to the last nonzero
     * byte, at least one byte. */
    const int used = numLen < len ? copied : (len + 1) / 2;
    int end = used;
    while (end > 1 && m[end - 1] == 0) {
        --end;
    }
    char digits[kMaxDigits + 1];
    int count = 0;
    bool lowAppended = false;
    for (int i = 0; i < end; ++i) {
        const unsigned int b = m[i];
        const unsigned int low = b & 0x0F;
        if (b > 0x9F || low > 9) {
            result = convBadDigit;
            if (count > 0) {
                std::memcpy(field + 1, digits, static_cast<std::size_t>(count));
            }
            return 1 + count;
        }
        digits[count++] = static_cast<char>('0' + (b >> 4));
        lowAppended = count < len;
        if (lowAppended) {
            digits[count++] = static_cast<char>('0' + low);
        } else if (low != 0) {
            result = convTruncated;
        }
    }
    if (lowAppended && digits[count - 1] == '0') {
        --count;
    }

    const int e = static_cast<int>(exponentByte) - static_cast<int>(kExponentBias);
    if (frac < 0) {
        char *t = field + 1;
        *t++ = digits[0];
        if (len >= 2) {
            *t++ = '.';
            t = CopyPadded(t, digits + 1, count - 1, len - 1);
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

    /* Integer digits shown, and the digit index where the fraction starts. */
    const int intDigits = e >= 1 ? e : 0;
    const int textLen = (intDigits > 0 ? intDigits : 1) + (frac > 0 ? 1 + frac : 0);
    const int start = width - textLen;
    std::memset(field, ' ', static_cast<std::size_t>(start));
    char *t = field + start;
    if (intDigits > 0) {
        t = CopyPadded(t, digits, count, intDigits);
    } else {
        *t++ = '0';
    }
    if (frac > 0) {
        *t++ = '.';
        if (e < 0) {
            /* -e zeros, then the digits, within frac places. */
            const int zeros = -e < frac ? -e : frac;
            std::memset(t, '0', static_cast<std::size_t>(zeros));
            t = CopyPadded(t + zeros, digits, count, frac - zeros);
            if (zeros == frac) {
                negative = false;  /* no digit reaches the field */
            }
        } else {
            t = CopyPadded(t, digits + intDigits, count - intDigits, frac);
        }
    }
    if (count > intDigits + frac + (e < 0 ? e : 0)) {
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
    std::memcpy(m, num + 1, kMaxMantissa);
    bool negative = false;
    unsigned int exponentByte = c;
    if (c == kZeroExponent) {
        exponentByte = kExponentBias + 1;
    } else if (c < kZeroExponent) {
        negative = true;
        exponentByte = 256 - c;
        Complement(m, kMaxMantissa);
    }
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
    char digits[kMaxDigits];
    int count = 0;
    for (int i = 0; i < end; ++i) {
        digits[count++] = static_cast<char>('0' + (m[i] >> 4));
        digits[count++] = static_cast<char>('0' + (m[i] & 0x0F));
    }
    if (digits[count - 1] == '0') {
        --count;
    }

    text[0] = ' ';
    if (e >= 1) {
        char *t = CopyPadded(text + 1, digits, count, e);
        if (count > e) {
            *t++ = '.';
            std::memcpy(t, digits + e, static_cast<std::size_t>(count - e));
            t += count - e;
        }
        if (negative) {
            text[0] = '-';
        }
        return static_cast<int>(t - text);
    }

    /* Below 1: a blank where the leading zero would stand, the point, -e
     * zeros and the digits, at most 38 characters after the point. */
    text[1] = ' ';
    text[2] = '.';
    char *t = text + 3;
    const int zeros = -e;
    if (zeros >= kMaxDigits) {
        std::memset(t, '0', kMaxDigits);
        result = convTruncated;
        return kFreeWidth;
    }
    std::memset(t, '0', static_cast<std::size_t>(zeros));
    t += zeros;
    int shown = count;
    if (shown > kMaxDigits - zeros) {
        shown = kMaxDigits - zeros;
        result = convTruncated;
    }
    std::memcpy(t, digits, static_cast<std::size_t>(shown));
    t += shown;
    if (negative) {
        text[1] = '-';
    }
    return static_cast<int>(t - text);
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
