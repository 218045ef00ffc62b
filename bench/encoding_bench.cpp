// Encoding conversion throughput on 1 MiB corpora (pure ASCII, Latin-1-heavy
// European text, CJK, text with emoji), side by side with ICU and iconv and
// with memcpy of the same size as the ceiling. Rates are source bytes per
// second.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <clientrte/clientrte.h>

#if __has_include(<unicode/ustring.h>)
// Guards the ICU benchmark bodies and their registrations alike; a row registered outside the
// guard would not compile without ICU.
#define ENCODING_BENCH_ICU 1
#include <unicode/ucnv.h>
#include <unicode/ustring.h>
#endif

#include "EncodingCorpus.h"
#include "RTE_SimdLevel.h"

#if defined(ENCODING_BENCH_SIMDUTF)
#include <simdutf.h>
#endif

namespace {

using namespace EncodingCorpus;

typedef KORVA_UTF8Basis::UTF8 B8;

// One conversion through the dispatch, the whole corpus per iteration.
void Convert(benchmark::State &state, const EncodingDescriptor *from, const std::string &src,
             const EncodingDescriptor *to)
{
    // Four times the source is more than the conversions used here need: the largest growth is
    // twofold, as when one ASCII byte becomes a two-byte UCS-2 unit or a UCS-2 unit becomes four
    // bytes. The extra 16 keeps the buffer non-empty for an empty source.
    std::vector<unsigned char> dest(src.size() * 4 + 16);
    const unsigned int destLength = static_cast<unsigned int>(dest.size());
    for (auto _ : state) {
        unsigned int written = 0, parsed = 0;
        // Arguments run target first, then source, the reverse of Convert's own parameter order.
        const int rc = sp78convertBuffer(to, dest.data(), destLength, &written, from, src.data(),
                                         static_cast<unsigned int>(src.size()), &parsed);
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
        // A conversion that stops early would still be credited with the whole source in the rate,
        // so the parsed count must equal the source size as well as rc being zero.
        if (rc != 0 || parsed != src.size()) {
            state.SkipWithError(sp78errString(rc));
            break;
        }
    }
    // Counts source bytes, so rows that widen and rows that narrow are measured on the same basis.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(src.size()));
}

void BM_Utf8ToUcs2(benchmark::State &state, Corpus c)
{
    Convert(state, sp77encodingUTF8, CorpusText(c).utf8, sp77encodingUCS2);
}

void BM_Utf8ToUcs2Swapped(benchmark::State &state, Corpus c)
{
    // The same source as BM_Utf8ToUcs2, but with the low byte of each unit written first.
    Convert(state, sp77encodingUTF8, CorpusText(c).utf8, sp77encodingUCS2Swapped);
}

void BM_Ucs2ToUtf8(benchmark::State &state, Corpus c)
{
    // Text::ucs2 holds the high byte first. For the emoji corpus it contains surrogate pairs, so
    // this row also covers units that must be joined into a four-byte UTF-8 character.
    Convert(state, sp77encodingUCS2, CorpusText(c).ucs2, sp77encodingUTF8);
}

void BM_Utf8ToAscii(benchmark::State &state, Corpus c)
{
    // Registered for all four corpora, including those with characters that do not fit 8 bits.
    Convert(state, sp77encodingUTF8, CorpusText(c).utf8, sp77encodingAscii);
}

void BM_AsciiToUcs2(benchmark::State &state)
{
    // The ascii corpus consists of letters and spaces below 0x80, so its UTF-8 bytes are already
    // its ASCII form.
    Convert(state, sp77encodingAscii, CorpusText(kAscii).utf8, sp77encodingUCS2);
}

void BM_Ucs2Swap(benchmark::State &state)
{
    Convert(state, sp77encodingUCS2, CorpusText(kLatin).ucs2, sp77encodingUCS2Swapped);
}

void BM_Memcpy(benchmark::State &state)
{
    // substr shortens the copy if the corpus is smaller than the requested size, which is why the
    // rate below uses src.size() and not state.range(0).
    const std::string src = CorpusText(kLatin).ucs2.substr(0, static_cast<size_t>(state.range(0)));
    std::vector<char> dest(src.size());
    for (auto _ : state) {
        std::memcpy(dest.data(), src.data(), src.size());
        // Tells the compiler that memory may have been read, so the copy into dest cannot be
        // dropped as unused.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(src.size()));
}

// The same through iconv.
void Iconv(benchmark::State &state, const char *from, const std::string &src, const char *to)
{
    // iconv_open takes the target charset first, while this wrapper takes the source first.
    // Failure is signalled by the value -1 cast to iconv_t, not by null.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        state.SkipWithError("iconv_open failed");
        return;
    }
    std::vector<char> dest(src.size() * 4 + 16);
    for (auto _ : state) {
        // iconv advances both pointers and reduces both counts as it goes, so the four are set
        // again per iteration; otherwise the second pass would find no input left. The const_cast
        // satisfies iconv's char ** parameter.
        char *ip = const_cast<char *>(src.data());
        size_t il = src.size();
        char *op = dest.data();
        size_t ol = dest.size();
        const size_t r = iconv(cd, &ip, &il, &op, &ol);
        benchmark::ClobberMemory();
        // Other results count characters converted irreversibly and are not errors; the value -1
        // reports invalid input, incomplete input or a full output buffer.
        if (r == static_cast<size_t>(-1)) {
            state.SkipWithError("iconv failed");
            break;
        }
    }
    // The break above lands here too, so the descriptor is closed after a failed conversion as
    // well.
    iconv_close(cd);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(src.size()));
}

