// Fixed-length fields and paths against a model: sqlconcat joins two 64-byte
// fields exactly as the model does and writes nothing after its result;
// RTEConf_BuildParamFileNameWithPath gives the model's name when it fits in
// 259 characters and refuses otherwise, never touching bytes past its area;
// a message text never grows beyond its pattern and arguments.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "KORVAErr_MessageList.hpp"
#include "RTEConf_BuildParamFileName.h"
#include "RTE_ServicesPlatform.h"
#include "ven37.h"

namespace {

// The 64-byte field made of the first bytes of text, blank-padded.
std::string Field(const std::string &text)
{
    std::string field = text.substr(0, 64);
    field.resize(64, ' ');
    return field;
}

// The field as eo46PtoC reads it: trailing blanks dropped, cut at a null.
std::string FieldText(const std::string &field)
{
    std::size_t end = field.find_last_not_of(' ');
    std::string text = end == std::string::npos ? "" : field.substr(0, end + 1);
    return text.substr(0, text.find('\0'));
}

void Concat(const std::string &data)
{
    const std::size_t half = data.size() / 2;
    const std::string directory = Field(data.substr(0, half)), name = Field(data.substr(half));
    char result[64 + 8];
    std::memset(result, 0x5a, sizeof result);
    char status = 'x';
    sqlconcat(directory.data(), name.data(), result, &status);
    const std::string joined = FieldText(directory) + "/" + FieldText(name);
    // The result field is the joined text up to its first null, cut and padded.
    Check(std::string(result, 64) == Field(joined.substr(0, joined.find('\0'))));
    for (std::size_t i = 64; i < sizeof result; ++i) {
        Check(result[i] == 0x5a);
    }
    Check(status == 0);
}

void ParamFileName(const std::string &data)
{
    if (data.empty()) {
        return;
    }
    const int version = static_cast<signed char>(data[0]) * 37;
    const std::string name = std::string(data.c_str() + 1);  // up to the first null
    char path[RTE_CONFIG_PATH_SIZE + 8];
    char errText[RTE_ERRTEXT_SIZE + 8];
    std::memset(path, 0x5a, sizeof path);
    std::memset(errText, 0x5a, sizeof errText);
    const bool ok = RTEConf_BuildParamFileNameWithPath(name.c_str(), version, path, errText);
    std::string expected = "/fuzz/config/" + name;
    if (version != 0) {
        expected += std::string(".") + (version < 10 ? "0" : "") + std::to_string(version);
    }
    Check(ok == (expected.size() < RTE_CONFIG_PATH_SIZE));
    Check(std::string(path) == (ok ? expected : std::string("/fuzz/config/")));
    for (std::size_t i = RTE_CONFIG_PATH_SIZE; i < sizeof path; ++i) {
        Check(path[i] == 0x5a);
    }
    for (std::size_t i = RTE_ERRTEXT_SIZE; i < sizeof errText; ++i) {
        Check(errText[i] == 0x5a);
    }
}

void MessageText(const std::string &data)
{
    // Pattern up to the first null, then arguments separated by nulls.
    std::string parts[11];
    unsigned int count = 0;
    std::size_t at = 0;
    while (count < 11 && at <= data.size()) {
        const std::size_t end = std::min(data.find('\0', at), data.size());
        parts[count++] = data.substr(at, end - at);
        at = end + 1;
    }
    std::size_t room = parts[0].size();
    for (unsigned int i = 1; i < count; ++i) {
        room += parts[i].size();
    }
    KORVAErr_MessageList list(
        "F", "f", 1, KORVAErr_MessageList::Info, 1, parts[0].c_str(), count - 1, parts[1].c_str(),
        parts[2].c_str(), parts[3].c_str(), parts[4].c_str(), parts[5].c_str(), parts[6].c_str(),
        parts[7].c_str(), parts[8].c_str(), parts[9].c_str(), parts[10].c_str());
    Check(std::strlen(list.Text(0)) <= room);
    if (parts[0].find('%') == std::string::npos) {
        Check(parts[0] == list.Text(0));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool configured = setenv("CLIENTRTE_CONFIG_DIR", "/fuzz/config", 1) == 0;
    Check(configured);
    if (size == 0) {
        return 0;
    }
    const std::string rest(reinterpret_cast<const char *>(data) + 1, size - 1);
    switch (data[0] % 3) {
        case 0: Concat(rest); break;
        case 1: ParamFileName(rest); break;
        default: MessageText(rest); break;
    }
    return 0;
}
