// Hex dumps of 1 MiB: through a trace stream, against an snprintf-per-line
// reference and a plain line builder that writes whole lines to the printer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "KORVATrace_HexBuf.hpp"
#include "KORVATrace_Stream.hpp"

namespace {

// A multiple of 16, so the loops that step 16 bytes at a time end exactly at the buffer's end:
// 65536 full lines, with no short last line to handle.
constexpr unsigned int kSize = 1u << 20;

// Discards the lines but keeps the compiler from dropping the work.
class DiscardPrinter : public KORVATrace_LinePrinter {
public:
    void PrintLn(const char *line, int length) override
    {
        // Lets the pointer escape and acts as a memory barrier for the compiler, so the characters
        // behind it must really be written.
        benchmark::DoNotOptimize(line);
        m_Chars += static_cast<unsigned long>(length);
    }
    unsigned long m_Chars = 0;
};

// Filled on the first call; the benchmarks call it ahead of their timing loops, so the fill is not
// measured.
const std::vector<unsigned char> &Data()
{
    static const std::vector<unsigned char> data = [] {
        std::vector<unsigned char> d(kSize);
        unsigned int x = 12345;
        for (auto &b : d) {
            // Unsigned arithmetic wraps modulo 2^32, and the fixed start value gives the same
            // bytes on every run. The top byte is used because the low bits of such a generator
            // repeat quickly.
            x = x * 1103515245u + 12345u;
            b = static_cast<unsigned char>(x >> 24);
        }
        return d;
    }();
    return data;
}

void BM_HexBufDump(benchmark::State &state)
{
    const auto &data = Data();
    DiscardPrinter printer;
    KORVATrace_Stream stream(printer);
    for (auto _ : state) {
        stream << KORVATrace_HexBuf(data.data(), kSize);
    }
    benchmark::DoNotOptimize(printer.m_Chars);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_HexBufDump);

void BM_SnprintfPerLine(benchmark::State &state)
{
    const auto &data = Data();
    DiscardPrinter printer;
    for (auto _ : state) {
        char line[80];
        for (unsigned int p = 0; p < kSize; p += 16) {
            const unsigned char *b = data.data() + p;
            char c[16];
            for (int i = 0; i < 16; ++i) {
                // Also replaces zero bytes, which would end the %.16s field early; the precision
                // is what stops the read, as c has no terminator.
                c[i] = b[i] < 32 ? '.' : static_cast<char>(b[i]);
            }
            // Returns 72: 6 for the offset, 48 for the hex pairs, 18 for the text and its bars.
            const int n = std::snprintf(
                line, sizeof line,
                "%04x  %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x %02x "
                "%02x |%.16s|",
                p & 0xffff, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10],
                b[11], b[12], b[13], b[14], b[15], c);
            printer.PrintLn(line, n);
        }
    }
    benchmark::DoNotOptimize(printer.m_Chars);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_SnprintfPerLine);

void BM_PlainLineBuilder(benchmark::State &state)
{
    static const char digits[] = "0123456789abcdef";
    const auto &data = Data();
    DiscardPrinter printer;
    for (auto _ : state) {
        char line[80];
        for (unsigned int p = 0; p < kSize; p += 16) {
            const unsigned char *b = data.data() + p;
            std::memset(line, ' ', 79);
            // Only the low 16 bits of the offset are shown: 0x12340 prints as 2340.
            line[0] = digits[(p >> 12) & 15];
            line[1] = digits[(p >> 8) & 15];
            line[2] = digits[(p >> 4) & 15];
            line[3] = digits[p & 15];
            for (int i = 0; i < 16; ++i) {
                // Byte 0 lands in columns 6 and 7, byte 15 in 51 and 52; the blank at 53 comes
                // from the memset.
                line[6 + 3 * i] = digits[b[i] >> 4];
                line[7 + 3 * i] = digits[b[i] & 15];
                line[55 + i] = b[i] < 32 ? '.' : static_cast<char>(b[i]);
            }
            line[54] = '|';
            line[71] = '|';
            printer.PrintLn(line, 72);
        }
    }
    benchmark::DoNotOptimize(printer.m_Chars);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}
BENCHMARK(BM_PlainLineBuilder);

}  // namespace

BENCHMARK_MAIN();
