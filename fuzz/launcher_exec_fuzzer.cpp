// The launcher's library staging and start on fuzzed library sets, names,
// interpreter paths, argument vectors and environments, up to the final
// execv, which a stub here replaces: it records what the interpreter would
// have been started with and fails. Everything happens in a scratch tree
// made at start: the interpreter directory i (QVTRUN and the libraries the
// input chooses), an empty directory none, and the temporary area tmp that
// TMP names.
// - PrepareLibs skips a library present under its proper name or under
//   neither name, refuses a name outside the library table with a message,
//   and links a library present only under its alternate name from one
//   staging directory (mode 0700, "QVTLD" and six characters in TMP), made
//   on first need and reused by later calls;
// - LoadAndExec starts the path given, entry 0 replaced with it and, when a
//   staging directory was needed, "--TmpLDPath" and its name appended;
//   LD_LIBRARY_PATH then holds the absolute interpreter directory, the
//   staging directory and the previous value; when the start fails it says
//   so and returns -1; without an interpreter found through PATH, or without
//   an entry 0, it returns -1 and starts nothing.
//
// Input: byte 0 the libraries present in i (two bits each: proper name,
// alternate name), byte 1 the interpreter path form (bits 0-1),
// LD_LIBRARY_PATH (bits 2-3), PATH (bits 4-5) and the argument count (bits
// 6-7), byte 2 where the name list of PrepareLibs is split into two calls;
// then strings separated by zero bytes: the argument vector, which is also
// the name list (a string of one byte 1 to 8 stands for a table name).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "helpers.h"

