/*
 * Converts a table of packed decimals to fixed, floating and free text and prints one line per
 * number. Each conversion returns a length, which bounds the printed text, and a result code. The
 * verdict rests on these, not on the digits.
 */
#include <clientrte/clientrte.h>

#include <cstdio>

#include "demos.hpp"

namespace {

// A column of packed decimal amounts (at most 9 digits, 2 of them after the
// point) as the database delivers them: exponent byte, then digit pairs.
struct Row {
    const char *item;
    unsigned char number[20];
};

// The exponent is the first byte less 0xC0: 0xC4 gives 4, so 0x12 0x50 means 0.1250 times 10^4.
// Negative numbers are complemented: 0x3E 0x80 0x10 stands for 0xC2 0x19 0x90, 19.90 with a minus.
const Row kRows[] = {
    {"coffee", {0xC1, 0x35}},           // 3.5
    {"rent", {0xC4, 0x12, 0x50}},       // 1250
    {"refund", {0x3E, 0x80, 0x10}},     // -19.9
    {"interest", {0xBF, 0x75}},         // 0.075: one digit is cut
    {"car", {0xC5, 0x24, 0x99, 0x99}},  // 24999.9
    {"nothing", {0x80}},                // 0
};

}  // namespace

bool DemoDecimal()
{
    bool ok = true;
    std::printf("%-10s %-12s %-14s %s\n", "item", "fixed 9,2", "floating 4", "free");
    for (const Row &row : kRows) {
        char fixed[12];
        char floating[11];
        char free[42];
        int fixedLen = 0;
        int floatingLen = 0;
        int freeLen = 0;
        ConvResult fixedResult = 0;
        ConvResult floatingResult = 0;
        ConvResult freeResult = 0;
        s42gstr(row.number, 1, 9, 2, 9, fixed, 1, &fixedLen, &fixedResult);
        s42gstr(row.number, 1, 4, -1, 9, floating, 1, &floatingLen, &floatingResult);
        s42gochr(row.number, 1, free, 1, &freeLen, &freeResult);
        std::printf("%-10s|%.*s| |%.*s|  %.*s%s\n", row.item, fixedLen, fixed, floatingLen,
                    floating, freeLen, free, fixedResult == convTruncated ? "  (cut)" : "");
        // Sign, 9 digits and point make 11; sign, 4 digits, point and a four-character exponent
        // make 10.
        ok = ok && fixedLen == 11 && floatingLen == 10 &&
             (fixedResult == convOk || fixedResult == convTruncated) && freeResult == convOk;
    }
    return ok;
}