void BM_IconvUtf8ToUtf16BE(benchmark::State &state, Corpus c)
{
    // UTF-16BE has surrogate pairs, which the emoji corpus needs: U+1F600 lies beyond U+FFFF and
    // has no single-unit form.
    Iconv(state, "UTF-8", CorpusText(c).utf8, "UTF-16BE");
}

void BM_IconvUtf8ToUcs2Swapped(benchmark::State &state, Corpus c)
{
    // UTF-16LE is the low-byte-first order that BM_Utf8ToUcs2Swapped produces.
    Iconv(state, "UTF-8", CorpusText(c).utf8, "UTF-16LE");
}

void BM_IconvUtf16BEToUtf8(benchmark::State &state, Corpus c)
{
    Iconv(state, "UTF-16BE", CorpusText(c).ucs2, "UTF-8");
}

void BM_IconvLatin1ToUcs2(benchmark::State &state)
{
    // ASCII bytes mean the same characters in ISO-8859-1, so the ascii corpus is valid input under
    // that name.
    Iconv(state, "ISO-8859-1", CorpusText(kAscii).utf8, "UCS-2BE");
}

void BM_IconvUcs2Swap(benchmark::State &state)
{
    // The latin corpus stays at or below U+00FF, so plain UCS-2 charsets without surrogates are
    // enough here.
    Iconv(state, "UCS-2BE", CorpusText(kLatin).ucs2, "UCS-2LE");
}

void BM_IconvUtf8ToLatin1(benchmark::State &state, Corpus c)
{
    // iconv refuses characters missing from ISO-8859-1, so RegisterAll adds this row just for the
    // ascii and latin corpora.
    Iconv(state, "UTF-8", CorpusText(c).utf8, "ISO-8859-1");
}

#if defined(ENCODING_BENCH_ICU)

