// End-to-end tests of the launcher: the built qvtreg runs as a process in a
// scratch folder, with a shell-script interpreter beside it that prints what
// it receives (a script, so that the tests also run where the launcher runs
// under an emulator, which does not emulate a foreign binary it starts).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Expected puts this after "--main". StartsStandInInterpreter spells the same text out in its
// wanted output, so a change has to be made in both places.
const char kEntryPoint[] = "KORVA::Install::App::Reg::main";

// Prints each argument as "arg <text>", then LD_LIBRARY_PATH.
const char kFixtureInterpreter[] = "#!/bin/sh\n"
                                   "for a in \"$0\" \"$@\"; do printf 'arg %s\\n' \"$a\"; done\n"
                                   "if [ \"${LD_LIBRARY_PATH+set}\" = set ]; then\n"
                                   "  printf 'LD_LIBRARY_PATH %s\\n' \"$LD_LIBRARY_PATH\"\n"
                                   "else\n"
                                   "  echo 'LD_LIBRARY_PATH unset'\n"
                                   "fi\n";

// Splits at white space and knows no quoting, so a path with blanks would fall apart into several
// words. Empty or blank text gives an empty vector, which RunLaunch and Emulated take as "no
// emulator".
std::vector<std::string> Words(const std::string &text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    return words;
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string ReadFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path &path, const std::string &text, fs::perms mode)
{
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before its mode is set. A script still open for writing could not be executed by a
    // later launch.
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, mode);
}

// Mode 0755. fs::permissions replaces the whole mode by default, so the umask of the test run has
// no influence on it.
const fs::perms kExecutable = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;
// Mode 0644: the owner may still write. What matters to the tests is the absent execute bit, which
// makes a launcher or interpreter unusable.
const fs::perms kReadOnly = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read;

// What a launch left behind, and what the fixture interpreter reported.
struct Outcome {
    // Stays -1 when the process could not be started or waited for. A kill by signal 11 gives
    // 1011, which cannot be mistaken for an exit status of 0 to 255.
    int status = -1;  // exit status; 1000 + signal number when killed
    std::string out, err;
    // Filled from the "arg " lines of the fixture script alone. The first entry is the script's
    // $0, which for a #! script is the path it was executed by, not the argument 0 handed over
    // with it.
    std::vector<std::string> args;  // the interpreter's argument vector
    // Has no value when no such line was printed. A variable that was not set in the interpreter
    // shows up as the text "unset", because the fixture script prints that word.
    std::optional<std::string> ldPath;

    // The staging directory named after "--TmpLDPath", "" when there is none.
    std::string Staging() const
    {
        // Comparing i + 1 with the size keeps args[i + 1] in range when the option is the last
        // argument, and avoids the wrap-around that size() - 1 would have on an empty vector.
        for (size_t i = 0; i + 1 < args.size(); ++i) {
            if (args[i] == "--TmpLDPath") {
                return args[i + 1];
            }
        }
        return "";
    }
};

// A launch: the binary `file` started with `argv` (argv[0] first; none at
// all when `noArguments`), in `cwd`, with the environment `env`.
struct Launch {
    // Independent of argv[0], so a test can start one binary while telling it another name.
    std::string file;
    std::vector<std::string> argv;
    std::string cwd;
    // A key without a value leaves the variable out of the environment; an empty string sets it to
    // empty. Several tests depend on that difference.
    std::map<std::string, std::optional<std::string>> env;
    bool noArguments = false;
};

