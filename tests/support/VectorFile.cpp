/*
 * Reads test vector files into cases and gives tests access to their fields. The reader works line
 * by line, starting a case at the first field after a break and adding fields to it until a blank
 * line or section header. Each case records which fields were looked up, so that a test can find
 * those it ignored. Problems are reported as test failures and reading or lookup then carries on.
 */
#include "support/VectorFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace testsupport {

std::string VectorCase::Where() const { return m_File + ":" + std::to_string(m_Line); }

std::string VectorCase::Text(const std::string &name) const
{
    const auto it = m_Fields.find(name);
    if (it == m_Fields.end()) {
        ADD_FAILURE() << Where() << ": no field " << name;
        return "";
    }
    // The set is mutable so that lookups on a const case can be recorded; Unread subtracts it from
    // the fields.
    m_Read.insert(name);
    return it->second;
}

long VectorCase::Int(const std::string &name) const
{
    // A missing field yields 0 after its failure is reported, as strtol finds no digits in the
    // empty text.
    return std::strtol(Text(name).c_str(), nullptr, 10);
}

std::vector<std::string> VectorCase::Unread() const
{
    std::vector<std::string> out;
    for (const auto &f : m_Fields) {
        if (m_Read.count(f.first) == 0) {
            out.push_back(f.first);
        }
    }
    return out;
}

std::string ExternalTestData(const std::string &name)
{
    const std::string path = std::string(CLIENTRTE_TESTDATA_DIR) + "/" + name;
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? path : std::string();
}

std::vector<VectorCase> ReadVectorFile(const std::string &path)
{
    std::vector<VectorCase> cases;
    std::ifstream in(path);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return cases;
    }
    // Without a slash, npos + 1 wraps to 0 and the whole path is kept.
    const std::string file = path.substr(path.find_last_of('/') + 1);
    std::string section;
    std::string line;
    int lineNo = 0;
    bool open = false;
    while (std::getline(in, line)) {
        ++lineNo;
        // getline removes only the LF, so a blank CR LF line would otherwise not count as empty.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            open = false;
            continue;
        }
        // A comment leaves the case open, so it may stand between two fields.
        if (line[0] == '#') {
            continue;
        }
        if (line[0] == '[') {
            section = line;
            open = false;
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            ADD_FAILURE() << file << ":" << lineNo << ": not a field: " << line;
            continue;
        }
        auto trim = [](std::string s) {
            const auto b = s.find_first_not_of(" \t");
            const auto e = s.find_last_not_of(" \t");
            return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
        };
        if (!open) {
            cases.emplace_back(file, lineNo, section);
            open = true;
        }
        // The split is at the first '=', so a value may contain more of them. A repeated name
        // keeps its last value.
        cases.back().Set(trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
    }
    return cases;
}

}  // namespace testsupport