void BM_IcuUtf8ToUtf16(benchmark::State &state, Corpus c)
{
    const std::string &src = CorpusText(c).utf8;
    // One UTF-16 unit per source byte is the upper bound: ASCII gives one unit for one byte, a
    // three-byte CJK character one unit, and a four-byte emoji two.
    std::vector<UChar> dest(src.size() + 16);
    for (auto _ : state) {
        int32_t len = 0;
        // ICU functions return at once when the error code passed in already holds a failure, so
        // the code starts from U_ZERO_ERROR in each iteration.
        UErrorCode err = U_ZERO_ERROR;
        u_strFromUTF8(dest.data(), static_cast<int32_t>(dest.size()), &len, src.data(),
                      static_cast<int32_t>(src.size()), &err);
        benchmark::DoNotOptimize(len);
        benchmark::ClobberMemory();
        if (U_FAILURE(err)) {
            state.SkipWithError("u_strFromUTF8 failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(src.size()));
}

void BM_IcuUtf16ToUtf8(benchmark::State &state, Corpus c)
{
    const std::vector<uint16_t> &units = CorpusText(c).utf16;
    // UChar need not be the same type as uint16_t, so the units are copied element by element
    // before timing starts.
    std::vector<UChar> src(units.begin(), units.end());
    // A unit outside a surrogate pair takes at most three UTF-8 bytes, and a pair takes four for
    // its two units, so three bytes per unit is the bound.
    std::vector<char> dest(src.size() * 3 + 16);
    for (auto _ : state) {
        int32_t len = 0;
        UErrorCode err = U_ZERO_ERROR;
        u_strToUTF8(dest.data(), static_cast<int32_t>(dest.size()), &len, src.data(),
                    static_cast<int32_t>(src.size()), &err);
        benchmark::DoNotOptimize(len);
        benchmark::ClobberMemory();
        if (U_FAILURE(err)) {
            state.SkipWithError("u_strToUTF8 failed");
            break;
        }
    }
    // src.size() counts 16-bit units; doubling it gives source bytes, as in the other rows.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(2 * src.size()));
}

#endif

// UTF-8 <-> UTF-16 through the KORVA_UTF8Basis routines at every string
// size, side by side with simdutf (when CLIENTRTE_SIMDUTF_DIR names an
// install) and ICU on the same piece of the corpus.

const int64_t kUtf16Sizes[] = {16, 64, 1024, 64 * 1024, 1 << 20};

// Sets the rate shared by the sized UTF-16 rows. The argument is in bytes, so callers whose source
// is a vector of 16-bit units pass twice its size.
void Utf16Context(benchmark::State &state, size_t srcBytes)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(srcBytes));
}

void BM_ConvertToUTF16(benchmark::State &state, Corpus c)
{
    // The piece can be shorter than requested, either because the cut moves back to a character
    // boundary or because the corpus ends first. Buffers and rates therefore follow src.size().
    const std::string src = Utf8Piece(c, static_cast<size_t>(state.range(0)));
    std::vector<uint16_t> dest(src.size() + 16);
    const B8 *const sb = reinterpret_cast<const B8 *>(src.data());
    const B8 *const se = sb + src.size();
    uint16_t *const db = dest.data();
    uint16_t *const de = db + dest.size();
    for (auto _ : state) {
        // Both positions are reset before each call and not read afterwards; the loop judges
        // success by the return value alone.
        const B8 *sAt = nullptr;
        uint16_t *dAt = nullptr;
        const int r = KORVA_UTF8Basis::ConvertToUTF16(sb, se, sAt, db, de, dAt);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
        if (r != 0) {
            state.SkipWithError("ConvertToUTF16 failed");
            break;
        }
    }
    Utf16Context(state, src.size());
}

void BM_ConvertFromUTF16(benchmark::State &state, Corpus c)
{
    const std::vector<uint16_t> src = Utf16Piece(c, static_cast<size_t>(state.range(0)));
    // Three bytes per unit is the UTF-8 upper bound; the extra 16 also gives an empty piece a real
    // buffer.
    std::vector<B8> dest(3 * src.size() + 16);
    const uint16_t *const sb = src.data();
    const uint16_t *const se = sb + src.size();
    B8 *const db = dest.data();
    B8 *const de = db + dest.size();
    for (auto _ : state) {
        const uint16_t *sAt = nullptr;
        B8 *dAt = nullptr;
        const int r = KORVA_UTF8Basis::ConvertFromUTF16(sb, se, sAt, db, de, dAt);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
        if (r != 0) {
            state.SkipWithError("ConvertFromUTF16 failed");
            break;
        }
    }
    Utf16Context(state, 2 * src.size());
}

// UTF-8 to UCS-2 (high byte first) through sp78convertBuffer.
void BM_Sp78Utf8ToUcs2(benchmark::State &state, Corpus c)
{
    const std::string src = Utf8Piece(c, static_cast<size_t>(state.range(0)));
    // Two output bytes per source byte is the worst case, reached by ASCII, where one byte becomes
    // one 16-bit unit.
    std::vector<unsigned char> dest(2 * src.size() + 16);
    for (auto _ : state) {
        unsigned int written = 0, parsed = 0;
        // Converts the same piece as BM_ConvertToUTF16, so at small sizes the two rows show the
        // cost of the general entry beside that of the direct routine.
        const int rc = sp78convertBuffer(
            sp77encodingUCS2, dest.data(), static_cast<unsigned int>(dest.size()), &written,
            sp77encodingUTF8, src.data(), static_cast<unsigned int>(src.size()), &parsed);
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
        if (rc != 0) {
            state.SkipWithError(sp78errString(rc));
            break;
        }
    }
    Utf16Context(state, src.size());
}

#if defined(ENCODING_BENCH_SIMDUTF)

void BM_SimdutfUtf8ToUtf16LE(benchmark::State &state, Corpus c)
{
    const std::string src = Utf8Piece(c, static_cast<size_t>(state.range(0)));
    // Sized by the one-unit-per-byte bound, because simdutf is given no output length and writes
    // as much as the text needs.
    std::vector<char16_t> dest(src.size() + 16);
    for (auto _ : state) {
        const size_t n = simdutf::convert_utf8_to_utf16le(src.data(), src.size(), dest.data());
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
        // simdutf returns 0 for invalid input, but an empty source also yields 0, so the emptiness
        // test keeps the two apart.
        if (n == 0 && !src.empty()) {
            state.SkipWithError("convert_utf8_to_utf16le failed");
            break;
        }
    }
    Utf16Context(state, src.size());
}

void BM_SimdutfUtf16LEToUtf8(benchmark::State &state, Corpus c)
{
    const std::vector<uint16_t> units = Utf16Piece(c, static_cast<size_t>(state.range(0)));
    // char16_t is a type of its own in C++, so the uint16_t units are copied before the loop.
    // Their native order equals UTF-16LE on a little-endian processor.
    const std::vector<char16_t> src(units.begin(), units.end());
    std::vector<char> dest(3 * src.size() + 16);
    for (auto _ : state) {
        // The length passed is in 16-bit units, while the result counts UTF-8 bytes.
        const size_t n = simdutf::convert_utf16le_to_utf8(src.data(), src.size(), dest.data());
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
        if (n == 0 && !src.empty()) {
            state.SkipWithError("convert_utf16le_to_utf8 failed");
            break;
        }
    }
    Utf16Context(state, 2 * src.size());
}

#endif

#if defined(ENCODING_BENCH_ICU)

void BM_IcuUtf8ToUtf16Sized(benchmark::State &state, Corpus c)
{
    // Takes the same piece as the other sized UTF-8 rows, so the sizes compare one to one across
    // the libraries.
    const std::string src = Utf8Piece(c, static_cast<size_t>(state.range(0)));
    std::vector<UChar> dest(src.size() + 16);
    for (auto _ : state) {
        int32_t len = 0;
        UErrorCode err = U_ZERO_ERROR;
        u_strFromUTF8(dest.data(), static_cast<int32_t>(dest.size()), &len, src.data(),
                      static_cast<int32_t>(src.size()), &err);
        benchmark::DoNotOptimize(len);
        benchmark::ClobberMemory();
    }
    Utf16Context(state, src.size());
}

void BM_IcuUtf16ToUtf8Sized(benchmark::State &state, Corpus c)
{
    const std::vector<uint16_t> units = Utf16Piece(c, static_cast<size_t>(state.range(0)));
    const std::vector<UChar> src(units.begin(), units.end());
    // The same bound of three bytes per unit as in BM_ConvertFromUTF16.
    std::vector<char> dest(3 * src.size() + 16);
    for (auto _ : state) {
        int32_t len = 0;
        UErrorCode err = U_ZERO_ERROR;
        u_strToUTF8(dest.data(), static_cast<int32_t>(dest.size()), &len, src.data(),
                    static_cast<int32_t>(src.size()), &err);
        benchmark::DoNotOptimize(len);
        benchmark::ClobberMemory();
    }
    Utf16Context(state, 2 * src.size());
}

#endif

// For each corpus, registers the UTF-8 to UTF-16 rows and then the reverse ones. The braced list
// is evaluated from left to right, so its order is the registration order and puts competing rows
// next to each other.
void RegisterUtf16()
{
    for (int i = 0; i < kCorpora; ++i) {
        const Corpus c = static_cast<Corpus>(i);
        const std::string n = kCorpusNames[i];
        std::vector<benchmark::internal::Benchmark *> rows = {
            benchmark::RegisterBenchmark(("BM_ConvertToUTF16/" + n).c_str(), BM_ConvertToUTF16, c),
#if defined(ENCODING_BENCH_SIMDUTF)
            benchmark::RegisterBenchmark(("BM_SimdutfUtf8ToUtf16LE/" + n).c_str(),
                                         BM_SimdutfUtf8ToUtf16LE, c),
#endif
#if defined(ENCODING_BENCH_ICU)
            benchmark::RegisterBenchmark(("BM_IcuUtf8ToUtf16Sized/" + n).c_str(),
                                         BM_IcuUtf8ToUtf16Sized, c),
#endif
            benchmark::RegisterBenchmark(("BM_Sp78Utf8ToUcs2/" + n).c_str(), BM_Sp78Utf8ToUcs2, c),
            benchmark::RegisterBenchmark(("BM_ConvertFromUTF16/" + n).c_str(), BM_ConvertFromUTF16,
                                         c),
#if defined(ENCODING_BENCH_SIMDUTF)
            benchmark::RegisterBenchmark(("BM_SimdutfUtf16LEToUtf8/" + n).c_str(),
                                         BM_SimdutfUtf16LEToUtf8, c),
#endif
#if defined(ENCODING_BENCH_ICU)
            benchmark::RegisterBenchmark(("BM_IcuUtf16ToUtf8Sized/" + n).c_str(),
                                         BM_IcuUtf16ToUtf8Sized, c),
#endif
        };
        for (benchmark::internal::Benchmark *row : rows) {
            // These bodies read state.range(0), so a row registered without a size argument could
            // not run properly.
            for (int64_t size : kUtf16Sizes) {
                row->Arg(size);
            }
        }
    }
}

// Registers the whole-corpus rows, which take no size argument and whose bodies do not read
// state.range(0), followed by the rows tied to a single corpus.
void RegisterAll()
{
    for (int i = 0; i < kCorpora; ++i) {
        const Corpus c = static_cast<Corpus>(i);
        const std::string n = kCorpusNames[i];
        benchmark::RegisterBenchmark(("BM_Utf8ToUcs2/" + n).c_str(), BM_Utf8ToUcs2, c);
        benchmark::RegisterBenchmark(("BM_Utf8ToUcs2Swapped/" + n).c_str(), BM_Utf8ToUcs2Swapped,
                                     c);
        benchmark::RegisterBenchmark(("BM_IconvUtf8ToUcs2Swapped/" + n).c_str(),
                                     BM_IconvUtf8ToUcs2Swapped, c);
#if defined(ENCODING_BENCH_ICU)
        benchmark::RegisterBenchmark(("BM_IcuUtf8ToUtf16/" + n).c_str(), BM_IcuUtf8ToUtf16, c);
#endif
        benchmark::RegisterBenchmark(("BM_IconvUtf8ToUtf16BE/" + n).c_str(), BM_IconvUtf8ToUtf16BE,
                                     c);
        benchmark::RegisterBenchmark(("BM_Ucs2ToUtf8/" + n).c_str(), BM_Ucs2ToUtf8, c);
#if defined(ENCODING_BENCH_ICU)
        benchmark::RegisterBenchmark(("BM_IcuUtf16ToUtf8/" + n).c_str(), BM_IcuUtf16ToUtf8, c);
#endif
        benchmark::RegisterBenchmark(("BM_IconvUtf16BEToUtf8/" + n).c_str(), BM_IconvUtf16BEToUtf8,
                                     c);
        benchmark::RegisterBenchmark(("BM_Utf8ToAscii/" + n).c_str(), BM_Utf8ToAscii, c);
        // The cjk and emoji corpora hold characters outside ISO-8859-1, at which iconv would stop
        // with an error.
        if (c == kAscii || c == kLatin) {
            benchmark::RegisterBenchmark(("BM_IconvUtf8ToLatin1/" + n).c_str(),
                                         BM_IconvUtf8ToLatin1, c);
        }
    }
    benchmark::RegisterBenchmark("BM_AsciiToUcs2/ascii", BM_AsciiToUcs2);
    benchmark::RegisterBenchmark("BM_IconvLatin1ToUcs2/ascii", BM_IconvLatin1ToUcs2);
    benchmark::RegisterBenchmark("BM_Ucs2Swap/latin", BM_Ucs2Swap);
    benchmark::RegisterBenchmark("BM_IconvUcs2Swap/latin", BM_IconvUcs2Swap);
    // Two ceilings: the nominal corpus size, and the exact source size of the swap rows, since the
    // latin corpus in UCS-2 is larger than 1 MiB. Asking for that size builds the corpora here,
    // before a benchmark is timed.
    benchmark::RegisterBenchmark("BM_Memcpy", BM_Memcpy)
        ->Arg(static_cast<int64_t>(kCorpusBytes))
        ->Arg(static_cast<int64_t>(CorpusText(kLatin).ucs2.size()));
}

// ---------------------------------------------------------------------------
// 8-bit, UCS-4 and short strings: the narrowing and widening directions at
// 16 B, 64 B, 256 B, 1 KiB, 64 KiB and 1 MiB of source through
// sp78convertBuffer, beside the same conversion by iconv, by ICU's converters
// and by simdutf when the build points at one (CLIENTRTE_SIMDUTF_DIR). Rows
// are named Sized/<direction>/<corpus>/<bytes>, and the anchors
// IconvSized/..., IcuSized/... and SimdutfSized/...; StringSized/...
// (sp78convertString with the terminator) and RoutineSized/... (the table's
// routine called by hand) give the short sizes' cost through the other
// entries. Rates are source bytes per second.

const int64_t kSizes[] = {16, 64, 256, 1024, 64 * 1024, 1 << 20};
// Sizes for the StringSized and RoutineSized rows, where the fixed cost of a call weighs most
// against the bytes converted.
const int64_t kShortSizes[] = {16, 64, 256};

// The values index kSizedNames, kSizedCharsets and the tables in SizedFrom and SizedTo, so a new
// direction needs an entry at the same position in each. SizedSource and Simdutf also need a case,
// because their default branches serve one particular direction.
enum SizedDirection {
    kUcs2ToLatin1,  // UCS-2 (high byte first) to 8-bit
    kLatin1ToUcs2,
    kUtf8ToLatin1,
    kLatin1ToUtf8,
    kUtf8ToUcs2Short,  // the dispatch's cost on short strings
    kUcs2SwToUcs4Sw,   // low byte first both
    kUcs4SwToUcs2Sw,
    kUcs2ToUtf8,  // high byte first
    kUcs2Swap,    // high byte first to low byte first
    kSizedDirections
};

// The middle part of a row's name; changing an entry changes what a benchmark filter matches.
const char *const kSizedNames[kSizedDirections] = {"Ucs2ToLatin1",
                                                   "Latin1ToUcs2",
                                                   "Utf8ToLatin1",
                                                   "Latin1ToUtf8",
                                                   "Utf8ToUcs2",
                                                   "Ucs2SwappedToUcs4Swapped",
                                                   "Ucs4SwappedToUcs2Swapped",
                                                   "Ucs2ToUtf8",
                                                   "Ucs2Swap"};

// Text of a corpus in the form a direction reads, cut to `bytes` (whole
// characters, so every row converts to the end).
std::string SizedSource(SizedDirection dir, Corpus c, size_t bytes)
{
    // The whole corpus is first put into the direction's source form and then cut, so a small
    // piece is the start of the large one. This costs the same at 16 bytes as at 1 MiB, but runs
    // before the timed loop.
    const Text &t = CorpusText(c);
    std::string s;
    switch (dir) {
        case kUcs2ToLatin1:
        case kUcs2ToUtf8:
        case kUcs2Swap: s = t.ucs2; break;
        case kLatin1ToUcs2:
        case kLatin1ToUtf8:
            for (uint16_t u : t.utf16) {
                s += static_cast<char>(u);  // latin and ascii corpora only
            }
            break;
        case kUtf8ToLatin1:
        case kUtf8ToUcs2Short: s = t.utf8; break;
        case kUcs2SwToUcs4Sw:
            for (uint16_t u : t.utf16) {
                // Low byte first: U+4E00 becomes the bytes 00 4E.
                s += static_cast<char>(u), s += static_cast<char>(u >> 8);
            }
            break;
        // Serves kUcs4SwToUcs2Sw: each 16-bit unit is widened to four bytes, low byte first, so
        // U+00E9 becomes E9 00 00 00. A surrogate pair would turn into two separate values, and
        // RegisterSized leaves out the emoji corpus for this direction.
        default:
            for (uint16_t u : t.utf16) {
                s += static_cast<char>(u), s += static_cast<char>(u >> 8), s += '\0', s += '\0';
            }
    }
    const bool ucs2 = dir == kUcs2ToLatin1 || dir == kUcs2SwToUcs4Sw || dir == kUcs2ToUtf8 ||
                      dir == kUcs2Swap;
    const size_t unit = ucs2 ? 2 : dir == kUcs4SwToUcs2Sw ? 4 : 1;
    // Rounds down to whole units: 18 bytes of UCS-4 become 16.
    size_t n = bytes / unit * unit;
    // s[n] is the high byte of the first unit left out. High bytes DC to DF mark the second half
    // of a pair and give DC under the mask: U+1F600 is D8 3D DE 00, and DE & FC is DC. Of the
    // UCS-2 sources, this is the one RegisterSized pairs with the emoji corpus.
    if (dir == kUcs2ToUtf8 && n > 0 && n < s.size() &&
        (static_cast<unsigned char>(s[n]) & 0xFC) == 0xDC) {
        n -= 2;  // not between the units of a surrogate pair
    }
    if (unit == 1 && (dir == kUtf8ToLatin1 || dir == kUtf8ToUcs2Short)) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so the cut moves back until the first
        // byte left out starts a character. With three-byte characters throughout, a request for
        // 16 bytes gives 15, which is five characters.
        while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) {
            --n;
        }
    }
    // If n is beyond the end of the text, substr returns what there is, so the largest size may
    // give slightly less than 1 MiB.
    return s.substr(0, n);
}