// Runs the launch to its end and collects the result. Argument and environment strings are built
// before the fork, so that the child has little more to do than system calls. Output goes to files
// instead of pipes, so a long output cannot block the child while the parent waits.
Outcome RunLaunch(const Launch &launch, const fs::path &outputDir)
{
    const std::vector<std::string> emulator = Words(CLIENTRTE_EMULATOR);
    std::vector<std::string> words;
    if (!emulator.empty()) {
        // The emulator takes the program's argument 0 from its option -0.
        words = emulator;
        words.push_back("-0");
        words.push_back(launch.argv.at(0));
        words.push_back(launch.file);
        // Argument 0 has already gone to the emulator through -0, so the rest starts at the second
        // element. With an emulator, argv must hold at least one element: at(0) throws otherwise.
        words.insert(words.end(), launch.argv.begin() + 1, launch.argv.end());
    } else if (!launch.noArguments) {
        // With noArguments, words stays empty and the vector passed to execve consists of its null
        // terminator alone.
        words = launch.argv;
    }
    std::vector<std::string> envStrings;
    // The child gets launch.env instead of the environment of the test run, so sanitizer settings
    // have to be handed over by name to take effect in a sanitized launcher.
    for (const char *pass : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char *v = std::getenv(pass)) {
            envStrings.push_back(std::string(pass) + "=" + v);
        }
    }
    for (const auto &[key, value] : launch.env) {
        if (value) {
            envStrings.push_back(key + "=" + *value);
        }
    }
    // These point into the strings of words and envStrings. Neither vector may change from here
    // on, as a reallocation would leave the pointers dangling.
    std::vector<char *> argv, envp;
    for (std::string &w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    for (std::string &e : envStrings) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    const std::string outPath = (outputDir / "stdout.txt").string();
    const std::string errPath = (outputDir / "stderr.txt").string();

    const pid_t pid = fork();
    if (pid == 0) {
        // Opened before chdir, so that the paths do not depend on launch.cwd. O_TRUNC matters
        // because the cases of one test share outputDir: without it the tail of a longer earlier
        // output would remain.
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(launch.cwd.c_str()) != 0) {
            // _exit leaves out the exit handlers and stream flushes that belong to the parent,
            // whose state the child has copied. Status 201 means the set-up in the child failed
            // and 202 that the exec failed; both differ from the 255 the tests expect of a failing
            // launcher.
            _exit(201);
        }
        if (emulator.empty()) {
            // The binary is taken by its path, without a search, whatever argv[0] and the PATH in
            // envp say.
            execve(launch.file.c_str(), argv.data(), envp.data());
        } else {
            // The emulator may be a bare command name. It is looked up in the PATH of the test
            // process, not in the one prepared for the launch.
            execvpe(argv[0], argv.data(), envp.data());
        }
        _exit(202);
    }
    Outcome o;
    int status = 0;
    // The failure is recorded without an exception, and the caller gets an Outcome with status -1,
    // so its own status check fails as well.
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        ADD_FAILURE() << "cannot run " << launch.file << ": " << std::strerror(errno);
        return o;
    }
    o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    o.out = ReadFile(outPath);
    o.err = ReadFile(errPath);
    std::istringstream lines(o.out);
    // The report is read line by line, so an argument holding a line break would come back cut
    // off.
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("arg ", 0) == 0) {
            o.args.push_back(line.substr(4));
        } else if (line.rfind("LD_LIBRARY_PATH ", 0) == 0) {
            // 16 is the length of "LD_LIBRARY_PATH " with its blank, as 4 is that of "arg " above.
            // An empty value still matches and gives "".
            o.ldPath = line.substr(16);
        }
    }
    return o;
}

// The brackets keep the borders between arguments visible in a failure message: one argument "a b"
// gives "[a b]", two arguments give "[a][b]".
std::string Join(const std::vector<std::string> &v)
{
    std::string s;
    for (const std::string &x : v) {
        s += "[" + x + "]";
    }
    return s;
}

// The vector the interpreter gets for launcher arguments `args`.
std::vector<std::string> Expected(const std::string &path, std::vector<std::string> args,
                                  bool addMain = true)
{
    // The order is part of what is checked. For "./QVTRUN" and {"x"} the result is ./QVTRUN, x,
    // --programname, qvtreg, --main and the entry point. Tests that expect
    // "-installed_qvtrun_used" or "--TmpLDPath" append them after this.
    std::vector<std::string> v{path};
    v.insert(v.end(), args.begin(), args.end());
    v.insert(v.end(), {"--programname", "qvtreg"});
    if (addMain) {
        v.insert(v.end(), {"--main", kEntryPoint});
    }
    return v;
}

