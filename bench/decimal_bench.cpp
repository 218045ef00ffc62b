// Packed decimal numbers to text beside what a client would otherwise use
// for a double: snprintf("%.*f") and std::to_chars in fixed notation. The
// number is a typical 15-digit amount, 1234567890.12345.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstring>

#include "vsp42.h"

namespace {

// 1234567890.12345 in 20 bytes: exponent byte 0xC0 + 10, then 15 digits.
const unsigned char kNumber[20] = {0xCA, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x50};
// The same amount with a minus sign, related to kNumber by complement: the first byte is 0x100 -
// 0xCA = 0x36, and the digits are 10^15 - 123456789012345 = 876543210987655. Change both arrays
// together.
const unsigned char kNegative[20] = {0x36, 0x87, 0x65, 0x43, 0x21, 0x09, 0x87, 0x65, 0x50};
// Ten digits before the point and five after make 15, which a double carries reliably, so five
// decimals print the same text as the packed number.
const double kDouble = 1234567890.12345;

void BM_s42gstr(benchmark::State &state)
{
    // Argument 0 picks the positive number, 1 the negative.
    const unsigned char *num = state.range(0) != 0 ? kNegative : kNumber;
    char dest[48];
    int destLen = 0;
    ConvResult result = 0;
    for (auto _ : state) {
        // Hides the pointer's value from the compiler, so the conversion cannot be worked out
        // ahead of the loop.
        benchmark::DoNotOptimize(num);
        s42gstr(num, 1, 15, 5, 15, dest, 1, &destLen, &result);
        benchmark::DoNotOptimize(dest);
        benchmark::DoNotOptimize(destLen);
    }
    // The label shows the text of the last pass, so a wrong result is visible beside its time. The
    // length comes from destLen, not from a terminating NUL.
    state.SetLabel(std::string(dest, static_cast<std::size_t>(destLen)));
}
BENCHMARK(BM_s42gstr)->Arg(0)->Arg(1);

void BM_s42gstrFloating(benchmark::State &state)
{
    char dest[48];
    int destLen = 0;
    ConvResult result = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(kNumber);
        // Differs from the call in BM_s42gstr only in the -1 that replaces 5.
        s42gstr(kNumber, 1, 15, -1, 15, dest, 1, &destLen, &result);
        benchmark::DoNotOptimize(dest);
        benchmark::DoNotOptimize(destLen);
    }
    state.SetLabel(std::string(dest, static_cast<std::size_t>(destLen)));
}
BENCHMARK(BM_s42gstrFloating);

void BM_s42gostr(benchmark::State &state)
{
    const unsigned char *num = state.range(0) != 0 ? kNegative : kNumber;
    char dest[48];
    int destLen = 0;
    ConvResult result = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(num);
        s42gostr(num, 1, dest, 1, &destLen, &result);
        benchmark::DoNotOptimize(dest);
        benchmark::DoNotOptimize(destLen);
    }
    state.SetLabel(std::string(dest, static_cast<std::size_t>(destLen)));
}
BENCHMARK(BM_s42gostr)->Arg(0)->Arg(1);

void BM_snprintfFixed(benchmark::State &state)
{
    char dest[48];
    double value = kDouble;
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        // The 5 fills the `*` of the format. The result is 16 characters, well inside dest, so n
        // is the length really written.
        n = std::snprintf(dest, sizeof dest, "%.*f", 5, value);
        benchmark::DoNotOptimize(dest);
    }
    state.SetLabel(std::string(dest, static_cast<std::size_t>(n)));
}
BENCHMARK(BM_snprintfFixed);

void BM_toCharsFixed(benchmark::State &state)
{
    char dest[48];
    double value = kDouble;
    char *end = dest;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        // to_chars writes no terminating NUL, so the returned end pointer is what bounds the
        // label. Unlike snprintf it ignores the locale.
        end = std::to_chars(dest, dest + sizeof dest, value, std::chars_format::fixed, 5).ptr;
        benchmark::DoNotOptimize(dest);
    }
    state.SetLabel(std::string(dest, end));
}
BENCHMARK(BM_toCharsFixed);

}  // namespace

BENCHMARK_MAIN();