namespace {

const char *const kProper[] = {"libwx_gtk-2.4.so", "libperl.so", "Wx.so", "Grid.so"};
const char *const kAlternate[] = {"WXWIN.SO", "LIBPERL.SO", "WX.SO", "GRID.SO"};
const int kLibraries = 4;

std::string g_root;
std::string g_interpreterDir; /* g_root/i */
std::string g_tmp;            /* g_root/tmp, the value of TMP */
std::string g_cwd;
unsigned g_present = 0; /* the library files in i, as byte 0 of the input */

/* Environment entries rewritten in place, since setenv keeps every value it
 * replaces; the saved values are put back after each input. */
char g_pathEntry[4096];
char g_ldEntry[4096];
char g_tmpEntry[4096];
std::string g_savedPath;
bool g_hadPath = false;
std::string g_savedLd;
bool g_hadLd = false;

void SetEntry(char *entry, const char *name, const std::string &value)
{
    const std::size_t n = std::strlen(name);
    Check(n + 2 + value.size() <= 4096, "environment entry fits its buffer");
    std::memcpy(entry, name, n);
    entry[n] = '=';
    std::memcpy(entry + n + 1, value.c_str(), value.size() + 1);
    Check(putenv(entry) == 0, "environment entry set");
}

void SetOrUnset(char *entry, const char *name, bool set, const std::string &value)
{
    if (set) {
        SetEntry(entry, name, value);
    } else {
        unsetenv(name);
    }
}

bool Exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

void MakeFile(const std::string &path, mode_t mode)
{
    std::FILE *f = std::fopen(path.c_str(), "w");
    Check(f != nullptr, "scratch file");
    std::fclose(f);
    Check(chmod(path.c_str(), mode) == 0, "scratch mode");
}

/* Puts the library files of `present` into i. */
void SetLibraries(unsigned present)
{
    for (int lib = 0; lib < kLibraries; ++lib) {
        for (int form = 0; form < 2; ++form) {
            const unsigned bit = 1u << (2 * lib + form);
            if ((present & bit) == (g_present & bit)) {
                continue;
            }
            const std::string path = g_interpreterDir + "/" +
                                     (form == 0 ? kProper[lib] : kAlternate[lib]);
            if ((present & bit) != 0) {
                MakeFile(path, 0644);
            } else {
                Check(std::remove(path.c_str()) == 0, "library file removed");
            }
        }
    }
    g_present = present;
}

/* The entries of a directory, with the targets of those that are links. */
std::map<std::string, std::string> Entries(const std::string &dir)
{
    std::map<std::string, std::string> entries;
    DIR *d = opendir(dir.c_str());
    Check(d != nullptr, "directory readable");
    while (const dirent *e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        char target[4096];
        const ssize_t n = readlink((dir + "/" + name).c_str(), target, sizeof target);
        entries[name] = n >= 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
    }
    closedir(d);
    return entries;
}

/* Removes every staging directory from the temporary area. */
void ClearStaging()
{
    for (const auto &e : Entries(g_tmp)) {
        const std::string dir = g_tmp + "/" + e.first;
        for (const auto &link : Entries(dir)) {
            std::remove((dir + "/" + link.first).c_str());
        }
        rmdir(dir.c_str());
    }
}

void RemoveScratch()
{
    ClearStaging();
    SetLibraries(0);
    std::remove((g_interpreterDir + "/QVTRUN").c_str());
    for (const char *dir : {"/i", "/none", "/tmp"}) {
        rmdir((g_root + dir).c_str());
    }
    rmdir(g_root.c_str());
}

/* A staging directory as PrepareLibs makes it: "QVTLD" and six characters
 * in the temporary area, mode 0700, holding exactly the links `links`. */
void CheckStaging(const std::string &staging, const std::map<std::string, std::string> &links)
{
    const std::string prefix = g_tmp + "/QVTLD";
    Check(staging.size() == prefix.size() + 6 && staging.compare(0, prefix.size(), prefix) == 0 &&
              staging.find('/', prefix.size()) == std::string::npos,
          "staging directory name");
    struct stat st;
    Check(lstat(staging.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 07777) == 0700,
          "staging directory of mode 0700");
    Check(Entries(staging) == links, "staging directory holds the links to the alternate names");
    Check(Entries(g_tmp).size() == 1, "one staging directory");
}

char *Exact(const std::string &s)
{
    char *p = static_cast<char *>(std::malloc(s.size() + 1));
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

int TableIndex(const std::string &name)
{
    for (int lib = 0; lib < kLibraries; ++lib) {
        if (name == kProper[lib]) {
            return lib;
        }
    }
    return -1;
}

void CheckPrepareLibs(const std::vector<std::string> &names, std::size_t split)
{
    /* The model: which links the staging directory gets, and where a call stops. */
    std::map<std::string, std::string> links;
    bool staged = false;
    int expected[2] = {0, 0};
    std::string messages[2];
    for (int call = 0; call < 2; ++call) {
        const std::size_t from = call == 0 ? 0 : split;
        const std::size_t to = call == 0 ? split : names.size();
        for (std::size_t k = from; k < to; ++k) {
            const std::string &name = names[k];
            if (Exists(g_interpreterDir + "/" + name)) {
                continue;
            }
            const int lib = TableIndex(name);
            if (lib < 0) {
                expected[call] = -1;
                messages[call] = "PrepareLibs(): unkown lib: " + name + "\n";
                break;
            }
            const std::string target = g_interpreterDir + "/" + kAlternate[lib];
            if (Exists(target)) {
                staged = true;
                links.emplace(name, target);
            }
        }
    }

    char *tmpDir = nullptr;
    std::vector<char *> lists[2];
    for (int call = 0; call < 2; ++call) {
        const std::size_t from = call == 0 ? 0 : split;
        const std::size_t to = call == 0 ? split : names.size();
        for (std::size_t k = from; k < to; ++k) {
            lists[call].push_back(Exact(names[k]));
        }
        lists[call].push_back(nullptr);
        int result = 99;
        const std::string message = Captured(stderr, [&] {
            result = PrepareLibs(g_interpreterDir.c_str(), lists[call].data(), &tmpDir);
        });
        Check(result == expected[call], "PrepareLibs result");
        Check(message == messages[call], "PrepareLibs message");
    }
    if (staged) {
        Check(tmpDir != nullptr, "staging directory made when a link is needed");
        CheckStaging(tmpDir, links);
    } else {
        Check(tmpDir == nullptr && Entries(g_tmp).empty(), "no staging directory without a link");
    }
    for (int call = 0; call < 2; ++call) {
        for (std::size_t k = 0; k + 1 < lists[call].size(); ++k) {
            const std::size_t index = (call == 0 ? 0 : split) + k;
            Check(names[index] == lists[call][k], "names left unchanged");
            std::free(lists[call][k]);
        }
    }
    std::free(tmpDir);
    ClearStaging();
}

/* What the stub saw. */
struct Start {
    int calls = 0;
    const char *path = nullptr;
    std::vector<std::string> vector;
    std::vector<const char *> pointers;
    std::string libraryPath;
    bool hadLibraryPath = false;
    std::map<std::string, std::string> staging; /* links of the one staging directory */
    std::string stagingName;
} g_start;

/* The absolute directory of an interpreter directory `dir` taken from `path`. */
std::string AbsoluteDir(const std::string &path, const std::string &dir)
{
    if (path.compare(0, 2, "./") == 0) {
        return g_cwd + dir.substr(1);
    }
    if (path.compare(0, 3, "../") == 0) {
        const std::string parent = g_cwd.substr(0, g_cwd.rfind('/'));
        return dir == ".." && parent.empty() ? "/" : parent + dir.substr(2);
    }
    return dir[0] == '/' ? dir : g_cwd + "/" + dir;
}

/* The first non-empty PATH entry holding a usable QVTRUN. */
bool FindInterpreter(const std::string &list, std::string &found)
{
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        const std::string entry = list.substr(start, end - start);
        if (!entry.empty() && access((entry + "/QVTRUN").c_str(), R_OK | X_OK) == 0) {
            found = entry;
            return true;
        }
        start = end + 1;
    }
    return false;
}

void CheckLoadAndExec(const std::string &path, std::vector<std::string> args, unsigned options)
{
    const unsigned ldForm = (options >> 2) & 3;
    const unsigned pathForm = (options >> 4) & 3;
    const unsigned countForm = options >> 6;
    const std::string previous = ldForm == 2 ? "/prev/lib" : ldForm == 3 ? "/a:/b" : "";
    SetOrUnset(g_ldEntry, "LD_LIBRARY_PATH", ldForm != 0, previous);
    const std::string pathList = pathForm == 1   ? g_interpreterDir
                                 : pathForm == 2 ? ":" + g_root + "/none:" + g_interpreterDir
                                                 : g_root + "/none";
    SetOrUnset(g_pathEntry, "PATH", pathForm != 0, pathList);

    int count = static_cast<int>(args.size());
    if (countForm == 1) {
        count = 1;
    } else if (countForm == 2) {
        count = 0;
    } else if (countForm == 3 && count > 1) {
        count -= 1;
    }
    args.resize(static_cast<std::size_t>(count));

    /* The model. */
    bool starts = count >= 1;
    std::string absolute;
    if (starts) {
        const std::size_t slash = path.rfind('/');
        std::string dir;
        if (slash == 0) {
            dir = "/";
        } else if (slash != std::string::npos) {
            dir = path.substr(0, slash);
        } else {
            starts = pathForm != 0 && FindInterpreter(pathList, dir);
        }
        if (starts) {
            absolute = AbsoluteDir(path, dir);
        }
    }
    /* LD_LIBRARY_PATH cannot name a directory holding ":": it is refused. */
    const bool refused = starts && absolute.find(':') != std::string::npos;
    starts = starts && !refused;
    std::map<std::string, std::string> links;
    if (starts) {
        for (int lib = 0; lib < kLibraries; ++lib) {
            const std::string target = absolute + "/" + kAlternate[lib];
            if (!Exists(absolute + "/" + kProper[lib]) && Exists(target)) {
                links.emplace(kProper[lib], target);
            }
        }
    }

    char *pathCopy = Exact(path);
    std::vector<char *> argv;
    for (const std::string &a : args) {
        argv.push_back(Exact(a));
    }
    argv.push_back(nullptr);
    const std::vector<char *> given = argv;
    g_start = Start();
    int result = 99;
    const std::string message = Captured(
        stderr, [&] { result = LoadAndExec(pathCopy, count, argv.data(), nullptr); });
    Check(result == -1, "LoadAndExec returns -1 when the start fails");
    Check(g_start.calls == (starts ? 1 : 0), "the interpreter started when it can be");
    if (starts) {
        Check(message == "cannot exec " + path + ": " + std::strerror(ENOEXEC) + "\n",
              "failed start reported");
        Check(g_start.path == pathCopy && g_start.pointers[0] == pathCopy && argv[0] == pathCopy,
              "entry 0 replaced with the path");
        std::vector<std::string> expected = args;
        expected[0] = path;
        std::string libraryPath = absolute;
        if (!links.empty()) {
            CheckStaging(g_start.stagingName, links);
            Check(g_start.staging == links, "links in place at the start");
            expected.push_back("--TmpLDPath");
            expected.push_back(g_start.stagingName);
            libraryPath += ":" + g_start.stagingName;
        } else {
            Check(g_start.stagingName.empty(), "no staging directory without a link");
        }
        Check(g_start.vector == expected, "argument vector of the interpreter");
        for (std::size_t i = 1; i < args.size(); ++i) {
            Check(g_start.pointers[i] == given[i], "arguments passed as they are");
        }
        if (!previous.empty()) {
            libraryPath += ":" + previous;
        }
        Check(g_start.hadLibraryPath && g_start.libraryPath == libraryPath, "LD_LIBRARY_PATH");
    } else {
        const std::string refusal =
            refused ? "cannot put " + absolute + " into LD_LIBRARY_PATH: it holds \":\"\n" : "";
        Check(message == refusal && Entries(g_tmp).empty(), "nothing done without a start");
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        Check(args[i] == given[i], "arguments left unchanged");
        std::free(given[i]);
    }
    Check(path == pathCopy, "path left unchanged");
    std::free(pathCopy);

    /* The LD_LIBRARY_PATH entry that LoadAndExec put into the environment
     * stays there for the interpreter; here it is taken out and freed. */
    char *const entry = starts ? std::getenv("LD_LIBRARY_PATH") - std::strlen("LD_LIBRARY_PATH=")
                               : nullptr;
    SetOrUnset(g_ldEntry, "LD_LIBRARY_PATH", g_hadLd, g_savedLd);
    if (entry != nullptr && entry != g_ldEntry) {
        std::free(entry);
    }
    SetOrUnset(g_pathEntry, "PATH", g_hadPath, g_savedPath);
    ClearStaging();
}

}  // namespace