// Gives each test a fresh scratch tree with a "bin" for the launcher and a "tmp" for its staging.
// Cases looped over inside one test share the tree, so they must reset whatever they would
// otherwise inherit.
class Launcher : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X in place, so it needs a writable string of its own.
        std::string tmpl = std::string(LAUNCHER_SCRATCH_DIR) + "/scratchXXXXXX";
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr) << std::strerror(errno);
        // The launcher sees the working directory as the system resolves it.
        root_ = fs::canonical(tmpl);
        bin_ = root_ / "bin";
        tmp_ = root_ / "tmp";
        fs::create_directories(bin_);
        fs::create_directories(tmp_);
    }
    void TearDown() override
    {
        // With an error code the removal does not throw, so a leftover that cannot be deleted does
        // not fail the test.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // A copy of the launcher `program` and, unless not wanted, the fixture
    // interpreter in `dir`.
    void Install(const fs::path &dir, bool interpreter = true,
                 const char *program = QVTREG_PROGRAM) const
    {
        fs::create_directories(dir);
        // overwrite_existing allows a second Install into the same directory, for instance with
        // another build of the launcher.
        fs::copy_file(program, dir / "qvtreg", fs::copy_options::overwrite_existing);
        fs::permissions(dir / "qvtreg", kExecutable);
        if (interpreter) {
            WriteFile(dir / "QVTRUN", kFixtureInterpreter, kExecutable);
        }
    }

    // A launch of bin/qvtreg with a plain environment: TMP in the scratch
    // folder, no LD_LIBRARY_PATH.
    Launch Plain(std::vector<std::string> argv) const
    {
        Launch l;
        // Stays bin/qvtreg whatever argv[0] says. A test that installs elsewhere has to set file
        // itself, as WorkingDirectoryLimit does.
        l.file = (bin_ / "qvtreg").string();
        l.argv = std::move(argv);
        l.cwd = root_.string();
        l.env["PATH"] = "/usr/bin:/bin";
        l.env["TMP"] = tmp_.string();
        return l;
    }

    // The captured output lands in root_, beside bin_ and tmp_, so it does not disturb the tests
    // that list or count the entries of tmp_.
    Outcome Start(const Launch &l) const { return RunLaunch(l, root_); }

    // Creates empty files: the tests compare names and link targets, and no library is loaded from
    // them.
    void Touch(const std::vector<std::string> &names) const
    {
        for (const std::string &n : names) {
            WriteFile(bin_ / n, "", kReadOnly);
        }
    }

    // root_ is in canonical form, and bin_ and tmp_ are derived from it, so they can be compared
    // as text with the absolute paths the launcher reports.
    fs::path root_, bin_, tmp_;
};

bool Emulated() { return !Words(CLIENTRTE_EMULATOR).empty(); }

// The same binary is started under different argument 0, working directory and PATH, so the
// launcher has to work out its directory from these. The interpreter path keeps the form of
// argument 0 or of the PATH entry, while the library path is absolute: "../bin/qvtreg" started in
// root/work gives "../bin/QVTRUN" but root/bin.
TEST_F(Launcher, FindsInterpreterFromArgumentZero)
{
    Install(bin_);
    fs::create_directories(root_ / "work");
    struct Case {
        const char *name;
        std::string arg0, cwd;
        std::optional<std::string> path;  // PATH of the launch
        std::string interpreter;          // expected argument 0 of the interpreter
        std::string dir;                  // expected LD_LIBRARY_PATH
    };
    const std::string bin = bin_.string();
    const std::string root = root_.string();
    const Case cases[] = {
        {"DotSlash", "./qvtreg", bin, "/usr/bin", "./QVTRUN", bin},
        {"Absolute", bin + "/qvtreg", root, "/usr/bin", bin + "/QVTRUN", bin},
        {"DotDotSlash", "../bin/qvtreg", root + "/work", "/usr/bin", "../bin/QVTRUN", bin},
        {"RelativeDirectory", "bin/qvtreg", root, "/usr/bin", "bin/QVTRUN", bin},
        // An empty entry and one without the launcher come first; "work"
        // holds a launcher that is not executable.
        {"RelativePathEntry", "qvtreg", root, "/nonexistent::work:bin", "bin/QVTRUN", bin},
        {"AbsolutePathEntry", "qvtreg", root, "/nonexistent:" + bin, bin + "/QVTRUN", bin},
    };
    // Written directly instead of through Install, which would make it executable. If the launcher
    // stopped at this entry, the interpreter path would begin with "work/" instead of "bin/".
    WriteFile(root_ / "work" / "qvtreg", "", kReadOnly);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The argument with blanks has to arrive as one argument, which the brackets of Join make
        // visible.
        Launch l = Plain({c.arg0, "x", "argument with blanks"});
        l.cwd = c.cwd;
        l.env["PATH"] = c.path;
        const Outcome o = Start(l);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(Join(o.args), Join(Expected(c.interpreter, {"x", "argument with blanks"})));
        EXPECT_EQ(o.ldPath.value_or("(unset)"), c.dir);
    }
}

