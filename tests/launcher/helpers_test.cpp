// The launcher's path functions, hasMainSymbolInArgv, PrepareLibs and the
// failures of LoadAndExec that return, called directly.
#include "helpers.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The heap string `s` as an optional, freed.
std::optional<std::string> Take(char *s)
{
    if (s == nullptr) {
        return std::nullopt;
    }
    std::string text(s);
    std::free(s);
    return text;
}

std::string Cwd()
{
    char buf[4096];
    return getcwd(buf, sizeof buf) != nullptr ? buf : "";
}

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const std::optional<std::string> &value) : name_(name)
    {
        if (const char *old = std::getenv(name)) {
            old_ = old;
        }
        Set(value);
    }
    ~ScopedEnv() { Set(old_); }

private:
    void Set(const std::optional<std::string> &value)
    {
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    const char *name_;
    std::optional<std::string> old_;
};

class Scratch : public testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = std::string(LAUNCHER_SCRATCH_DIR) + "/unitXXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << std::strerror(errno);
        root_ = fs::canonical(tmpl);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void MakeFile(const fs::path &path, fs::perms mode) const
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path).put('x');
        fs::permissions(path, mode);
    }
    fs::path root_;
};

const fs::perms kExec = fs::perms::owner_all;
const fs::perms kNoExec = fs::perms::owner_read | fs::perms::owner_write;

struct NameCase {
    const char *name;
    std::optional<std::string> want;
};

TEST(HelpersGetRelPath, Table)
{
    const NameCase cases[] = {
        {"/opt/kit/qvtreg.sh", "/opt/kit"},
        {"./qvtreg", "."},
        {"../install/qvtreg", "../install"},
        {"/qvtreg", ""},
        {"qvtreg", std::nullopt},
        {"", std::nullopt},
        {"tools\\qvtreg", "tools"},
        {"a\\b\\qvtreg", "a\\b"},
        {"a\\b/qvtreg", "a\\b"},  // with a "/", a backslash is no separator
        {"dir/", "dir"},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Take(getRelPath(c.name)), c.want);
    }
    EXPECT_EQ(getRelPath(nullptr), nullptr);
}

TEST(HelpersGetProgName, Table)
{
    const NameCase cases[] = {
        {"/opt/kit/qvtreg.sh", "qvtreg"},
        {"a.b.c", "a.b"},
        {"qvtreg", "qvtreg"},
        {"dir.d/qvtreg", "qvtreg"},
        {"tools\\qvtreg.exe", "qvtreg"},
        {"a\\b/c.d", "c"},
        {".profile", ""},
        {"dir/", ""},
        {"", ""},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Take(getProgName(c.name)), c.want);
    }
    EXPECT_EQ(getProgName(nullptr), nullptr);
}

TEST(HelpersGetAbsPath, NamesWithSeparator)
{
    const std::string cwd = Cwd();
    ASSERT_FALSE(cwd.empty());
    const NameCase cases[] = {
        {"/opt/kit/qvtreg", "/opt/kit"},
        {"/qvtreg", ""},
        {"./qvtreg", cwd + "/."},
        {"../x/qvtreg", cwd + "/../x"},
        {"bin/qvtreg", cwd + "/bin"},
        {"tools\\qvtreg", cwd + "/tools"},
        {"", std::nullopt},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Take(getAbsPath(c.name)), c.want);
    }
    EXPECT_EQ(getAbsPath(nullptr), nullptr);
}

TEST_F(Scratch, GetAbsPathSearchesPath)
{
    MakeFile(root_ / "noexec" / "qvtreg", kNoExec);
    MakeFile(root_ / "good" / "qvtreg", kExec);
    MakeFile(root_ / "later" / "qvtreg", kExec);
    const std::string r = root_.string();
    struct Case {
        std::optional<std::string> path;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {r + "/noexec:" + r + "/good:" + r + "/later", r + "/good"},
        {"::/nonexistent::" + r + "/later:", r + "/later"},
        {r + "/good/", r + "/good/"},  // the entry as written
        {r + "/noexec", std::nullopt},
        {"", std::nullopt},
        {":::", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.value_or("(unset)"));
        ScopedEnv path("PATH", c.path);
        EXPECT_EQ(Take(getAbsPath("qvtreg")), c.want);
    }
}

