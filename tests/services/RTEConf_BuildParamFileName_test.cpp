// Parameter file names: configuration directory, name and version suffix;
// names that do not fit the 260-character area are refused, and nothing is
// written past it.
#include "RTEConf_BuildParamFileName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "RTE_ServicesPlatform.h"

namespace {

// Sets CLIENTRTE_CONFIG_DIR for one test and restores the absence after it.
class ConfigDir {
public:
    // The last argument 1 makes setenv replace a value that is already set. The object has to live
    // as long as the names are being built.
    explicit ConfigDir(const std::string &dir) { setenv("CLIENTRTE_CONFIG_DIR", dir.c_str(), 1); }
    ~ConfigDir() { unsetenv("CLIENTRTE_CONFIG_DIR"); }
};

struct Built {
    bool ok;
    std::string path, errText;
    bool canaryIntact;
};

Built Build(const std::string &name, int version)
{
    // The 16 extra bytes behind the real area hold the '#' pattern; a write past the 260
    // characters would change them.
    char area[RTE_CONFIG_PATH_SIZE + 16];
    char errText[RTE_ERRTEXT_SIZE + 8];
    std::memset(area, '#', sizeof area);
    // With zeroed text, errText reads as an empty string if the call writes no message.
    std::memset(errText, 0, sizeof errText);
    const bool ok = RTEConf_BuildParamFileNameWithPath(name.c_str(), version, area, errText);
    bool canary = true;
    for (std::size_t i = RTE_CONFIG_PATH_SIZE; i < sizeof area; ++i) {
        canary = canary && area[i] == '#';
    }
    // strnlen stops at the end of the area, so even a name without a closing null is not read
    // beyond it.
    return {ok, std::string(area, strnlen(area, RTE_CONFIG_PATH_SIZE)), errText, canary};
}

struct NameCase {
    const char *name;
    int version;
    const char *suffix;
};

// Version 0 adds no suffix. Others add a dot and at least two digits, so 3 gives ".03", while 123
// and the largest int keep all their digits.
const NameCase kVersions[] = {
    {"NoVersion", 0, ""},
    {"One", 1, ".01"},
    {"Three", 3, ".03"},
    {"Nine", 9, ".09"},
    {"Ten", 10, ".10"},
    {"Big", 123, ".123"},
    {"Huge", 2147483647, ".2147483647"},
};

TEST(RTEConfBuildParamFileName, VersionSuffixes)
{
    ConfigDir dir("/srv/config");
    for (const NameCase &c : kVersions) {
        SCOPED_TRACE(c.name);
        const Built b = Build("MYDB", c.version);
        EXPECT_TRUE(b.ok) << b.errText;
        EXPECT_EQ(b.path, std::string("/srv/config/MYDB") + c.suffix);
        EXPECT_TRUE(b.canaryIntact);
    }
}

TEST(RTEConfBuildParamFileName, DefaultDirectoryWithoutVariable)
{
    // The variable may be set in the environment that started the tests, so it is removed first.
    unsetenv("CLIENTRTE_CONFIG_DIR");
    const Built b = Build("DB1", 0);
    EXPECT_TRUE(b.ok);
    EXPECT_EQ(b.path, "/etc/opt/clientrte/DB1");
}

TEST(RTEConfBuildParamFileName, LongestThatFitsAndOneMore)
{
    const std::string directory = "/" + std::string(200, 'c');  // 202 characters with the "/"
    ConfigDir dir(directory);
    // 259 characters leave room for the null; 260 do not.
    const std::size_t room = RTE_CONFIG_PATH_SIZE - 1 - (directory.size() + 1);
    // The room is 260 - 1 - 202 = 57 characters. The suffix ".03" takes 3 of them, so a name of 54
    // fits and one of 55 does not; ".123" takes 4, which moves the limit to 53.
    struct {
        std::string name;
        int version;
        bool fits;
    } cases[] = {
        {std::string(room, 'n'), 0, true},       {std::string(room + 1, 'n'), 0, false},
        {std::string(room - 3, 'n'), 3, true},   {std::string(room - 2, 'n'), 3, false},
        {std::string(room - 4, 'n'), 123, true}, {std::string(room - 3, 'n'), 123, false},
        {std::string(1000, 'n'), 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.size());
        SCOPED_TRACE(c.version);
        const Built b = Build(c.name, c.version);
        EXPECT_EQ(b.ok, c.fits);
        EXPECT_TRUE(b.canaryIntact);
        if (c.fits) {
            EXPECT_EQ(b.path.size(), RTE_CONFIG_PATH_SIZE - 1u);
        } else {
            EXPECT_EQ(b.errText, "parameter file name too long");
            // A refused name is not copied in part: the area keeps the directory and its slash,
            // still closed by a null.
            EXPECT_EQ(b.path, directory + "/");
        }
    }
}

TEST(RTEConfBuildParamFileName, DirectoryTooLongFails)
{
    // At 301 characters the directory alone exceeds the area, so the call fails with a message
    // different from the one for a long name.
    ConfigDir dir("/" + std::string(300, 'c'));
    const Built b = Build("DB", 0);
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.errText, "configuration directory name too long");
    EXPECT_TRUE(b.canaryIntact);
}

}  // namespace
