// Packed decimal numbers to text on arbitrary bytes and parameters. Checks,
// beyond "no crash": nothing is written outside the field, lengths and
// result codes stay in range, s42gchr/s42gochr are s42gstr/s42gostr with the
// leading blanks moved to the end, a text reported exact (result 0) reads
// back as the value of the digits the conversion uses, and a text reported
// truncated (result 1) reads back as that value cut toward zero to the
// format (the fraction digits, or the digits of the floating format) and
// differs from it. A normalised negative number shows its minus sign exactly
// when a digit of it is shown (or as "-0" for a fixed format without
// fraction and a number below 1 of exponent 0).
//
// Input: byte 0 len, byte 1 frac, byte 2 numLen (each reduced to a range a
// little wider than the valid one), byte 3 positions; the rest is the source
// number, exponent byte first.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "vsp42.h"

namespace {

const char kCanary = '#';
const int kRoom = 64;

int Width(int len, int frac)
{
    if (frac < 0) {
        return len == 1 ? 6 : len + 6;
    }
    return frac == 0 ? len + 1 : frac < len ? len + 2 : len + 3;
}

// A value as sign, significant digits (no leading or trailing zeros; empty
// for zero) and exponent of 0.digits times 10^e.
struct Value {
    bool negative = false;
    std::string digits;
    int e = 0;
    bool operator==(const Value &o) const
    {
        if (digits.empty() || o.digits.empty()) {
            return digits.empty() && o.digits.empty();
        }
        return negative == o.negative && digits == o.digits && e == o.e;
    }
};

Value Normalised(bool negative, std::string digits, int e)
{
    std::size_t lead = 0;
    while (lead < digits.size() && digits[lead] == '0') {
        ++lead;
    }
    digits.erase(0, lead);
    e -= static_cast<int>(lead);
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
    }
    Value v;
    v.negative = negative;
    v.digits = digits;
    v.e = digits.empty() ? 0 : e;
    return v;
}

// A packed number as its sign, its mantissa digits as they stand (two per
// byte, after the complement of a negative number) and its exponent.
struct Raw {
    bool negative = false;
    std::string digits;
    int e = 0;
};

// The packed number of `bytes` mantissa bytes, or false when it is no valid
// number: exponent byte 0, a mantissa byte that is no pair of decimal digits,
// or exponent byte 0x80 with digits.
bool DecodeRaw(const unsigned char *num, int bytes, Raw &out)
{
    unsigned char copy[20];
    std::memcpy(copy, num, static_cast<std::size_t>(1 + bytes));
    const unsigned int c = copy[0];
    if (c == 0) {
        return false;
    }
    const bool negative = c < 0x80;
    if (negative) {
        sp42complement(copy, 1 + bytes);
    }
    std::string digits;
    for (int i = 1; i <= bytes; ++i) {
        if (copy[i] > 0x99 || (copy[i] & 0x0F) > 9) {
            return false;
        }
        digits += static_cast<char>('0' + (copy[i] >> 4));
        digits += static_cast<char>('0' + (copy[i] & 0x0F));
    }
    out.negative = negative;
    out.digits = digits;
    out.e = static_cast<int>(negative ? 256 - c : c) - 0xC0;
    // Exponent byte 0x80 is zero only with a zero mantissa.
    return c != 0x80 || digits.find_first_not_of('0') == std::string::npos;
}

bool Decode(const unsigned char *num, int bytes, Value &out)
{
    Raw raw;
    if (!DecodeRaw(num, bytes, raw)) {
        return false;
    }
    out = Normalised(raw.negative, raw.digits, raw.e);
    return true;
}

// The value of the first `count` digits of a number (none when count < 0).
Value Cut(const Raw &raw, int count)
{
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    return Normalised(raw.negative, raw.digits.substr(0, n), raw.e);
}

// The value of a fixed-point or free-format text: blanks, an optional "-",
// digits, an optional point and digits.
bool ParsePlain(const std::string &text, Value &out)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    std::string digits;
    int e = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch == '.' && !point) {
            point = true;
        } else if (ch >= '0' && ch <= '9') {
            digits += ch;
            e += point ? 0 : 1;
        } else {
            return false;
        }
    }
    out = Normalised(negative, digits, e);
    return !digits.empty();
}

// The value of a floating text: sign position, d[.ddd], "E", sign, two digits.
bool ParseFloating(const std::string &text, Value &out)
{
    const std::size_t ePos = text.find('E');
    if (ePos == std::string::npos || ePos + 4 != text.size() || text.size() < 6) {
        return false;
    }
    const bool negative = text[0] == '-';
    std::string digits(1, text[1]);
    if (ePos > 2) {
        if (text[2] != '.') {
            return false;
        }
        digits += text.substr(3, ePos - 3);
    }
    const int x = (text[ePos + 2] - '0') * 10 + (text[ePos + 3] - '0');
    out = Normalised(negative, digits, (text[ePos + 1] == '-' ? -x : x) + 1);
    return true;
}

