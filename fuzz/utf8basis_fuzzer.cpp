// Every KORVA_UTF8Basis routine on fuzzed sources and target sizes:
// - srcAt and destAt are set on every return and lie within their ranges;
// - nothing is written at or after destAt (targets are heap blocks of exactly
//   their size, filled with a pattern beforehand), nothing read past srcEnd;
// - the output up to destAt is what converting the input up to srcAt again
//   gives;
// - a conversion cut by a small target and resumed at srcAt and destAt gives
//   what one conversion into a large target gives;
// - the byte-pair routines give what the routines on native units give;
// - the lossless directions come back unchanged: UCS-4 values up to
//   0x7FFFFFFF, UTF-16 units and 8-bit text through UTF-8, and shortest-form
//   UTF-8 through UTF-16 and (up to U+00FF) 8-bit text;
// - Bytelen counts whole characters that ConvertToUCS4 reads as many values;
// - every routine gives, for any source and target size, exactly the result,
//   positions, output and count of the reference model (support/Utf8Model.h),
//   replacements included;
// - all of it at every instruction-set level the processor has, each forced
//   in turn.
//
// Input: byte 0 the routine, bytes 1-2 the target size in elements, byte 3 a
// parameter (byte order, replacement character, character limit), then the
// source (UTF-16 units and UCS-4 values in the machine's byte order).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "FuzzSupport.h"
#include "KORVA_UTF8Basis.hpp"
#include "support/Utf8Model.h"