TEST_F(Scratch, GetAbsPathWorkingDirectoryLimit)
{
    fs::path deep = root_;
    while (deep.string().size() <= 1024) {
        deep /= std::string(100, 'd');
    }
    fs::create_directories(deep);
    const int saved = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(chdir(deep.c_str()), 0);
    char *relative = getAbsPath("./qvtreg");
    char *absolute = getAbsPath("/opt/qvtreg");
    ASSERT_EQ(fchdir(saved), 0);
    close(saved);
    EXPECT_EQ(Take(relative), std::nullopt);
    EXPECT_EQ(Take(absolute), "/opt");
}

TEST(HelpersHasMainSymbolInArgv, Table)
{
    struct Case {
        std::vector<std::string> argv;  // argument 0 included
        int want;
    };
    const Case cases[] = {
        {{"qvtreg"}, 0},
        {{"-main"}, 0},  // argument 0 is never looked at
        {{"--main=App::run"}, 0},
        {{"qvtreg", "x", "-main", "App::run"}, 1},
        {{"qvtreg", "--main", "App::run"}, 1},
        {{"qvtreg", "x", "-main"}, 0},  // no value follows
        {{"qvtreg", "x", "--main"}, 0},
        {{"qvtreg", "--main=App::run"}, 1},
        {{"qvtreg", "x", "-main="}, 1},
        {{"qvtreg", "-mainframe", "x"}, 0},
        {{"qvtreg", "---main", "x"}, 0},
        {{"qvtreg", "main", "x"}, 0},
        {{"qvtreg", "-MAIN", "x"}, 0},
        {{"qvtreg", "x", "-main=a", "--main"}, 1},
    };
    for (const Case &c : cases) {
        std::string trace;
        std::vector<char *> argv;
        for (const std::string &a : c.argv) {
            trace += "[" + a + "]";
            argv.push_back(const_cast<char *>(a.c_str()));
        }
        argv.push_back(nullptr);
        SCOPED_TRACE(trace);
        EXPECT_EQ(hasMainSymbolInArgv(static_cast<int>(c.argv.size()), argv.data()), c.want);
    }
    char *none[] = {nullptr};
    EXPECT_EQ(hasMainSymbolInArgv(0, none), 0);
}

TEST_F(Scratch, PrepareLibsStopsAtUnknownName)
{
    MakeFile(root_ / "lib" / "WX.SO", kNoExec);
    MakeFile(root_ / "lib" / "GRID.SO", kNoExec);
    fs::create_directories(root_ / "tmp");
    ScopedEnv tmp("TMP", (root_ / "tmp").string());
    char *libs[] = {const_cast<char *>("libperl.so"), const_cast<char *>("libfoo.so"),
                    const_cast<char *>("Grid.so"), nullptr};
    char *tmpDir = nullptr;
    testing::internal::CaptureStderr();
    const int rc = PrepareLibs((root_ / "lib").c_str(), libs, &tmpDir);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "PrepareLibs(): unkown lib: libfoo.so\n");
    EXPECT_EQ(rc, -1);
    // libperl.so is under neither name; Grid.so comes after the unknown name.
    EXPECT_EQ(tmpDir, nullptr);
    EXPECT_TRUE(fs::is_empty(root_ / "tmp"));
}