const EncodingDescriptor *SizedFrom(SizedDirection dir)
{
    // Listed in the order of SizedDirection. The directions named Latin1 use sp77encodingAscii,
    // the descriptor for 8-bit text here.
    const EncodingDescriptor *const from[kSizedDirections] = {
        sp77encodingUCS2,        sp77encodingAscii, sp77encodingUTF8,
        sp77encodingAscii,       sp77encodingUTF8,  sp77encodingUCS2Swapped,
        sp77encodingUCS4Swapped, sp77encodingUCS2,  sp77encodingUCS2};
    return from[dir];
}

const EncodingDescriptor *SizedTo(SizedDirection dir)
{
    // The target for the same position in SizedFrom's table; the two must be changed together.
    const EncodingDescriptor *const to[kSizedDirections] = {
        sp77encodingAscii,       sp77encodingUCS2, sp77encodingAscii,
        sp77encodingUTF8,        sp77encodingUCS2, sp77encodingUCS4Swapped,
        sp77encodingUCS2Swapped, sp77encodingUTF8, sp77encodingUCS2Swapped};
    return to[dir];
}

void BM_Sized(benchmark::State &state, SizedDirection dir, Corpus c)
{
    // The arguments are evaluated before Convert is entered, so preparing the text is not timed,
    // and the temporary string lives until Convert returns.
    Convert(state, SizedFrom(dir), SizedSource(dir, c, static_cast<size_t>(state.range(0))),
            SizedTo(dir));
}