TEST_F(Launcher, FallsBackToInstalledInterpreter)
{
    // bin gets the launcher alone, so the interpreter in the sibling directory "install" is the
    // one left to use.
    Install(bin_, false);
    Install(root_ / "install");
    const std::string bin = bin_.string();
    // Compared as text, with the ".." left in: the launcher is expected to append "/../install" to
    // its directory without tidying the path.
    const std::string installed = bin + "/../install";
    {
        SCOPED_TRACE("Absolute");
        const Outcome o = Start(Plain({bin + "/qvtreg", "y"}));
        EXPECT_EQ(o.status, 0) << o.err;
        std::vector<std::string> want = Expected(installed + "/QVTRUN", {"y"});
        // The mark for the fall-back comes after the "--main" pair, at the very end.
        want.push_back("-installed_qvtrun_used");
        EXPECT_EQ(Join(o.args), Join(want));
        EXPECT_EQ(o.ldPath.value_or("(unset)"), installed);
    }
    {
        SCOPED_TRACE("RelativePathEntryAndUnusableInterpreter");
        // An interpreter that exists beside the launcher but lacks the execute bit must count as
        // missing, so the fall-back is taken here too.
        WriteFile(bin_ / "QVTRUN", kFixtureInterpreter, kReadOnly);
        Launch l = Plain({"qvtreg"});
        l.env["PATH"] = "bin";
        const Outcome o = Start(l);
        EXPECT_EQ(o.status, 0) << o.err;
        std::vector<std::string> want = Expected("bin/../install/QVTRUN", {});
        want.push_back("-installed_qvtrun_used");
        EXPECT_EQ(Join(o.args), Join(want));
        EXPECT_EQ(o.ldPath.value_or("(unset)"), installed);
    }
}

TEST_F(Launcher, MissingInterpreterFailsToStart)
{
    // There is no interpreter in bin and no "install" directory either. The message names the
    // fall-back path, the last place tried.
    Install(bin_, false);
    const Outcome o = Start(Plain({bin_.string() + "/qvtreg"}));
    EXPECT_EQ(o.status, 255);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err,
              "cannot exec " + bin_.string() + "/../install/QVTRUN: No such file or directory\n");
}

TEST_F(Launcher, AddsEntryPointUnlessChosen)
{
    Install(bin_);
    struct Case {
        std::vector<std::string> args;
        bool addMain;
    };
    // "-main" followed by a value and "--main=value" count as a choice. A bare "--main" at the end
    // has no value, and "-mainframe" merely begins with the same letters, so the entry point is
    // still added for both. The user's arguments are passed on unchanged in each case.
    const Case cases[] = {
        {{"x", "-main", "App::run"}, false},
        {{"x", "--main"}, true},
        {{"--main=App::run"}, false},
        {{"-mainframe", "y"}, true},
        {{}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Join(c.args));
        std::vector<std::string> argv{"./qvtreg"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Launch l = Plain(argv);
        l.cwd = bin_.string();
        const Outcome o = Start(l);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(Join(o.args), Join(Expected("./QVTRUN", c.args, c.addMain)));
    }
}

TEST_F(Launcher, PutsPreviousLibraryPathLast)
{
    Install(bin_);
    const std::optional<std::string> previous[] = {std::nullopt, "", "/prev/lib:/other"};
    // Unset and empty both give the launcher's directory alone, without a trailing colon. The
    // dynamic loader would read an empty entry as the working directory.
    const std::string want[] = {bin_.string(), bin_.string(), bin_.string() + ":/prev/lib:/other"};
    // The bound is the length of both arrays; a new pair of values needs it raised.
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(previous[i].value_or("(unset)"));
        Launch l = Plain({bin_.string() + "/qvtreg"});
        l.env["LD_LIBRARY_PATH"] = previous[i];
        const Outcome o = Start(l);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.ldPath.value_or("(unset)"), want[i]);
    }
}