TEST_F(Scratch, PrepareLibsReusesStagingDirectory)
{
    const fs::path lib = root_ / "lib";
    MakeFile(lib / "LIBPERL.SO", kNoExec);
    MakeFile(lib / "WX.SO", kNoExec);
    MakeFile(lib / "GRID.SO", kNoExec);
    // A dangling link under the proper name counts as missing.
    fs::create_symlink(root_ / "nowhere", lib / "Grid.so");
    const fs::path staging = root_ / "given";
    fs::create_directories(staging);
    // An entry that is already there stays as it is.
    fs::create_symlink("/elsewhere/WX.SO", staging / "Wx.so");
    ScopedEnv tmp("TMP", (root_ / "no-such-dir").string());
    char *libs[] = {const_cast<char *>("libperl.so"), const_cast<char *>("Wx.so"),
                    const_cast<char *>("Grid.so"), nullptr};
    std::string given = staging.string();
    char *tmpDir = given.data();
    EXPECT_EQ(PrepareLibs(lib.c_str(), libs, &tmpDir), 0);
    EXPECT_EQ(tmpDir, given.data());
    EXPECT_EQ(fs::read_symlink(staging / "libperl.so"), lib / "LIBPERL.SO");
    EXPECT_EQ(fs::read_symlink(staging / "Wx.so"), "/elsewhere/WX.SO");
    EXPECT_EQ(fs::read_symlink(staging / "Grid.so"), lib / "GRID.SO");
}

TEST_F(Scratch, PrepareLibsCreatesOneDirectory)
{
    const fs::path lib = root_ / "lib";
    MakeFile(lib / "WXWIN.SO", kNoExec);
    MakeFile(lib / "Wx.so", kNoExec);
    MakeFile(lib / "GRID.SO", kNoExec);
    fs::create_directories(root_ / "tmp");
    ScopedEnv tmp("TMP", (root_ / "tmp").string());
    char *libs[] = {const_cast<char *>("libwx_gtk-2.4.so"), const_cast<char *>("Wx.so"),
                    const_cast<char *>("libperl.so"), const_cast<char *>("Grid.so"), nullptr};
    char *tmpDir = nullptr;
    ASSERT_EQ(PrepareLibs(lib.c_str(), libs, &tmpDir), 0);
    ASSERT_NE(tmpDir, nullptr);
    const fs::path staging = Take(tmpDir).value();
    EXPECT_EQ(staging.parent_path(), root_ / "tmp");
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "tmp"), fs::directory_iterator()), 1);
    std::vector<std::string> names;
    for (const fs::directory_entry &e : fs::directory_iterator(staging)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Grid.so", "libwx_gtk-2.4.so"}));
    EXPECT_EQ(fs::read_symlink(staging / "libwx_gtk-2.4.so"), lib / "WXWIN.SO");
}

TEST_F(Scratch, LoadAndExecWithoutInterpreterInPath)
{
    MakeFile(root_ / "bin" / "QVTRUN", kNoExec);
    char arg0[] = "qvtreg";
    char *args[] = {arg0, nullptr};
    const std::optional<std::string> paths[] = {std::nullopt, "", (root_ / "bin").string()};
    for (const std::optional<std::string> &p : paths) {
        SCOPED_TRACE(p.value_or("(unset)"));
        ScopedEnv path("PATH", p);
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadAndExec("QVTRUN", 1, args, nullptr), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(args[0], arg0);
    }
}

TEST_F(Scratch, LoadAndExecReportsFailedStart)
{
    // The directory of each path is folded into an absolute one, set as
    // LD_LIBRARY_PATH before the previous value, and the start itself fails.
    const std::string cwd = Cwd();
    const std::string parent = cwd.substr(0, cwd.rfind('/'));
    struct Case {
        const char *path;
        std::string dir;
    };
    const Case cases[] = {
        {"no-such-dir/QVTRUN", cwd + "/no-such-dir"},
        {"./no-such-dir/QVTRUN", cwd + "/no-such-dir"},
        {"../no-such-dir/../../QVTRUN", parent + "/no-such-dir/../.."},
        {"/no-such-dir/QVTRUN", "/no-such-dir"},
        {"/no-such-QVTRUN", "/"},
    };
    ScopedEnv tmp("TMP", root_.string());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        std::optional<ScopedEnv> ld(std::in_place, "LD_LIBRARY_PATH", "/prev");
        char arg0[] = "qvtreg";
        char *args[] = {arg0, nullptr};
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadAndExec(c.path, 1, args, nullptr), -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("cannot exec ") + c.path + ": No such file or directory\n");
        EXPECT_STREQ(args[0], c.path);
        const char *now = std::getenv("LD_LIBRARY_PATH");
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(std::string(now), c.dir + ":/prev");
        // The environment entry the launcher installed is left to the process;
        // once the old value is back, nothing points at it any more.
        char *entry = const_cast<char *>(now) - std::strlen("LD_LIBRARY_PATH=");
        ld.reset();
        std::free(entry);
    }
}