// Charset names of each direction's source and target for iconv and ICU.
// Both write a UTF-16 pair for a character beyond U+FFFF, as the library does.
const char *const kSizedCharsets[kSizedDirections][2] = {
    {"UTF-16BE", "ISO-8859-1"}, {"ISO-8859-1", "UTF-16BE"}, {"UTF-8", "ISO-8859-1"},
    {"ISO-8859-1", "UTF-8"},    {"UTF-8", "UTF-16BE"},      {"UTF-16LE", "UTF-32LE"},
    {"UTF-32LE", "UTF-16LE"},   {"UTF-16BE", "UTF-8"},      {"UTF-16BE", "UTF-16LE"}};

void BM_IconvSized(benchmark::State &state, SizedDirection dir, Corpus c)
{
    // Takes the same source bytes as BM_Sized; only the charset names from the table differ.
    Iconv(state, kSizedCharsets[dir][0], SizedSource(dir, c, static_cast<size_t>(state.range(0))),
          kSizedCharsets[dir][1]);
}

#if defined(ENCODING_BENCH_ICU)

// Through two open converters and a pivot buffer, as ucnv_convert does
// without opening them on every call.
void BM_IcuSized(benchmark::State &state, SizedDirection dir, Corpus c)
{
    const std::string src = SizedSource(dir, c, static_cast<size_t>(state.range(0)));
    UErrorCode err = U_ZERO_ERROR;
    // Both calls share one error code. If the first fails, the second sees the failure and opens
    // nothing, so the single check below covers both.
    UConverter *const from = ucnv_open(kSizedCharsets[dir][0], &err);
    UConverter *const to = ucnv_open(kSizedCharsets[dir][1], &err);
    // Doubling is the largest growth among these directions, for example ISO-8859-1 to UTF-16 or
    // UTF-16 to UTF-32.
    std::vector<char> dest(2 * src.size() + 16);
    // ICU converts source to UTF-16 and UTF-16 to target through this buffer. Text longer than
    // 1024 units passes through it in several rounds within one call.
    UChar pivot[1024];
    if (U_FAILURE(err)) {
        state.SkipWithError(u_errorName(err));  // the loop then does not run
    }
    for (auto _ : state) {
        char *target = dest.data();
        const char *source = src.data();
        // ucnv_convertEx moves all four pointers, so they return to their starting points for each
        // pass. Equal pivot pointers mean that no converted text is waiting in the pivot.
        UChar *pivotSource = pivot;
        UChar *pivotTarget = pivot;
        // The first true resets both converters before the pass, and the second marks the source
        // as complete, so nothing carries over between iterations.
        ucnv_convertEx(to, from, &target, dest.data() + dest.size(), &source,
                       src.data() + src.size(), pivot, &pivotSource, &pivotTarget,
                       pivot + sizeof pivot / sizeof pivot[0], true, true, &err);
        benchmark::ClobberMemory();
        // The source pointer must have reached the end; otherwise the rate would count bytes that
        // were not converted.
        if (U_FAILURE(err) || source != src.data() + src.size()) {
            state.SkipWithError("ucnv_convertEx failed");
            break;
        }
    }
    ucnv_close(from);
    ucnv_close(to);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(src.size()));
}