// The staging directory `staging`, if any, is a new QVTLDxxxxxx directory of
// mode 0700 in `area` holding exactly the links `links` (name to target).
void ExpectStaging(const std::string &staging, const fs::path &area,
                   const std::map<std::string, std::string> &links)
{
    if (links.empty()) {
        EXPECT_EQ(staging, "");
        return;
    }
    // A fatal assertion in a helper returns from the helper alone. The calling test goes on with
    // its own checks.
    ASSERT_NE(staging, "");
    const fs::path dir(staging);
    EXPECT_EQ(dir.parent_path(), area);
    const std::string name = dir.filename().string();
    // Five letters of "QVTLD" and six varying characters make 11.
    EXPECT_EQ(name.size(), 11u);
    EXPECT_EQ(name.rfind("QVTLD", 0), 0u) << name;
    struct stat st;
    // lstat does not follow links, so a symbolic link to a directory would not pass as the staging
    // directory.
    ASSERT_EQ(lstat(staging.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask 07777 includes the set-id and sticky bits, so those must be clear as well.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    std::map<std::string, std::string> found;
    for (const fs::directory_entry &e : fs::directory_iterator(dir)) {
        EXPECT_TRUE(e.is_symlink()) << e.path();
        // read_symlink returns the stored target text, so the links are checked as written and
        // their targets need not exist.
        found[e.path().filename().string()] = fs::read_symlink(e.path()).string();
    }
    EXPECT_EQ(found, links);
}

TEST_F(Launcher, StagesUpperCaseLibraries)
{
    struct Case {
        const char *name;
        std::vector<std::string> files;
        std::vector<std::string> staged;  // proper names expected as links
    };
    // A library present under its proper name gets no link, and when none needs one there is no
    // staging directory at all. In OneUpperCase, LIBPERL.SO alone is linked, as libperl.so.
    const Case cases[] = {
        {"AllProper", {"libwx_gtk-2.4.so", "libperl.so", "Wx.so", "Grid.so"}, {}},
        {"OneUpperCase", {"libwx_gtk-2.4.so", "LIBPERL.SO", "Wx.so", "Grid.so"}, {"libperl.so"}},
        // Grid.so is there under neither name: it is skipped, the rest staged.
        {"SeveralUpperCaseOneMissing",
         {"WXWIN.SO", "LIBPERL.SO", "WX.SO"},
         {"libwx_gtk-2.4.so", "libperl.so", "Wx.so"}},
    };
    // The alternate name is not always the proper one in capitals: libwx_gtk-2.4.so goes with
    // WXWIN.SO. Names listed as staged must have an entry here, since at() throws for an unknown
    // one.
    const std::map<std::string, std::string> alternate = {{"libwx_gtk-2.4.so", "WXWIN.SO"},
                                                          {"libperl.so", "LIBPERL.SO"},
                                                          {"Wx.so", "WX.SO"},
                                                          {"Grid.so", "GRID.SO"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one scratch tree, so library files and staging directories of the
        // previous case would spoil both the choice of links and the count of entries in tmp_.
        fs::remove_all(bin_);
        fs::remove_all(tmp_);
        fs::create_directories(tmp_);
        Install(bin_);
        Touch(c.files);
        const Outcome o = Start(Plain({bin_.string() + "/qvtreg", "z"}));
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, "");
        std::map<std::string, std::string> links;
        for (const std::string &lib : c.staged) {
            links[lib] = bin_.string() + "/" + alternate.at(lib);
        }
        const std::string staging = o.Staging();
        ExpectStaging(staging, tmp_, links);
        std::vector<std::string> want = Expected(bin_.string() + "/QVTRUN", {"z"});
        if (!links.empty()) {
            want.insert(want.end(), {"--TmpLDPath", staging});
            // The staging directory follows the launcher's own directory in the search path.
            EXPECT_EQ(o.ldPath.value_or("(unset)"), bin_.string() + ":" + staging);
        } else {
            EXPECT_EQ(o.ldPath.value_or("(unset)"), bin_.string());
        }
        EXPECT_EQ(Join(o.args), Join(want));
        // Nothing else appears in the temporary area.
        EXPECT_EQ(std::distance(fs::directory_iterator(tmp_), fs::directory_iterator()),
                  links.empty() ? 0 : 1);
    }
}

TEST_F(Launcher, TakesTmpWithoutTest)
{
    // A TMP that does not exist is not replaced by a fall-back area: the
    // staging directory cannot be made, and the start goes on without it.
    Install(bin_);
    // One library in upper case is enough to make the launcher attempt staging. Without it the
    // test would pass for want of anything to stage.
    Touch({"LIBPERL.SO"});
    Launch l = Plain({bin_.string() + "/qvtreg"});
    l.env["TMP"] = (root_ / "no-such-dir").string();
    const Outcome o = Start(l);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.Staging(), "");
    EXPECT_EQ(o.ldPath.value_or("(unset)"), bin_.string());
}

TEST_F(Launcher, StagesUnderAbsoluteTmp)
{
    // A relative TMP goes under the working directory, so that the search
    // path and "--TmpLDPath" name the staging directory absolutely.
    Install(bin_);
    Touch({"LIBPERL.SO"});
    Launch l = Plain({bin_.string() + "/qvtreg"});
    // Resolved against the working directory, which Plain sets to root_, so the staging directory
    // is expected in tmp_.
    l.env["TMP"] = "tmp";
    const Outcome o = Start(l);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const std::string staging = o.Staging();
    ExpectStaging(staging, tmp_, {{"libperl.so", bin_.string() + "/LIBPERL.SO"}});
    EXPECT_EQ(o.ldPath.value_or("(unset)"), bin_.string() + ":" + staging);
}

TEST_F(Launcher, PassesOverTmpThatOthersCanWrite)
{
    // Without the sticky bit anyone could swap the staging directory: such a
    // TMP counts as unset, and this build has no fall-back area either.
    Install(bin_, true, QVTREG_NOTMP_PROGRAM);
    Touch({"LIBPERL.SO"});
    // chmod sets exactly this mode regardless of the umask: writable by all and without the sticky
    // bit.
    ASSERT_EQ(chmod(tmp_.c_str(), 0777), 0);
    const Outcome o = Start(Plain({bin_.string() + "/qvtreg"}));
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "PrepareLibs(): no tmp dir found\n");
    EXPECT_EQ(o.Staging(), "");
    // An empty tmp_ shows that nothing was created there, beyond the launcher merely not reporting
    // it.
    EXPECT_TRUE(fs::is_empty(tmp_));
    EXPECT_EQ(o.ldPath.value_or("(unset)"), bin_.string());
}