// Where the staging directory goes: TMP made absolute, else the fall-back
// areas in their order, each passed over when someone else could swap the
// staging directory in it or when its path would split LD_LIBRARY_PATH. This
// build's fall-back areas are folders the test makes.
struct AreaCase {
    const char *name;
    const char *tmp;         // TMP below the scratch folder; null: TMP unset
    bool relative;           // TMP given relative to the working directory, the scratch folder
    const char *linkTarget;  // TMP a symbolic link to this directory below the scratch folder
    mode_t tmpMode;          // mode of the directory TMP names; 0: there is none
    bool otherOwner;         // that directory belongs to another user (needs root)
    mode_t varTmpMode;       // the first fall-back area; 0: missing
    mode_t tmpFallbackMode;  // the second fall-back area; 0: missing
    const char *where;       // "TMP", "var-tmp", "tmp", or "" for no staging directory
    bool noAreaMessage;      // "PrepareLibs(): no tmp dir found" expected
    mode_t parentMode = 0;   // mode of the folder holding what TMP names; 0: as made
};

const AreaCase kAreaCases[] = {
    {"PrivateTmp", "area", false, nullptr, 0700, false, 01777, 01777, "TMP", false},
    {"RelativeTmpMadeAbsolute", "area", true, nullptr, 0755, false, 01777, 01777, "TMP", false},
    {"StickyWorldWritableTmp", "area", false, nullptr, 01777, false, 01777, 01777, "TMP", false},
    {"WorldWritableTmpPassedOver", "area", false, nullptr, 0777, false, 01777, 01777, "var-tmp",
     false},
    {"GroupWritableTmpPassedOver", "area", false, nullptr, 0770, false, 01777, 01777, "var-tmp",
     false},
    {"ColonInTmpPassedOver", "a:b", false, nullptr, 0700, false, 01777, 01777, "var-tmp", false},
    {"TmpLinkToWorldWritablePassedOver", "link", false, "shared", 0777, false, 01777, 01777,
     "var-tmp", false},
    {"TmpLinkToPrivateArea", "link", false, "private", 0700, false, 01777, 01777, "TMP", false},
    {"TmpOfAnotherUserPassedOver", "area", false, nullptr, 0755, true, 01777, 01777, "var-tmp",
     false},
    {"MissingTmpNotReplaced", "none", false, nullptr, 0, false, 01777, 01777, "", false},
    {"WorldWritableVarTmpPassedOver", nullptr, false, nullptr, 0, false, 0777, 01777, "tmp", false},
    {"NoPrivateArea", "area", false, nullptr, 0777, false, 0777, 0, "", true},
    // Someone who can write the folder above the area could rename the area
    // and put one of their own in its place; a link there they could point
    // elsewhere after the check, so the staging directory goes to its target.
    {"PrivateTmpInWorldWritableFolderPassedOver", "open/area", false, nullptr, 0700, false, 01777,
     01777, "var-tmp", false, 0777},
    {"PrivateTmpInStickyFolder", "open/area", false, nullptr, 0700, false, 01777, 01777, "TMP",
     false, 01777},
    {"TmpLinkInWorldWritableFolderStagesInTarget", "open/link", false, "private", 0700, false,
     01777, 01777, "TMP", false, 0777},
};

void PrintTo(const AreaCase &c, std::ostream *os) { *os << c.name; }