#endif

// The same through sp78convertString (terminator added) or through the
// table's routine, called by hand with both indexes looked up once.
void BM_StringSized(benchmark::State &state, SizedDirection dir, Corpus c, bool routine)
{
    const std::string src = SizedSource(dir, c, static_cast<size_t>(state.range(0)));
    const EncodingDescriptor *const from = SizedFrom(dir);
    const EncodingDescriptor *const to = SizedTo(dir);
    // sp78Converter is a flat table with six targets per source: source index 2 and target index 3
    // would select entry 2 * 6 + 3 = 15. The lookup stays outside the loop, so the routine rows
    // measure the conversion without the dispatch.
    const tsp78_ConvertFunc convert =
        sp78Converter[sp78getConvertFuncIndex(from) * 6 + sp78getConvertFuncIndex(to)];
    std::vector<unsigned char> dest(src.size() * 4 + 16);
    const unsigned int destLength = static_cast<unsigned int>(dest.size());
    const unsigned int srcLength = static_cast<unsigned int>(src.size());
    for (auto _ : state) {
        unsigned int written = 0, parsed = 0;
        // The two entries order their arguments differently: the routine takes the source first,
        // sp78convertString the target first. The literal true asks for the terminator, so written
        // may differ between the two while parsed is checked alike.
        const int rc = routine ? convert(from, src.data(), srcLength, &parsed, to, dest.data(),
                                         destLength, &written)
                               : sp78convertString(to, dest.data(), destLength, &written, true,
                                                   from, src.data(), srcLength, &parsed);
        benchmark::DoNotOptimize(rc);
        benchmark::ClobberMemory();
        if (rc != 0 || parsed != src.size()) {
            state.SkipWithError(sp78errString(rc));
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(src.size()));
}

#if defined(ENCODING_BENCH_SIMDUTF)

// The same conversion by simdutf (validating, as it does by default).
size_t Simdutf(SizedDirection dir, const std::string &src, void *dest)
{
    // Three views of one buffer. The caller allocates it as char32_t, so it is aligned for the
    // widest element written here.
    char *const d8 = static_cast<char *>(dest);
    char16_t *const d16 = static_cast<char16_t *>(dest);
    const char16_t *const s16 = reinterpret_cast<const char16_t *>(src.data());
    switch (dir) {
        // Lengths are given in units of the source form, hence the division by 2 or 4. The results
        // likewise count output units, not bytes, and the caller compares them with zero alone.
        case kUcs2ToLatin1: return simdutf::convert_utf16be_to_latin1(s16, src.size() / 2, d8);
        case kLatin1ToUcs2: return simdutf::convert_latin1_to_utf16be(src.data(), src.size(), d16);
        case kUtf8ToLatin1: return simdutf::convert_utf8_to_latin1(src.data(), src.size(), d8);
        case kLatin1ToUtf8: return simdutf::convert_latin1_to_utf8(src.data(), src.size(), d8);
        case kUtf8ToUcs2Short: return simdutf::convert_utf8_to_utf16be(src.data(), src.size(), d16);
        case kUcs2SwToUcs4Sw:
            return simdutf::convert_utf16le_to_utf32(s16, src.size() / 2,
                                                     static_cast<char32_t *>(dest));
        case kUcs4SwToUcs2Sw:
            return simdutf::convert_utf32_to_utf16le(reinterpret_cast<const char32_t *>(src.data()),
                                                     src.size() / 4, d16);
        case kUcs2ToUtf8: return simdutf::convert_utf16be_to_utf8(s16, src.size() / 2, d8);
        // Serves kUcs2Swap. change_endianness_utf16 returns nothing, so the number of units
        // swapped is returned in place of a result.
        default: simdutf::change_endianness_utf16(s16, src.size() / 2, d16); return src.size() / 2;
    }
}

void BM_SimdutfSized(benchmark::State &state, SizedDirection dir, Corpus c)
{
    const std::string src = SizedSource(dir, c, static_cast<size_t>(state.range(0)));
    // One 32-bit element per source byte gives four times the source in bytes, enough for each of
    // the directions.
    std::vector<char32_t> dest(src.size() + 16);
    for (auto _ : state) {
        const size_t n = Simdutf(dir, src, dest.data());
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
        // Zero means refused text unless the source itself was empty.
        if (n == 0 && !src.empty()) {
            state.SkipWithError("simdutf refused the text");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(src.size()));
}

#endif

void RegisterSized()
{
    // Printed with the report's context, so saved results show which SIMD level the library was
    // using.
    benchmark::AddCustomContext("clientrte_simd", RTE_Simd::Name(RTE_Simd::Active()));
#if defined(ENCODING_BENCH_SIMDUTF)
    benchmark::AddCustomContext("simdutf",
                                std::string(simdutf::get_active_implementation()->name()));
#endif
    for (int d = 0; d < kSizedDirections; ++d) {
        const SizedDirection dir = static_cast<SizedDirection>(d);
        for (int i = 0; i < kCorpora; ++i) {
            const Corpus c = static_cast<Corpus>(i);
            // 8-bit text holds only the ascii and latin corpora.
            const bool eightBit = dir == kUcs2ToLatin1 || dir == kLatin1ToUcs2 ||
                                  dir == kLatin1ToUtf8;
            // Besides the 8-bit limit, this drops emoji from the UCS-4 rows, whose source would
            // hold split pairs, and keeps the swap to the latin corpus. That leaves 25 pairs of
            // direction and corpus. kUtf8ToLatin1 stays in for all four, since its source is
            // UTF-8.
            if ((eightBit && c != kAscii && c != kLatin) ||
                ((dir == kUcs2SwToUcs4Sw || dir == kUcs4SwToUcs2Sw) && c == kEmoji) ||
                (dir == kUcs2Swap && c != kLatin)) {
                continue;
            }
            const std::string name = std::string(kSizedNames[d]) + "/" + kCorpusNames[i];
            auto *row = benchmark::RegisterBenchmark(("Sized/" + name).c_str(), BM_Sized, dir, c);
            for (int64_t size : kSizes) {
                row->Arg(size);
            }
            // false registers the StringSized row and true the RoutineSized row; the same flag
            // selects the entry inside BM_StringSized.
            for (const bool routine : {false, true}) {
                auto *other = benchmark::RegisterBenchmark(
                    ((routine ? "RoutineSized/" : "StringSized/") + name).c_str(), BM_StringSized,
                    dir, c, routine);
                for (int64_t size : kShortSizes) {
                    other->Arg(size);
                }
            }
            // The anchors refuse what 8 bits cannot hold; the library writes "?".
            if (dir == kUtf8ToLatin1 && c != kAscii && c != kLatin) {
                continue;
            }
            // iconv is present in any build, while ICU and simdutf join when compiled in. The
            // anchors get the same kSizes as the Sized row, so each size has its counterpart.
            std::vector<benchmark::internal::Benchmark *> anchors = {
                benchmark::RegisterBenchmark(("IconvSized/" + name).c_str(), BM_IconvSized, dir, c),
#if defined(ENCODING_BENCH_ICU)
                benchmark::RegisterBenchmark(("IcuSized/" + name).c_str(), BM_IcuSized, dir, c),
#endif
#if defined(ENCODING_BENCH_SIMDUTF)
                benchmark::RegisterBenchmark(("SimdutfSized/" + name).c_str(), BM_SimdutfSized, dir,
                                             c),
#endif
            };
            for (benchmark::internal::Benchmark *anchor : anchors) {
                for (int64_t size : kSizes) {
                    anchor->Arg(size);
                }
            }
        }
    }
}

}  // namespace

// Registration has to come before RunSpecifiedBenchmarks, which runs what is registered by then.
// The order of the three calls is the order of the groups in the report.
int main(int argc, char **argv)
{
    RegisterAll();
    RegisterSized();
    RegisterUtf16();
    benchmark::Initialize(&argc, argv);
    // Arguments that Initialize did not consume end the program here, so a mistyped flag does not
    // start a long run with the wrong settings.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