TEST_F(Launcher, FallsBackToSystemTemporaryArea)
{
    // Without TMP the area is /var/tmp, else /tmp, when writable: whichever
    // this machine offers, the staging directory must be in the first one.
    Install(bin_);
    Touch({"LIBPERL.SO"});
    Launch l = Plain({bin_.string() + "/qvtreg"});
    l.env["TMP"] = std::nullopt;
    const Outcome o = Start(l);
    const std::string staging = o.Staging();
    // This directory lies outside root_, where TearDown does not reach. It is removed before the
    // checks, so that a failing one does not leave it behind.
    if (!staging.empty()) {
        std::error_code ec;
        fs::remove_all(staging, ec);
    }
    EXPECT_EQ(o.status, 0) << o.err;
    const char *area = access("/var/tmp", W_OK) == 0 ? "/var/tmp"
                       : access("/tmp", W_OK) == 0   ? "/tmp"
                                                     : nullptr;
    if (area == nullptr) {
        EXPECT_EQ(o.err, "PrepareLibs(): no tmp dir found\n");
        EXPECT_EQ(staging, "");
    } else {
        EXPECT_EQ(o.err, "");
        // If the launcher made no staging directory although an area is writable, staging is ""
        // and its parent is empty, so this check fails as it should.
        EXPECT_EQ(fs::path(staging).parent_path(), fs::path(area));
    }
}

TEST_F(Launcher, StartsWithoutStagingWhenNoTemporaryArea)
{
    // This build of the launcher has fall-back areas that do not exist.
    Install(bin_, true, QVTREG_NOTMP_PROGRAM);
    Touch({"LIBPERL.SO", "WX.SO"});
    Launch l = Plain({bin_.string() + "/qvtreg"});
    l.env["TMP"] = std::nullopt;
    const Outcome o = Start(l);
    EXPECT_EQ(o.status, 0) << o.err;
    // The missing area is reported on standard error, yet the launcher still starts the
    // interpreter with its usual arguments and exits with 0.
    EXPECT_EQ(o.err, "PrepareLibs(): no tmp dir found\n");
    EXPECT_EQ(Join(o.args), Join(Expected(bin_.string() + "/QVTRUN", {})));
    EXPECT_EQ(o.ldPath.value_or("(unset)"), bin_.string());
}

TEST_F(Launcher, RefusesDirectoryHoldingColon)
{
    // LD_LIBRARY_PATH would split the interpreter directory at the ":", so
    // nothing is staged and nothing started, whichever way it was reached.
    // a:b/kit has no interpreter and falls back to a:b/install.
    const fs::path top = root_ / "a:b";
    Install(top / "bin");
    Install(top / "kit", false);
    Install(top / "install", false);
    for (const char *dir : {"bin", "install"}) {
        WriteFile(top / dir / "QVTRUN", kFixtureInterpreter, kExecutable);
        WriteFile(top / dir / "LIBPERL.SO", "", kReadOnly);
    }
    struct Case {
        const char *name;
        std::string file, arg0, cwd;
        std::string refused;  // the directory the message names
    };
    const std::string bin = (top / "bin").string();
    const std::string kit = (top / "kit").string();
    const Case cases[] = {
        {"Absolute", bin + "/qvtreg", bin + "/qvtreg", root_.string(), bin},
        {"WorkingDirectory", bin + "/qvtreg", "./qvtreg", bin, bin},
        {"FallBack", kit + "/qvtreg", kit + "/qvtreg", root_.string(), kit + "/../install"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Launch l = Plain({c.arg0, "x"});
        l.file = c.file;
        l.cwd = c.cwd;
        const Outcome o = Start(l);
        EXPECT_EQ(o.status, 255);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "cannot put " + c.refused + " into LD_LIBRARY_PATH: it holds \":\"\n");
        EXPECT_TRUE(fs::is_empty(tmp_));
    }
}