// The fall-back areas are the same folders for every process of this test,
// and ctest runs the cases in parallel: a case holds a lock while it uses them.
class HelpersTemporaryArea : public Scratch, public testing::WithParamInterface<AreaCase> {
protected:
    void SetUp() override
    {
        lock_ = open(LAUNCHER_SCRATCH_DIR "/areas.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(lock_, 0) << std::strerror(errno);
        ASSERT_EQ(flock(lock_, LOCK_EX), 0) << std::strerror(errno);
        Scratch::SetUp();
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(QVTREG_VAR_TMP_DIR, ec);
        fs::remove_all(QVTREG_TMP_DIR, ec);
        Scratch::TearDown();
        if (lock_ >= 0) {
            close(lock_);
        }
    }
    // A new directory at `path` with exactly `mode`; nothing for mode 0.
    static void MakeArea(const fs::path &path, mode_t mode)
    {
        std::error_code ec;
        fs::remove_all(path, ec);
        if (mode != 0) {
            fs::create_directories(path);
            ASSERT_EQ(chmod(path.c_str(), mode), 0) << std::strerror(errno);
        }
    }
    int lock_ = -1;
};

TEST_P(HelpersTemporaryArea, StagesInFirstPrivateArea)
{
    const AreaCase &c = GetParam();
    if (c.otherOwner && geteuid() != 0) {
        GTEST_SKIP() << "giving a directory to another user needs root";
    }
    const fs::path lib = root_ / "lib";
    MakeFile(lib / "LIBPERL.SO", kNoExec);
    MakeArea(QVTREG_VAR_TMP_DIR, c.varTmpMode);
    MakeArea(QVTREG_TMP_DIR, c.tmpFallbackMode);
    const fs::path area = c.tmp != nullptr ? root_ / c.tmp : fs::path();
    if (c.linkTarget != nullptr) {
        MakeArea(root_ / c.linkTarget, c.tmpMode);
        fs::create_directories(area.parent_path());
        fs::create_directory_symlink(root_ / c.linkTarget, area);
    } else if (c.tmp != nullptr) {
        MakeArea(area, c.tmpMode);
    }
    if (c.parentMode != 0) {
        ASSERT_EQ(chmod(area.parent_path().c_str(), c.parentMode), 0) << std::strerror(errno);
    }
    if (c.otherOwner) {
        const struct passwd *nobody = getpwnam("nobody");
        const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
        ASSERT_NE(uid, geteuid());
        ASSERT_EQ(chown(area.c_str(), uid, static_cast<gid_t>(-1)), 0) << std::strerror(errno);
    }
    std::optional<std::string> tmpValue;
    if (c.tmp != nullptr) {
        tmpValue = c.relative ? std::string(c.tmp) : area.string();
    }
    ScopedEnv tmp("TMP", tmpValue);

    const int saved = open(".", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(chdir(root_.c_str()), 0);
    char *libs[] = {const_cast<char *>("libperl.so"), nullptr};
    char *tmpDir = nullptr;
    testing::internal::CaptureStderr();
    const int rc = PrepareLibs(lib.c_str(), libs, &tmpDir);
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(fchdir(saved), 0);
    close(saved);

    const std::optional<std::string> staging = Take(tmpDir);
    EXPECT_EQ(err, c.noAreaMessage ? "PrepareLibs(): no tmp dir found\n" : "");
    const std::string where = c.where;
    if (where.empty()) {
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(staging, std::nullopt);
        return;
    }
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(staging.has_value());
    // The staging directory goes below the area with its links resolved.
    const fs::path want = fs::canonical(where == "TMP"       ? area
                                        : where == "var-tmp" ? fs::path(QVTREG_VAR_TMP_DIR)
                                                             : fs::path(QVTREG_TMP_DIR));
    EXPECT_EQ(fs::path(*staging).parent_path(), want);
    EXPECT_EQ(fs::read_symlink(fs::path(*staging) / "libperl.so"), lib / "LIBPERL.SO");
}

INSTANTIATE_TEST_SUITE_P(Cases, HelpersTemporaryArea, testing::ValuesIn(kAreaCases),
                         [](const testing::TestParamInfo<AreaCase> &info) {
                             return std::string(info.param.name);
                         });

}  // namespace
