// The launcher's path functions and its entry-point test on fuzzed names and
// argument vectors, each against a model written from the functions'
// contracts. PATH points only at a scratch tree made at start, so that the
// search looks at known files; every string the functions see sits in a heap
// block of exactly its size, so that a read past its end is caught.
//
// Input: byte 0 chooses the PATH entries (two bits each for four slots),
// byte 1 the argument count and options, the rest is a list of strings
// separated by zero bytes: the first is the name, all of them the vector.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "helpers.h"

#include "FuzzSupport.h"

namespace {

/* The scratch tree: a holds prog and QVTRUN (executable) and ronly (not
 * executable); b holds prog, ronly (executable) and xonly (execute only);
 * missing does not exist. */
std::string g_root;
std::string g_cwd;
/* The PATH of the process, put back after each input so that the sanitizers'
 * helpers stay findable. */
std::string g_savedPath;
bool g_hadPath = false;

/* setenv keeps every value it replaces, so PATH is set through one buffer
 * that stays in the environment and is rewritten in place. */
char g_pathEntry[4096];

void SetPath(const std::string &value)
{
    Check(value.size() + 6 <= sizeof g_pathEntry, "PATH fits its buffer");
    std::memcpy(g_pathEntry, "PATH=", 5);
    std::memcpy(g_pathEntry + 5, value.c_str(), value.size() + 1);
    Check(putenv(g_pathEntry) == 0, "PATH set");
}
const char *const kFileNames[] = {"prog", "QVTRUN", "ronly", "xonly", ".", ".."};
const std::size_t kFileNameCount = sizeof kFileNames / sizeof kFileNames[0];

/* PATH entries the input picks from: absolute scratch directories, one with a
 * trailing separator, one that does not exist, and an empty entry. */
std::vector<std::string> g_entries;
/* g_usable[e][f]: entry e followed by "/" and kFileNames[f] passes the access test. */
std::vector<std::vector<bool>> g_usable;

void MakeFile(const std::string &path, mode_t mode)
{
    std::FILE *f = std::fopen(path.c_str(), "w");
    Check(f != nullptr, "scratch file");
    std::fclose(f);
    Check(chmod(path.c_str(), mode) == 0, "scratch mode");
}

void RemoveScratch()
{
    for (const char *dir : {"a", "b"}) {
        for (std::size_t f = 0; f < 4; ++f) {
            std::remove((g_root + "/" + dir + "/" + kFileNames[f]).c_str());
        }
        rmdir((g_root + "/" + dir).c_str());
    }
    rmdir(g_root.c_str());
}

/* A heap copy of exactly the string's size (terminator included). */
char *Exact(const std::string &s)
{
    char *p = static_cast<char *>(std::malloc(s.size() + 1));
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

const char *LastSeparator(const std::string &name, std::size_t &pos)
{
    pos = name.rfind('/');
    if (pos == std::string::npos) {
        pos = name.rfind('\\');
    }
    return pos == std::string::npos ? nullptr : "";
}

bool Usable(const std::string &entry, const std::string &name)
{
    for (std::size_t e = 0; e < g_entries.size(); ++e) {
        if (g_entries[e] == entry) {
            for (std::size_t f = 0; f < kFileNameCount; ++f) {
                if (name == kFileNames[f]) {
                    return g_usable[e][f];
                }
            }
            return false;
        }
    }
    return false;
}

/* What getAbsPath should find for a name without separator under pathList. */
bool SearchModel(const std::string &pathList, const std::string &name, std::string &found)
{
    std::size_t start = 0;
    while (start <= pathList.size()) {
        std::size_t end = pathList.find(':', start);
        if (end == std::string::npos) {
            end = pathList.size();
        }
        const std::string entry = pathList.substr(start, end - start);
        if (!entry.empty() && Usable(entry, name)) {
            found = entry;
            return true;
        }
        start = end + 1;
    }
    return false;
}

void CheckResult(char *got, bool expectNull, const std::string &expected, const char *what)
{
    if (expectNull) {
        Check(got == nullptr, what);
    } else {
        Check(got != nullptr && expected == got, what);
    }
    std::free(got);
}

void CheckPathFunctions(const std::string &name, const std::string &pathList, bool pathSet)
{
    char *exact = Exact(name);
    std::size_t sep = 0;
    const bool hasSep = LastSeparator(name, sep) != nullptr;
    const std::string dirPart = hasSep ? name.substr(0, sep) : std::string();

    CheckResult(getRelPath(exact), !hasSep, dirPart, "getRelPath");

    std::string prog = hasSep ? name.substr(sep + 1) : name;
    const std::size_t dot = prog.rfind('.');
    if (dot != std::string::npos) {
        prog.resize(dot);
    }
    CheckResult(getProgName(exact), false, prog, "getProgName");

    if (name.empty()) {
        CheckResult(getAbsPath(exact), true, "", "getAbsPath of an empty name");
    } else if (hasSep && name[0] == '/') {
        CheckResult(getAbsPath(exact), false, dirPart, "getAbsPath of an absolute name");
    } else if (hasSep) {
        CheckResult(getAbsPath(exact), false, g_cwd + "/" + dirPart,
                    "getAbsPath of a relative name");
    } else {
        std::string found;
        const bool ok = pathSet && SearchModel(pathList, name, found);
        CheckResult(getAbsPath(exact), !ok, found, "getAbsPath through PATH");
    }
    Check(name == exact, "name left unchanged");
    std::free(exact);
}

bool Model(const std::vector<std::string> &args, int argc)
{
    for (const char *whole : {"-main", "--main"}) {
        for (int i = 1; i < argc - 1; ++i) {
            if (args[static_cast<std::size_t>(i)] == whole) {
                return true;
            }
        }
    }
    for (const char *prefix : {"-main=", "--main="}) {
        for (int i = 1; i < argc; ++i) {
            if (args[static_cast<std::size_t>(i)].compare(0, std::strlen(prefix), prefix) == 0) {
                return true;
            }
        }
    }
    return false;
}

void CheckEntryPointTest(std::vector<std::string> args, unsigned options)
{
    /* The count handed over may be smaller than the vector, zero or negative;
     * entries at and after it are hits that must not be looked at. */
    int argc = static_cast<int>(args.size());
    const unsigned cut = options & 3;
    if (cut == 1 && argc > 0) {
        argc -= 1;
    } else if (cut == 2) {
        argc = (options & 4) != 0 ? 0 : -1 - static_cast<int>(options >> 3);
    }
    if (argc < static_cast<int>(args.size())) {
        args.insert(args.begin() + (argc > 0 ? argc : 0), {"-main=x", "--main", "y"});
    }
    std::vector<char *> argv;
    for (const std::string &a : args) {
        argv.push_back(Exact(a));
    }
    argv.push_back(nullptr);
    const bool expected = argc > 0 && Model(args, argc);
    Check(hasMainSymbolInArgv(argc, argv.data()) == (expected ? 1 : 0), "hasMainSymbolInArgv");
    for (std::size_t i = 0; i < args.size(); ++i) {
        Check(args[i] == argv[i], "argument left unchanged");
        std::free(argv[i]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int * /* argc */, char *** /* argv */)
{
    char dir[] = "/tmp/qvtfuzzXXXXXX";
    Check(mkdtemp(dir) != nullptr, "scratch directory");
    g_root = dir;
    std::atexit(RemoveScratch);
    Check(mkdir((g_root + "/a").c_str(), 0755) == 0 && mkdir((g_root + "/b").c_str(), 0755) == 0,
          "scratch subdirectories");
    MakeFile(g_root + "/a/prog", 0755);
    MakeFile(g_root + "/a/QVTRUN", 0755);
    MakeFile(g_root + "/a/ronly", 0644);
    MakeFile(g_root + "/b/prog", 0755);
    MakeFile(g_root + "/b/ronly", 0755);
    MakeFile(g_root + "/b/xonly", 0111);
    g_entries = {g_root + "/a", g_root + "/b", g_root + "/a/", g_root + "/missing"};
    for (const std::string &e : g_entries) {
        std::vector<bool> row;
        for (const char *f : kFileNames) {
            row.push_back(access((e + "/" + f).c_str(), R_OK | X_OK) == 0);
        }
        g_usable.push_back(row);
    }
    /* The empty entry is the fifth choice; it must be skipped. */
    g_entries.emplace_back();
    g_usable.emplace_back(kFileNameCount, false);

    Check(getRelPath(nullptr) == nullptr && getProgName(nullptr) == nullptr &&
              getAbsPath(nullptr) == nullptr,
          "null names give null");
    const char *path = std::getenv("PATH");
    g_savedPath = path != nullptr ? path : "";
    g_hadPath = path != nullptr;

    char cwd[4096];
    Check(getcwd(cwd, sizeof cwd) != nullptr && std::strlen(cwd) <= 1024, "working directory");
    g_cwd = cwd;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    /* PATH: up to four entries from the five choices; 0 in the top bits unsets it. */
    const unsigned pick = data[0];
    std::string pathList;
    const bool pathSet = pick != 0;
    for (int slot = 0; slot < 4; ++slot) {
        const unsigned choice = (pick >> (2 * slot)) & 3;
        if (slot > 0) {
            pathList += ':';
        }
        /* Slot 3 can take the empty entry or the missing directory instead. */
        pathList += g_entries[slot == 3 ? 3 + (choice & 1) : choice];
    }
    if (pathSet) {
        SetPath(pathList);
    } else {
        unsetenv("PATH");
    }

    const std::vector<std::string> strings = SplitAtZeros(data, size, 2);

    CheckPathFunctions(strings[0], pathList, pathSet);
    CheckEntryPointTest(strings, data[1]);
    if (g_hadPath) {
        SetPath(g_savedPath);
    } else {
        unsetenv("PATH");
    }
    return 0;
}