TEST_F(Launcher, ReportsLauncherNotFound)
{
    Install(bin_);
    struct Case {
        const char *name;
        std::string arg0;
        std::optional<std::string> path;
        bool noArguments;
    };
    // In NotInPath the directory tmp_ exists but holds no launcher. The last two cases have bin in
    // PATH, so they show that an empty name is not searched for there.
    const Case cases[] = {
        {"NotInPath", "qvtreg", "/nonexistent:" + tmp_.string(), false},
        {"PathUnset", "qvtreg", std::nullopt, false},
        {"PathEmpty", "qvtreg", "", false},
        {"EmptyArgumentZero", "", bin_.string(), false},
        {"NoArguments", "", bin_.string(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.noArguments && Emulated()) {
            continue;  // the emulator always passes an argument 0
        }
        Launch l = Plain({c.arg0});
        l.env["PATH"] = c.path;
        // argv still holds one empty string here; this flag makes RunLaunch pass none of it.
        l.noArguments = c.noArguments;
        const Outcome o = Start(l);
        EXPECT_EQ(o.status, 255);
        // This message goes to standard output, unlike the other launcher errors checked in these
        // tests.
        EXPECT_EQ(o.err, "");
        // Without any argument, a recent kernel passes an empty argument 0.
        EXPECT_EQ(o.out, "cannot find path for arg0: " + c.arg0 + "\n");
    }
}

TEST_F(Launcher, WorkingDirectoryLimit)
{
    // A working directory longer than 1024 bytes fails where it is needed,
    // and only there.
    fs::path deep = root_;
    // Built from parts of 200 characters because common file systems limit one name to 255 bytes.
    // Each round adds 201 with the slash, so the length ends between 1101 and 1301.
    while (deep.string().size() <= 1100) {
        deep /= std::string(200, 'd');
    }
    Install(deep);
    {
        SCOPED_TRACE("Relative");
        // "./qvtreg" can be made absolute only with the working directory, so this start has to
        // fail. With the absolute argument 0 further down, the same directory does no harm.
        Launch l = Plain({"./qvtreg"});
        // The binary is in deep, not in bin, so the default path from Plain has to be replaced.
        l.file = (deep / "qvtreg").string();
        l.cwd = deep.string();
        const Outcome o = Start(l);
        EXPECT_EQ(o.status, 255);
        EXPECT_EQ(o.err,
                  "cannot get working directory: " + std::string(std::strerror(ERANGE)) + "\n");
        EXPECT_EQ(o.out, "");
    }
    {
        SCOPED_TRACE("Absolute");
        Launch l = Plain({deep.string() + "/qvtreg"});
        l.file = (deep / "qvtreg").string();
        l.cwd = deep.string();
        const Outcome o = Start(l);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.ldPath.value_or("(unset)"), deep.string());
    }
}

TEST_F(Launcher, LongArgumentsAndEnvironment)
{
    // Long PATH, TMP, LD_LIBRARY_PATH and arguments pass through whole.
    Install(bin_);
    Touch({"LIBPERL.SO"});
    fs::path tmp = tmp_;
    // The length ends between 3001 and 3251, which leaves room for the staging name and a link
    // name below the Linux path limit of 4096 bytes.
    while (tmp.string().size() <= 3000) {
        tmp /= std::string(250, 't');
    }
    fs::create_directories(tmp);
    // Below the 128 KiB that Linux allows for a single argument or environment string; a much
    // longer one would make the exec itself fail.
    const std::string longArg(100000, 'a');
    const std::string previous = "/" + std::string(50000, 'l');
    std::string path;
    // The 2000 entries come to 34890 characters, and the real directory follows last, so the whole
    // of PATH has to be searched.
    for (int i = 0; i < 2000; ++i) {
        path += "/nonexistent/" + std::to_string(i) + ":";
    }
    path += bin_.string();
    Launch l = Plain({"qvtreg", longArg});
    l.env["PATH"] = path;
    l.env["TMP"] = tmp.string();
    l.env["LD_LIBRARY_PATH"] = previous;
    const Outcome o = Start(l);
    EXPECT_EQ(o.status, 0) << o.err;
    const std::string staging = o.Staging();
    ExpectStaging(staging, tmp, {{"libperl.so", bin_.string() + "/LIBPERL.SO"}});
    std::vector<std::string> want = Expected(bin_.string() + "/QVTRUN", {longArg});
    want.insert(want.end(), {"--TmpLDPath", staging});
    EXPECT_EQ(o.args, want);
    // Own directory, staging directory, previous value: the full order when all three are present.
    EXPECT_EQ(o.ldPath.value_or("(unset)"), bin_.string() + ":" + staging + ":" + previous);
}