namespace {

typedef KORVA_UTF8Basis B;

template <typename D>
struct Outcome {
    int result;
    std::size_t srcAt;
    std::size_t destAt;
    std::vector<D> out;
    std::uint32_t count; /* replacedCount of ConvertToASCII */
};

/* Calls `call` on a copy of the n elements of src (a block of exactly that
 * size) with a target of exactly cap elements filled with a pattern, and
 * checks the positions and the untouched rest of the target. */
template <typename S, typename D, typename F>
Outcome<D> Run(const S *src, std::size_t n, std::size_t cap, F call)
{
    S *s = static_cast<S *>(std::malloc(n * sizeof(S)));
    if (n > 0) {
        std::memcpy(s, src, n * sizeof(S));
    }
    D *d = static_cast<D *>(std::malloc(cap * sizeof(D)));
    std::memset(d, 0xA5, cap * sizeof(D));
    const S *srcAt = nullptr;
    D *destAt = nullptr;
    Outcome<D> o;
    o.count = 0;
    o.result = call(static_cast<const S *>(s), static_cast<const S *>(s + n), srcAt, d, d + cap,
                    destAt, o.count);
    Check(o.result >= 0 && o.result <= 3, "result in range");
    Check(srcAt != nullptr && srcAt >= s && srcAt <= s + n, "srcAt within the source");
    Check(destAt != nullptr && destAt >= d && destAt <= d + cap, "destAt within the target");
    o.srcAt = static_cast<std::size_t>(srcAt - s);
    o.destAt = static_cast<std::size_t>(destAt - d);
    const unsigned char *raw = reinterpret_cast<const unsigned char *>(d + o.destAt);
    for (std::size_t i = 0; i < (cap - o.destAt) * sizeof(D); ++i) {
        Check(raw[i] == 0xA5, "nothing written at or after destAt");
    }
    o.out.assign(d, d + o.destAt);
    std::free(s);
    std::free(d);
    return o;
}

/* The checks common to every conversion routine. `big` is a target size
 * that always suffices. `prefixTail` says how the re-conversion of the input
 * up to srcAt may end short of it: (elements given back, output elements
 * dropped), for the two cases where a routine stops after a character it
 * has already judged by the one that follows. */
template <typename S, typename D, typename F, typename Tail>
Outcome<D> CheckRoutine(const S *src, std::size_t n, std::size_t cap, std::size_t big, F call,
                        Tail prefixTail)
{
    const Outcome<D> full = Run<S, D>(src, n, big, call);
    Check(full.result != B::TargetExhausted, "a large target suffices");
    const Outcome<D> part = Run<S, D>(src, n, cap, call);

    /* Cut and resumed equals at once. */
    if (part.result == B::TargetExhausted) {
        Check(part.destAt <= full.destAt && part.srcAt <= full.srcAt, "cut conversion is shorter");
        const Outcome<D> rest = Run<S, D>(src + part.srcAt, n - part.srcAt, big, call);
        std::vector<D> joined = part.out;
        joined.insert(joined.end(), rest.out.begin(), rest.out.end());
        Check(rest.result == full.result && part.srcAt + rest.srcAt == full.srcAt &&
                  joined == full.out,
              "resumed conversion equals the conversion at once");
        Check(part.count + rest.count == full.count, "replacements counted once");
    } else {
        Check(part.result == full.result && part.srcAt == full.srcAt && part.out == full.out &&
                  part.count == full.count,
              "a conversion that fits does not depend on the target size");
    }

    /* The input up to srcAt converts again to the same output. */
    const Outcome<D> again = Run<S, D>(src, part.srcAt, big, call);
    const bool same = again.result == B::Success && again.srcAt == part.srcAt &&
                      again.out == part.out;
    std::size_t givenBack = 0;
    std::size_t dropped = 0;
    int tailResult = B::Success;
    const bool tail = !same &&
                      prefixTail(src, n, part.srcAt, part.result, givenBack, dropped, tailResult);
    Check(same || (tail && again.result == tailResult && again.srcAt + givenBack == part.srcAt &&
                   again.out.size() + dropped == part.out.size() &&
                   std::equal(again.out.begin(), again.out.end(), part.out.begin())),
          "the input up to srcAt converts to the output up to destAt");
    return part;
}

bool IsHigh(std::uint16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

/* No re-conversion tail. */
bool NoTail(const void *, std::size_t, std::size_t, int, std::size_t &, std::size_t &, int &)
{
    return false;
}

/* From UTF-16: a high surrogate written alone because the unit after it is
 * no low one is, as the last unit of the shorter input, a cut pair. */
bool Utf16Tail(const std::uint16_t *src, std::size_t, std::size_t at, int, std::size_t &givenBack,
               std::size_t &dropped, int &result)
{
    if (at > 0 && IsHigh(src[at - 1])) {
        givenBack = 1;
        dropped = 3;
        result = B::SourceExhausted;
        return true;
    }
    return false;
}

/* To 8-bit text: a two-byte character refused for its second byte leaves
 * srcAt on that byte, so the shorter input ends with the lead alone. */
bool AsciiTail(const unsigned char *src, std::size_t n, std::size_t at, int partResult,
               std::size_t &givenBack, std::size_t &dropped, int &result)
{
    if (partResult == B::SourceCorrupted && at > 0 && at < n && src[at - 1] >= 0xC1 &&
        src[at - 1] <= 0xC3 && (src[at] & 0xC0) != 0x80) {
        givenBack = 1;
        dropped = 0;
        result = B::SourceCorrupted;
        return true;
    }
    return false;
}

/* The routines in the form that Run calls. */
auto FromUTF16 = [](const B::UTF16 *b, const B::UTF16 *e, const B::UTF16 *&at, B::UTF8 *db,
                    B::UTF8 *de, B::UTF8 *&dat, std::uint32_t &) {
    return static_cast<int>(B::ConvertFromUTF16(b, e, at, db, de, dat));
};
auto ToUTF16 = [](const B::UTF8 *b, const B::UTF8 *e, const B::UTF8 *&at, B::UTF16 *db,
                  B::UTF16 *de, B::UTF16 *&dat, std::uint32_t &) {
    return static_cast<int>(B::ConvertToUTF16(b, e, at, db, de, dat));
};
auto FromUCS4 = [](const B::UCS4 *b, const B::UCS4 *e, const B::UCS4 *&at, B::UTF8 *db, B::UTF8 *de,
                   B::UTF8 *&dat, std::uint32_t &) {
    return static_cast<int>(B::ConvertFromUCS4(b, e, at, db, de, dat));
};
auto ToUCS4 = [](const B::UTF8 *b, const B::UTF8 *e, const B::UTF8 *&at, B::UCS4 *db, B::UCS4 *de,
                 B::UCS4 *&dat, std::uint32_t &) {
    return static_cast<int>(B::ConvertToUCS4(b, e, at, db, de, dat));
};
auto FromASCII = [](const B::ASCII *b, const B::ASCII *e, const B::ASCII *&at, B::UTF8 *db,
                    B::UTF8 *de, B::UTF8 *&dat, std::uint32_t &) {
    return static_cast<int>(B::ConvertFromASCII(b, e, at, db, de, dat));
};

template <typename D, typename M>
void CheckModel(const Outcome<D> &got, const utf8model::Outcome<M> &model, const char *what)
{
    Check(got.result == model.result && got.srcAt == model.srcAt && got.count == model.replaced &&
              got.out.size() == model.out.size() &&
              std::equal(got.out.begin(), got.out.end(), model.out.begin(),
                         [](D a, M b) { return static_cast<std::make_unsigned_t<D>>(a) == b; }),
          what);
}

template <typename T>
std::vector<T> Elements(const std::uint8_t *data, std::size_t size)
{
    std::vector<T> v(size / sizeof(T));
    if (!v.empty()) {
        std::memcpy(v.data(), data, v.size() * sizeof(T));
    }
    return v;
}

/* Every check of one input at the level in force. */
void CheckInput(unsigned routine, std::size_t sizeWord, unsigned param, const std::uint8_t *data,
                std::size_t size)
{
    const unsigned char *bytes = data;
    switch (routine) {
        case 0: {
            /* UTF-16 units to UTF-8, native and as byte pairs of both orders. */
            const std::vector<std::uint16_t> units = Elements<std::uint16_t>(data, size);
            const std::size_t n = units.size();
            const std::size_t big = 3 * n + 4;
            const std::size_t cap = sizeWord % (big + 1);
            const Outcome<B::UTF8> part = CheckRoutine<B::UTF16, B::UTF8>(units.data(), n, cap, big,
                                                                          FromUTF16, Utf16Tail);
            CheckModel(part, utf8model::FromUTF16(units.data(), n, cap),
                       "UTF-16 to UTF-8 as the model");
            for (int swapped = 0; swapped < 2; ++swapped) {
                const std::vector<unsigned char> pairBytes = utf8model::PairsOfUnits(units,
                                                                                     swapped);
                std::vector<tsp81_UCS2Char> pairs(n);
                if (n > 0) {
                    std::memcpy(pairs.data(), pairBytes.data(), 2 * n);
                }
                auto kernel = [swapped](const tsp81_UCS2Char *b, const tsp81_UCS2Char *e,
                                        const tsp81_UCS2Char *&at, B::UTF8 *db, B::UTF8 *de,
                                        B::UTF8 *&dat, std::uint32_t &) {
                    return static_cast<int>(
                        B::KernelConvertFromUTF16(b, e, at, swapped, db, de, dat));
                };
                const Outcome<B::UTF8> k = Run<tsp81_UCS2Char, B::UTF8>(pairs.data(), n, cap,
                                                                        kernel);
                Check(k.result == part.result && k.srcAt == part.srcAt && k.out == part.out,
                      "byte pairs convert as native units");
            }
            /* And back. */
            const Outcome<B::UTF8> full = Run<B::UTF16, B::UTF8>(units.data(), n, big, FromUTF16);
            if (full.result == B::Success) {
                const Outcome<B::UTF16> back = Run<B::UTF8, B::UTF16>(
                    full.out.data(), full.out.size(), n + 1, ToUTF16);
                Check(back.result == B::Success && back.out == units,
                      "UTF-16 through UTF-8 comes back");
            }
            break;
        }
        case 1:
        case 2: {
            /* UTF-8 to UTF-16 units, native and as byte pairs. */
            const std::size_t n = size;
            const std::size_t big = n + 1;
            const std::size_t cap = sizeWord % (big + 1);
            const Outcome<B::UTF16> part = CheckRoutine<B::UTF8, B::UTF16>(bytes, n, cap, big,
                                                                           ToUTF16, NoTail);
            CheckModel(part, utf8model::ToUTF16(bytes, n, cap), "UTF-8 to UTF-16 as the model");
            const int swapped = routine == 2;
            auto kernel = [swapped](const B::UTF8 *b, const B::UTF8 *e, const B::UTF8 *&at,
                                    tsp81_UCS2Char *db, tsp81_UCS2Char *de, tsp81_UCS2Char *&dat,
                                    std::uint32_t &) {
                return static_cast<int>(B::KernelConvertToUTF16(b, e, at, db, de, dat, swapped));
            };
            const Outcome<tsp81_UCS2Char> k = Run<B::UTF8, tsp81_UCS2Char>(bytes, n, cap, kernel);
            const std::vector<unsigned char> expected = utf8model::PairsOfUnits(part.out, swapped);
            Check(k.result == part.result && k.srcAt == part.srcAt && k.destAt == part.destAt &&
                      (k.destAt == 0 ||
                       std::memcmp(k.out.data(), expected.data(), 2 * k.destAt) == 0),
                  "byte pairs written as native units");
            if (part.result == B::Success && StrictUTF8(bytes, n, 0x10FFFF)) {
                const Outcome<B::UTF8> back = Run<B::UTF16, B::UTF8>(
                    part.out.data(), part.out.size(), 3 * n + 4, FromUTF16);
                Check(back.result == B::Success && back.out.size() == n &&
                          (n == 0 || std::memcmp(back.out.data(), bytes, n) == 0),
                      "shortest-form UTF-8 through UTF-16 comes back");
            }
            break;
        }
        case 3: {
            /* UCS-4 values to UTF-8 and back. */
            const std::vector<std::uint32_t> values = Elements<std::uint32_t>(data, size);
            const std::size_t n = values.size();
            const std::size_t big = 6 * n + 6;
            const std::size_t cap = sizeWord % (big + 1);
            CheckModel(CheckRoutine<B::UCS4, B::UTF8>(values.data(), n, cap, big, FromUCS4, NoTail),
                       utf8model::FromUCS4(values.data(), n, cap), "UCS-4 to UTF-8 as the model");
            const Outcome<B::UTF8> full = Run<B::UCS4, B::UTF8>(values.data(), n, big, FromUCS4);
            Check(full.result == B::Success, "every UCS-4 value is written");
            const Outcome<B::UCS4> back = Run<B::UTF8, B::UCS4>(full.out.data(), full.out.size(),
                                                                n + 1, ToUCS4);
            Check(back.result == B::Success && back.out.size() == n, "one value per value");
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint32_t expected = values[i] <= 0x7FFFFFFFu ? values[i] : 0xFFFDu;
                Check(back.out[i] == expected, "UCS-4 through UTF-8 comes back");
            }
            break;
        }
        case 4: {
            /* UTF-8 to UCS-4. */
            const std::size_t big = size + 1;
            const std::size_t cap = sizeWord % (big + 1);
            CheckModel(CheckRoutine<B::UTF8, B::UCS4>(bytes, size, cap, big, ToUCS4, NoTail),
                       utf8model::ToUCS4(bytes, size, cap), "UTF-8 to UCS-4 as the model");
            break;
        }
        case 5: {
            /* 8-bit text to UTF-8 and back. */
            const B::ASCII *text = reinterpret_cast<const B::ASCII *>(bytes);
            const std::size_t big = 2 * size + 2;
            const std::size_t cap = sizeWord % (big + 1);
            CheckModel(CheckRoutine<B::ASCII, B::UTF8>(text, size, cap, big, FromASCII, NoTail),
                       utf8model::FromASCII(bytes, size, cap), "8-bit text to UTF-8 as the model");
            const Outcome<B::UTF8> full = Run<B::ASCII, B::UTF8>(text, size, big, FromASCII);
            Check(full.result == B::Success, "8-bit text is written");
            auto toAscii = [](const B::UTF8 *b, const B::UTF8 *e, const B::UTF8 *&at, B::ASCII *db,
                              B::ASCII *de, B::ASCII *&dat, std::uint32_t &count) {
                return static_cast<int>(B::ConvertToASCII(b, e, at, db, de, dat, '\0', count));
            };
            const Outcome<B::ASCII> back = Run<B::UTF8, B::ASCII>(full.out.data(), full.out.size(),
                                                                  size + 1, toAscii);
            Check(back.result == B::Success && back.count == 0 && back.out.size() == size &&
                      (size == 0 || std::memcmp(back.out.data(), text, size) == 0),
                  "8-bit text through UTF-8 comes back");
            break;
        }
        case 6:
        case 7: {
            /* UTF-8 to 8-bit text, with a replacement (routine 6) or the zero one. */
            const B::ASCII replacement = routine == 6 ? static_cast<B::ASCII>(param | 1) : '\0';
            auto toAscii = [replacement](const B::UTF8 *b, const B::UTF8 *e, const B::UTF8 *&at,
                                         B::ASCII *db, B::ASCII *de, B::ASCII *&dat,
                                         std::uint32_t &count) {
                return static_cast<int>(
                    B::ConvertToASCII(b, e, at, db, de, dat, replacement, count));
            };
            const std::size_t big = size + 1;
            const std::size_t cap = sizeWord % (big + 1);
            const Outcome<B::ASCII> part = CheckRoutine<B::UTF8, B::ASCII>(bytes, size, cap, big,
                                                                           toAscii, AsciiTail);
            CheckModel(part,
                       utf8model::ToASCII(bytes, size, cap, static_cast<std::uint8_t>(replacement)),
                       "UTF-8 to 8-bit text as the model");
            Check(part.count <= part.out.size(), "replacements counted within the output");
            if (replacement == '\0') {
                Check(part.count == 0, "no replacement with the zero character");
            }
            if (part.result == B::Success && StrictUTF8(bytes, size, 0xFF)) {
                const Outcome<B::UTF8> back = Run<B::ASCII, B::UTF8>(
                    part.out.data(), part.out.size(), 2 * size + 2, FromASCII);
                Check(back.result == B::Success && back.out.size() == size &&
                          (size == 0 || std::memcmp(back.out.data(), bytes, size) == 0),
                      "shortest-form UTF-8 up to U+00FF through 8-bit text comes back");
            }
            break;
        }
        default: {
            /* Bytelen with a fuzzed limit. */
            unsigned char *s = static_cast<unsigned char *>(std::malloc(size));
            if (size > 0) {
                std::memcpy(s, bytes, size);
            }
            const B::UTF8 *const beg = s;
            const B::UTF8 *const end = s + size;
            const B::UTF8 *at = nullptr;
            const std::uint32_t limit = routine == 8 ? param : 0xFFFFFFFFu;
            std::uint32_t chars = 0xDEADBEEFu;
            std::uint32_t count = 0xDEADBEEFu;
            const int r = B::Bytelen(beg, end, at, limit, chars, count);
            Check(r >= 0 && r <= 2, "Bytelen result");
            const utf8model::Count model = utf8model::Bytelen(s, size, limit);
            Check(r == model.result && at == beg + model.srcAt && chars == model.chars,
                  "Bytelen as the model");
            Check(at != nullptr && at >= beg && at <= end, "Bytelen srcAt within the source");
            Check(count == static_cast<std::uint32_t>(at - beg),
                  "byteCount is the distance to srcAt");
            Check(chars <= limit && chars <= count, "charCount within the limit and the bytes");
            if (r == B::Success && at < end) {
                Check(*at == 0 || chars == limit, "the count ends at a zero byte or the limit");
            }
            if (r == B::SourceCorrupted) {
                Check(at < end && B::ElementSize[*at] == 0,
                      "a byte that cannot lead stops the count");
            }
            if (r == B::SourceExhausted) {
                Check(at < end && at + B::ElementSize[*at] > end, "a cut sequence stops the count");
            }
            const Outcome<B::UCS4> values = Run<B::UTF8, B::UCS4>(s, count, count + 1, ToUCS4);
            Check(values.result == B::Success && values.out.size() == chars,
                  "the counted bytes are whole characters");
            std::free(s);
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 4) {
        return 0;
    }
    const unsigned routine = data[0] % 10;
    const std::size_t sizeWord = static_cast<std::size_t>(data[1] | (data[2] << 8));
    const unsigned param = data[3];
    AtEveryLevel([&] { CheckInput(routine, sizeWord, param, data + 4, size - 4); });
    return 0;
}