/* The final call of LoadAndExec: records what the interpreter would get and fails. */
extern "C" int execv(const char *path, char *const argv[]) noexcept
{
    ++g_start.calls;
    g_start.path = path;
    for (char *const *a = argv; *a != nullptr; ++a) {
        g_start.vector.emplace_back(*a);
        g_start.pointers.push_back(*a);
    }
    const char *ld = std::getenv("LD_LIBRARY_PATH");
    g_start.hadLibraryPath = ld != nullptr;
    g_start.libraryPath = ld != nullptr ? ld : "";
    const std::map<std::string, std::string> staging = Entries(g_tmp);
    Check(staging.size() <= 1, "at most one staging directory");
    if (!staging.empty()) {
        g_start.stagingName = g_tmp + "/" + staging.begin()->first;
        g_start.staging = Entries(g_start.stagingName);
    }
    errno = ENOEXEC;
    return -1;
}

extern "C" int LLVMFuzzerInitialize(int * /* argc */, char *** /* argv */)
{
    char dir[] = "/tmp/qvtexecXXXXXX";
    Check(mkdtemp(dir) != nullptr, "scratch directory");
    g_root = dir;
    g_interpreterDir = g_root + "/i";
    g_tmp = g_root + "/tmp";
    Check(mkdir(g_interpreterDir.c_str(), 0755) == 0 &&
              mkdir((g_root + "/none").c_str(), 0755) == 0 && mkdir(g_tmp.c_str(), 0700) == 0,
          "scratch subdirectories");
    MakeFile(g_interpreterDir + "/QVTRUN", 0755);
    std::atexit(RemoveScratch);
    SetEntry(g_tmpEntry, "TMP", g_tmp);

    const char *path = std::getenv("PATH");
    g_hadPath = path != nullptr;
    g_savedPath = path != nullptr ? path : "";
    const char *ld = std::getenv("LD_LIBRARY_PATH");
    g_hadLd = ld != nullptr;
    g_savedLd = ld != nullptr ? ld : "";
    char cwd[4096];
    Check(getcwd(cwd, sizeof cwd) != nullptr && std::strlen(cwd) <= 1024 && cwd[1] != '\0',
          "working directory");
    g_cwd = cwd;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3 || size > 1024) {
        return 0;
    }
    SetLibraries(data[0]);
    const unsigned options = data[1];
    const std::vector<std::string> strings = SplitAtZeros(data, size, 3);

    std::vector<std::string> names;
    for (const std::string &s : strings) {
        const int k = s.size() == 1 ? s[0] : 0;
        names.push_back(k >= 1 && k <= 4   ? kProper[k - 1]
                        : k >= 5 && k <= 8 ? kAlternate[k - 5]
                                           : s);
    }
    CheckPrepareLibs(names, data[2] % (names.size() + 1));

    std::string path;
    switch (options & 3) {
        case 0: path = g_interpreterDir + "/QVTRUN"; break;
        case 1: path = "QVTRUN"; break;
        case 2: path = strings[0]; break;
        default: path = g_interpreterDir + "/" + strings[0]; break;
    }
    CheckLoadAndExec(path, strings, options);
    return 0;
}
