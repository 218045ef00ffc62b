// Reader of test vector files: blocks of "Name = value" lines separated by
// blank lines, "#" comments, optional "[section]" headers, LF or CR LF ends.
#ifndef CLIENTRTE_TESTS_SUPPORT_VECTORFILE_H
#define CLIENTRTE_TESTS_SUPPORT_VECTORFILE_H

#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/Hex.h"

namespace testsupport {

class VectorCase {
public:
    VectorCase(std::string file, int line, std::string section)
        : m_File(std::move(file)), m_Line(line), m_Section(std::move(section))
    {}

    // "file:line" of the case's first field, for SCOPED_TRACE.
    std::string Where() const;
    const std::string &Section() const { return m_Section; }

    bool Has(const std::string &name) const { return m_Fields.count(name) != 0; }
    // The field's text; a missing field fails the test and yields "".
    std::string Text(const std::string &name) const;
    Bytes Hex(const std::string &name) const { return FromHex(Text(name)); }
    long Int(const std::string &name) const;

    // Fields the test never asked for; a test checks this is empty at its end.
    std::vector<std::string> Unread() const;

    void Set(const std::string &name, const std::string &value) { m_Fields[name] = value; }
    bool Empty() const { return m_Fields.empty(); }

private:
    std::string m_File;
    int m_Line;
    std::string m_Section;
    std::map<std::string, std::string> m_Fields;
    mutable std::set<std::string> m_Read;
};

// Full path of a file of the external test data folder, or "" when the folder
// is absent (a clone without it); callers then GTEST_SKIP.
std::string ExternalTestData(const std::string &name);

// All cases of a vector file; fails the test when the file cannot be read.
std::vector<VectorCase> ReadVectorFile(const std::string &path);

}  // namespace testsupport

// Skips the current test when the external file is absent, or fails it when
// the build requires the test data (CLIENTRTE_TESTDATA_REQUIRED); sets `var`
// to the file's path.
#if CLIENTRTE_TESTDATA_REQUIRED
#define CLIENTRTE_TESTDATA_ABSENT GTEST_FAIL
#else
#define CLIENTRTE_TESTDATA_ABSENT GTEST_SKIP
#endif
#define CLIENTRTE_REQUIRE_TESTDATA(var, name)                                              \
    const std::string var = ::testsupport::ExternalTestData(name);                         \
    if (var.empty()) {                                                                     \
        CLIENTRTE_TESTDATA_ABSENT()                                                        \
            << "external test data not present: " << CLIENTRTE_TESTDATA_DIR "/" << (name); \
    }

#endif