void CheckFormatted(const unsigned char *num, int numPos, int len, int frac, int numLen,
                    int destPos, int available)
{
    char a[kRoom];
    char b[kRoom];
    std::memset(a, kCanary, sizeof a);
    std::memset(b, kCanary, sizeof b);
    int lenA = -1;
    int lenB = -1;
    ConvResult resA = 99;
    ConvResult resB = 99;
    s42gstr(num, numPos, len, frac, numLen, a, destPos, &lenA, &resA);
    s42gchr(num, numPos, len, frac, numLen, b, destPos, &lenB, &resB);

    const bool inRange = len >= 1 && len <= 38 && frac >= -1 && frac <= len && destPos >= 1;
    const int width = inRange ? Width(len, frac) : 0;
    for (int i = 0; i < kRoom; ++i) {
        if (i < destPos - 1 || i >= destPos - 1 + width) {
            Check(a[i] == kCanary && b[i] == kCanary, "write outside the field");
        }
    }
    Check(resA <= convBadDigit && resA == resB, "result code");
    Check(lenA >= 0 && lenA <= width, "destLen within the field");
    if (!inRange) {
        Check(lenA == 0 && resA == convOverflow, "out-of-range format");
        return;
    }
    const std::string textA(a + destPos - 1, static_cast<std::size_t>(lenA));
    const std::string textB(b + destPos - 1, static_cast<std::size_t>(lenB));
    if (resA == convOverflow) {
        Check(textA == std::string(static_cast<std::size_t>(width), '*'), "row of stars");
    }
    std::size_t blanks = 0;
    while (blanks + 1 < textA.size() && textA[blanks] == ' ') {
        ++blanks;
    }
    Check(textB == textA.substr(blanks), "s42gchr moves the text");
    Check(std::string(b + destPos - 1 + lenB, blanks) == std::string(blanks, ' '),
          "s42gchr blanks the freed end");

    // The text against the value of the digits used: all of a source with
    // fewer digits than the format, else the first (len + 1) / 2 bytes.
    const int bytes = ((numLen > 38 ? 38 : numLen) + 1) / 2;
    Raw raw;
    if ((resA != convOk && resA != convTruncated) || numLen < 1 || numPos < 1 ||
        numPos - 1 + 1 + bytes > available || !DecodeRaw(num + numPos - 1, bytes, raw)) {
        return;
    }
    if (num[numPos - 1] == 0x80) {
        raw.e = frac == len ? 0 : 1;  // zero is converted with exponent byte 0xC0 or 0xC1
    }
    const int used = numLen < len ? 2 * bytes : 2 * ((len + 1) / 2);
    const Value source = Cut(raw, used);
    // What the format keeps: len digits of the floating format, frac fraction digits otherwise.
    const Value kept = frac < 0 ? Cut(raw, used < len ? used : len)
                                : Cut(raw, raw.e + frac < used ? raw.e + frac : used);
    Value shown;
    Check(frac < 0 ? ParseFloating(textA, shown) : ParsePlain(textA, shown), "text parses");
    if (resA == convOk) {
        Check(shown == source, "exact text has the source's value");
    } else {
        Check(shown == kept, "truncated text is the source cut toward zero");
        // A zero mantissa is the digit string "0", which a fixed field without
        // room for its first digit reports as cut.
        const bool zeroCut = source.digits.empty() && frac >= 0 && raw.e + frac < 1;
        Check(zeroCut || !(kept == source), "truncated text lost digits");
    }
    // The sign of a normalised number.
    if (raw.digits[0] != '0') {
        const bool minusShown = frac < 0 ? textA[0] == '-' : textA.find('-') != std::string::npos;
        const bool digitShown = !kept.digits.empty() || (frac == 0 && raw.e == 0);
        Check(minusShown == (raw.negative && (frac < 0 || digitShown)),
              "minus sign exactly with a digit of a negative number");
    }
}

void CheckFree(const unsigned char *num, int destPos)
{
    char a[kRoom];
    char b[kRoom];
    std::memset(a, kCanary, sizeof a);
    std::memset(b, kCanary, sizeof b);
    int lenA = -1;
    int lenB = -1;
    ConvResult resA = 99;
    ConvResult resB = 99;
    s42gostr(num, 1, a, destPos, &lenA, &resA);
    s42gochr(num, 1, b, destPos, &lenB, &resB);
    const int width = destPos >= 1 ? 41 : 0;
    for (int i = 0; i < kRoom; ++i) {
        if (i < destPos - 1 || i >= destPos - 1 + width) {
            Check(a[i] == kCanary && b[i] == kCanary, "free format writes outside");
        }
    }
    Check(resA <= convTruncated + 1 && resA == resB, "free result code");
    Check(lenA >= 0 && lenA <= width, "free destLen");
    if (destPos < 1) {
        return;
    }
    const std::string textA(a + destPos - 1, static_cast<std::size_t>(lenA));
    const std::string textB(b + destPos - 1, static_cast<std::size_t>(lenB));
    std::size_t blanks = 0;
    while (blanks + 1 < textA.size() && textA[blanks] == ' ') {
        ++blanks;
    }
    Check(textB == textA.substr(blanks), "s42gochr moves the text");
    Value source;
    if (resA == convOk && Decode(num, 19, source)) {
        Value shown;
        Check(ParsePlain(textA, shown), "free text parses");
        Check(shown == source, "free text has the source's value");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5) {
        return 0;
    }
    const int len = data[0] % 41 - 1;
    const int frac = data[1] % 42 - 2;
    const int numLen = data[2] % 44 - 2;
    const int destPos = data[3] % 4 - 1;
    const int numPos = data[3] >> 6;  // 0 to 3
    const int available = static_cast<int>(size - 4);

    // The source in a block of exactly its size, so an over-read is caught.
    // The formatted conversion gets a numLen it may read in full.
    std::unique_ptr<unsigned char[]> src(new unsigned char[static_cast<std::size_t>(available)]);
    std::memcpy(src.get(), data + 4, static_cast<std::size_t>(available));
    const int readable = numPos < 1 ? 0 : available - (numPos - 1);
    if (numLen < 1 || numPos < 1 || 1 + (numLen + 1) / 2 <= readable) {
        CheckFormatted(src.get(), numPos, len, frac, numLen, destPos, available);
    }

    unsigned char full[20] = {0};
    std::memcpy(full, data + 4, static_cast<std::size_t>(available < 20 ? available : 20));
    CheckFree(full, destPos);
    return 0;
}
