// The default database name on fuzzed values of CLIENTRTE_DEFAULT_DB:
// - sqlarg3 accepts a name of 1 to 18 characters, writes it blank-padded
//   into the 18-character field at byte 84 of the argument record and
//   touches nothing else; it refuses an unset, empty or longer value with a
//   reason in the 40-character error field and touches nothing else;
// - GetDefaultDBName passes that on: the name without trailing blanks in
//   its 19-character area, or the reason in its 41-character one, the other
//   area untouched.
// Every area is a heap block of exactly its size, filled with a pattern.
//
// Input: byte 0 even leaves the variable unset; the rest (up to a zero
// byte) is its value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "RTE_ServicesPlatform.h"
#include "veo12_1.h"

namespace {

const char kPattern = '\x5a';

/* setenv keeps every value it replaces, so the variable is set through one
 * buffer that stays in the environment and is rewritten in place. */
char g_entry[64 + 300];

void SetValue(const std::string &value)
{
    static const char name[] = "CLIENTRTE_DEFAULT_DB=";
    Check(sizeof name + value.size() <= sizeof g_entry, "value fits its buffer");
    std::memcpy(g_entry, name, sizeof name - 1);
    std::memcpy(g_entry + sizeof name - 1, value.c_str(), value.size() + 1);
    Check(putenv(g_entry) == 0, "variable set");
}

struct Block {
    explicit Block(std::size_t n) : size(n), p(static_cast<char *>(std::malloc(n)))
    {
        std::memset(p, kPattern, n);
    }
    ~Block() { std::free(p); }
    Block(const Block &) = delete;
    Block &operator=(const Block &) = delete;
    bool Untouched(std::size_t from, std::size_t to) const
    {
        for (std::size_t i = from; i < to; ++i) {
            if (p[i] != kPattern) {
                return false;
            }
        }
        return true;
    }
    std::size_t size;
    char *p;
};

std::string WithoutTrailingBlanks(std::string s)
{
    while (!s.empty() && s.back() == ' ') {
        s.pop_back();
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    const bool set = (data[0] & 1) != 0;
    const char *text = reinterpret_cast<const char *>(data + 1);
    const std::string value(text, strnlen(text, size - 1));
    if (set) {
        if (value.size() > 256) {
            return 0;
        }
        SetValue(value);
    } else {
        unsetenv("CLIENTRTE_DEFAULT_DB");
    }
    const bool accepted = set && !value.empty() && value.size() <= SQLARG3_DBNAME_LENGTH;

    {
        Block arg(SQLARG3_ARG_RECORD_SIZE);
        Block user(SQLARG3_USER_AREA_SIZE);
        Block option(SQLARG3_OPTION_RECORD_SIZE);
        Block cmd(SQLARG3_CMD_AREA_SIZE);
        Block err(RTE_ERRTEXT_LENGTH);
        bool ok = !accepted;
        sqlarg3(arg.p, user.p, option.p, cmd.p, err.p, &ok);
        Check(ok == accepted, "sqlarg3 accepts names of 1 to 18 characters");
        Check(user.Untouched(0, user.size) && option.Untouched(0, option.size) &&
                  cmd.Untouched(0, cmd.size),
              "sqlarg3 leaves the other areas alone");
        Check(arg.Untouched(0, SQLARG3_DBNAME_OFFSET) &&
                  arg.Untouched(SQLARG3_DBNAME_OFFSET + SQLARG3_DBNAME_LENGTH, arg.size),
              "sqlarg3 writes only the name field");
        if (accepted) {
            std::string field = value;
            field.resize(SQLARG3_DBNAME_LENGTH, ' ');
            Check(std::memcmp(arg.p + SQLARG3_DBNAME_OFFSET, field.data(), field.size()) == 0,
                  "name field blank-padded");
            Check(err.Untouched(0, err.size), "no reason on success");
        } else {
            Check(arg.Untouched(0, arg.size), "no name on failure");
            const std::string reason(err.p, err.size);
            Check(reason.find(kPattern) == std::string::npos && reason[0] != ' ',
                  "reason fills the error field");
        }
    }

    Block name(SQLARG3_DBNAME_LENGTH + 1);
    Block err(RTE_ERRTEXT_SIZE);
    Check(GetDefaultDBName(name.p, err.p) == accepted, "GetDefaultDBName result");
    if (accepted) {
        const std::string expected = WithoutTrailingBlanks(value);
        Check(std::memcmp(name.p, expected.c_str(), expected.size() + 1) == 0, "name area");
        Check(name.Untouched(expected.size() + 1, name.size), "nothing after the name");
        Check(err.Untouched(0, err.size), "error area untouched on success");
    } else {
        const std::size_t length = strnlen(err.p, err.size);
        Check(length > 0 && length < err.size && err.p[length - 1] != ' ',
              "reason without trailing blanks, null-terminated");
        Check(err.Untouched(length + 1, err.size), "nothing after the reason");
        Check(name.Untouched(0, name.size), "name area untouched on failure");
    }
    return 0;
}