// The stand-in interpreter itself: its report of a staged start.
TEST_F(Launcher, StandInInterpreterReports)
{
    fs::create_directories(tmp_ / "QVTLDabcdef");
    // The target is not created, so the link dangles. The report has to show the link's text
    // without opening it.
    fs::create_symlink(bin_ / "LIBPERL.SO", tmp_ / "QVTLDabcdef" / "libperl.so");
    const std::string staging = (tmp_ / "QVTLDabcdef").string();
    Launch l = Plain({"QVTRUN", "--from-kit", "argument with blanks", "--TmpLDPath", staging});
    l.file = QVTRUN_PROGRAM;
    l.env["LD_LIBRARY_PATH"] = "/a:/b";
    const Outcome o = Start(l);
    EXPECT_EQ(o.status, 0) << o.err;
    // The count includes argument 0: "QVTRUN" and four more make 5.
    EXPECT_EQ(o.out, "QVTRUN stand-in interpreter: 5 arguments\n"
                     "  argv[0] = QVTRUN\n"
                     "  argv[1] = --from-kit\n"
                     "  argv[2] = argument with blanks\n"
                     "  argv[3] = --TmpLDPath\n"
                     "  argv[4] = " +
                         staging +
                         "\n"
                         "LD_LIBRARY_PATH = /a:/b\n"
                         "staging directory: " +
                         staging +
                         "\n"
                         "  libperl.so -> " +
                         bin_.string() + "/LIBPERL.SO\n");
}

// The launcher with the stand-in interpreter beside it, as in the kit; the
// emulator cannot run the second program, so this runs natively only.
TEST_F(Launcher, StartsStandInInterpreter)
{
    if (Emulated()) {
        GTEST_SKIP() << "the launcher's own start of a foreign binary is not emulated";
    }
    Install(bin_, false);
    // copy_file carries the permission bits over, so the copy is as executable as the built
    // program.
    fs::copy_file(QVTRUN_PROGRAM, bin_ / "QVTRUN");
    Touch({"libwx_gtk-2.4.so", "LIBPERL.SO", "Wx.so", "Grid.so"});
    Launch l = Plain({"./qvtreg", "--from-kit"});
    l.cwd = bin_.string();
    const Outcome o = Start(l);
    EXPECT_EQ(o.status, 0) << o.err;
    std::vector<std::string> dirs;
    for (const fs::directory_entry &e : fs::directory_iterator(tmp_)) {
        dirs.push_back(e.path().string());
    }
    // Has to be fatal, since dirs[0] is read next. It also checks that the launcher left exactly
    // one entry in tmp_.
    ASSERT_EQ(dirs.size(), 1u);
    const std::string &staging = dirs[0];
    // The eight are argument 0, the user's one, and the three pairs the launcher adds for
    // --programname, --main and --TmpLDPath.
    EXPECT_EQ(o.out, "QVTRUN stand-in interpreter: 8 arguments\n"
                     "  argv[0] = ./QVTRUN\n"
                     "  argv[1] = --from-kit\n"
                     "  argv[2] = --programname\n"
                     "  argv[3] = qvtreg\n"
                     "  argv[4] = --main\n"
                     "  argv[5] = KORVA::Install::App::Reg::main\n"
                     "  argv[6] = --TmpLDPath\n"
                     "  argv[7] = " +
                         staging +
                         "\n"
                         "LD_LIBRARY_PATH = " +
                         bin_.string() + ":" + staging +
                         "\n"
                         "staging directory: " +
                         staging +
                         "\n"
                         "  libperl.so -> " +
                         bin_.string() + "/LIBPERL.SO\n");
}

}  // namespace
