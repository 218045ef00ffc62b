// Fixed-length fields: eo46CtoP and eo46PtoC with fuzzed texts, fields and
// lengths (zero and negative included), and sp77sprintf with fuzzed sizes,
// each against a model. Every area is a heap block of exactly the size that
// the function may use, so that a write or read past it is caught.
// - eo46CtoP writes exactly `length` characters: the text, cut at `length`,
//   then blanks; nothing for a length of 0 or below;
// - eo46PtoC writes the field without its trailing blanks and a null, into
//   `length` + 1 characters;
// - a text through a field comes back cut to the length, without trailing
//   blanks;
// - sp77sprintf stores at most size - 1 characters and a null, and returns
//   the count stored.
//
// Input: byte 0 the length (signed), byte 1 the sprintf size (signed), then
// the text up to the first zero byte, then the field bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "RTE_ServicesPlatform.h"

namespace {

const char kFill = '\x5A';

/* A heap block of exactly n characters holding the first n of `content`,
 * the rest filled. */
char *Block(std::size_t n, const std::string &content = std::string())
{
    char *p = static_cast<char *>(std::malloc(n));
    std::memset(p, kFill, n);
    std::memcpy(p, content.data(), content.size() < n ? content.size() : n);
    return p;
}

std::string WithoutTrailingBlanks(std::string s)
{
    while (!s.empty() && s.back() == ' ') {
        s.pop_back();
    }
    return s;
}

void CheckCtoP(const char *text, const std::string &model, int length)
{
    const std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
    char *field = Block(size);
    eo46CtoP(field, text, length);
    std::string expected = model.substr(0, size);
    expected.resize(size, ' ');
    Check(std::string(field, size) == expected, "eo46CtoP writes the text and blanks");
    std::free(field);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    const int length = static_cast<std::int8_t>(data[0]);
    const int printSize = static_cast<std::int8_t>(data[1]);
    const char *rest = reinterpret_cast<const char *>(data + 2);
    const std::size_t restSize = size - 2;
    const char *zero = static_cast<const char *>(std::memchr(rest, 0, restSize));
    const std::string textModel(rest,
                                zero != nullptr ? static_cast<std::size_t>(zero - rest) : restSize);
    const std::string fieldBytes = zero != nullptr ? std::string(zero + 1, rest + restSize)
                                                   : std::string();
    const std::size_t fieldSize = length > 0 ? static_cast<std::size_t>(length) : 0;

    /* The text in a block of exactly its length and its null. */
    char *text = Block(textModel.size() + 1, textModel);
    text[textModel.size()] = '\0';

    CheckCtoP(text, textModel, length);
    CheckCtoP(nullptr, std::string(), length);

    /* eo46PtoC on the fuzzed field bytes, padded with blanks to the length. */
    {
        std::string content = fieldBytes.substr(0, fieldSize);
        content.resize(fieldSize, ' ');
        char *field = Block(fieldSize, content);
        char *out = Block(fieldSize + 1);
        eo46PtoC(out, field, length);
        const std::string expected = WithoutTrailingBlanks(content);
        Check(std::memcmp(out, expected.data(), expected.size()) == 0 &&
                  out[expected.size()] == '\0',
              "eo46PtoC writes the field without trailing blanks");
        for (std::size_t i = expected.size() + 1; i < fieldSize + 1; ++i) {
            Check(out[i] == kFill, "eo46PtoC writes nothing after the null");
        }
        Check(std::string(field, fieldSize) == content, "eo46PtoC leaves the field unchanged");
        std::free(field);
        std::free(out);
    }

    /* The text through a field and back. */
    {
        char *field = Block(fieldSize);
        char *out = Block(fieldSize + 1);
        eo46CtoP(field, text, length);
        eo46PtoC(out, field, length);
        Check(std::string(out) == WithoutTrailingBlanks(textModel.substr(0, fieldSize)),
              "a text through a field comes back cut and without trailing blanks");
        std::free(field);
        std::free(out);
    }

    /* sp77sprintf of the text into an area of the fuzzed size. */
    {
        const std::size_t area = printSize > 0 ? static_cast<std::size_t>(printSize) : 0;
        char *buffer = Block(area);
        const int stored = sp77sprintf(buffer, printSize, "<%s|%d>", text, length);
        char wanted[512];
        const int full = std::snprintf(wanted, sizeof wanted, "<%s|%d>", text, length);
        if (area == 0) {
            Check(stored == 0, "sp77sprintf into no room stores nothing");
        } else {
            const int room = static_cast<int>(area) - 1;
            const int expected = full < room ? full : room;
            Check(stored == expected, "sp77sprintf returns the count stored");
            Check(std::memcmp(buffer, wanted, static_cast<std::size_t>(expected)) == 0 &&
                      buffer[expected] == '\0',
                  "sp77sprintf stores the text cut to the area");
        }
        std::free(buffer);
    }
    std::free(text);
    return 0;
}
