/*
 * helpers -- path, library staging and start functions of the launcher.
 * The launcher links against libc only: strings are plain heap buffers sized
 * to what they hold, and nothing here needs the C++ runtime.
 */
#include "helpers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

/* The fall-back temporary areas, tried in this order when TMP is not set. A
 * test build points them at places that do not exist. */
#ifndef QVTREG_VAR_TMP_DIR
#define QVTREG_VAR_TMP_DIR "/var/tmp"
#endif
#ifndef QVTREG_TMP_DIR
#define QVTREG_TMP_DIR "/tmp"
#endif

namespace {

/* The working directory is read with this limit; a longer one is a failure. */
const size_t kCwdLimit = 1024;

/* The libraries the interpreter loads at start, with the upper-case names
 * under which an installation medium may hold them. */
struct LibraryName {
    const char *proper;
    const char *alternate;
};

const LibraryName kLibraries[] = {
    {"libwx_gtk-2.4.so", "WXWIN.SO"},
    {"libperl.so", "LIBPERL.SO"},
    {"Wx.so", "WX.SO"},
    {"Grid.so", "GRID.SO"},
};
const size_t kLibraryCount = sizeof kLibraries / sizeof kLibraries[0];

/* A piece of text for Concat: the first `length` characters of `text`. */
struct Piece {
    const char *text;
    size_t length;
};

Piece Whole(const char *text) { return {text, std::strlen(text)}; }

/* The pieces one after the other in a new heap string; null when out of memory. */
char *Concat(std::initializer_list<Piece> pieces)
{
    size_t total = 1;
    for (const Piece &p : pieces) {
        total += p.length;
    }
    char *result = static_cast<char *>(std::malloc(total));
    if (result == nullptr) {
        return nullptr;
    }
    char *out = result;
    for (const Piece &p : pieces) {
        std::memcpy(out, p.text, p.length);
        out += p.length;
    }
    *out = '\0';
    return result;
}

char *Join(const char *a, const char *b, const char *c)
{
    return Concat({Whole(a), Whole(b), Whole(c)});
}

/* The last "/" of name, or its last backslash when it holds no "/". */
const char *LastSeparator(const char *name)
{
    const char *sep = std::strrchr(name, '/');
    return sep != nullptr ? sep : std::strrchr(name, '\\');
}

bool IsUsable(const char *path) { return access(path, R_OK | X_OK) == 0; }

bool Exists(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

/* Reads the working directory into cwd, which holds kCwdLimit + 1 bytes. */
bool ReadCwd(char *cwd) { return getcwd(cwd, kCwdLimit) != nullptr; }

/* The first non-empty entry of the search list `list` (":"-separated) for
 * which the entry, "/" and `file` is usable, as a heap string. Null when none
 * fits or memory runs out. */
char *FindInPathList(const char *list, const char *file)
{
    char *copy = strdup(list);
    if (copy == nullptr) {
        return nullptr;
    }
    char *found = nullptr;
    char *rest = nullptr;
    for (char *entry = strtok_r(copy, ":", &rest); entry != nullptr;
         entry = strtok_r(nullptr, ":", &rest)) {
        char *candidate = Join(entry, "/", file);
        if (candidate == nullptr) {
            break;
        }
        const bool usable = IsUsable(candidate);
        std::free(candidate);
        if (usable) {
            found = strdup(entry);
            break;
        }
    }
    std::free(copy);
    return found;
}

const char *AlternateName(const char *proper)
{
    for (const LibraryName &lib : kLibraries) {
        if (std::strcmp(lib.proper, proper) == 0) {
            return lib.alternate;
        }
    }
    return nullptr;
}

/* What a candidate temporary area is to the caller. */
enum class AreaKind {
    Private, /* a directory only the caller and root control */
    Shared,  /* a directory someone else controls, or a path that holds ":" */
    Missing, /* not a directory that exists */
};

/* True when the directory of status `st` is one that only the caller and
 * root control: it belongs to one of them, and group and others cannot write
 * it unless the sticky bit keeps them to entries of their own. */
bool OnlyCallerControls(const struct stat &st)
{
    if (st.st_uid != geteuid() && st.st_uid != 0) {
        return false;
    }
    return (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0;
}

/* Classifies `area`, an absolute path without symbolic links (see
 * ResolvedArea). A ":" would split the staging directory's LD_LIBRARY_PATH
 * entry in two. The area and every folder above it must be controlled by the
 * caller or root only (see OnlyCallerControls): someone else who could rename
 * the staging directory, the area or a folder above it could put a library
 * of their own in its place. */
AreaKind ClassifyArea(const char *area)
{
    if (std::strchr(area, ':') != nullptr) {
        return AreaKind::Shared;
    }
    struct stat st;
    if (stat(area, &st) != 0 || !S_ISDIR(st.st_mode)) {
        return AreaKind::Missing;
    }
    char *path = strdup(area);
    if (path == nullptr) {
        return AreaKind::Shared;
    }
    AreaKind kind = AreaKind::Private;
    for (;;) {
        if (lstat(path, &st) != 0 || !OnlyCallerControls(st)) {
            kind = AreaKind::Shared;
            break;
        }
        char *slash = std::strrchr(path, '/');
        if (slash == nullptr || path[1] == '\0') {
            break; /* "/" was the last */
        }
        slash[slash == path ? 1 : 0] = '\0';
    }
    std::free(path);
    return kind;
}

/* The area `path` as a new heap string without symbolic links, ".", ".."
 * or repeated "/", so that the staging directory's path names the folders
 * that ClassifyArea checked and no link that someone else could point
 * elsewhere later. Null when `path` names nothing that exists (or memory
 * runs out). */
char *ResolvedArea(const char *path) { return realpath(path, nullptr); }

/* The absolute form of `path` as a new heap string: a relative path goes
 * under the working directory. Null when the working directory cannot be
 * read or memory runs out. */
char *AbsolutePath(const char *path)
{
    if (path[0] == '/') {
        return strdup(path);
    }
    char cwd[kCwdLimit + 1];
    if (!ReadCwd(cwd)) {
        return nullptr;
    }
    return Join(cwd, "/", path);
}

/* The outcome of choosing the temporary area. */
enum class AreaChoice {
    Found,       /* *area holds the area's absolute path */
    None,        /* there is no temporary area */
    Unavailable, /* TMP names no directory, or memory ran out */
};

/* Chooses the temporary area and stores its absolute path, a new heap
 * string, in *area: TMP when set and not empty, otherwise the first writable
 * fall-back area, each as ResolvedArea gives it. An area that is not private
 * to the caller (see ClassifyArea), or a relative TMP whose absolute form
 * cannot be made, is passed over as if it were not there. A TMP that names
 * no directory is still the choice, and no staging directory can be made; it
 * is not taken over by a fall-back area. */
AreaChoice ChooseTemporaryArea(char **area)
{
    *area = nullptr;
    const char *tmp = std::getenv("TMP");
    if (tmp != nullptr && *tmp != '\0') {
        char *absolute = AbsolutePath(tmp);
        char *resolved = absolute != nullptr ? ResolvedArea(absolute) : nullptr;
        const AreaKind kind = absolute == nullptr   ? AreaKind::Shared
                              : resolved == nullptr ? AreaKind::Missing
                                                    : ClassifyArea(resolved);
        std::free(absolute);
        if (kind == AreaKind::Private) {
            *area = resolved;
            return AreaChoice::Found;
        }
        std::free(resolved);
        if (kind == AreaKind::Missing) {
            return AreaChoice::Unavailable;
        }
    }
    for (const char *fallBack : {QVTREG_VAR_TMP_DIR, QVTREG_TMP_DIR}) {
        if (access(fallBack, W_OK) != 0) {
            continue;
        }
        char *resolved = ResolvedArea(fallBack);
        if (resolved != nullptr && ClassifyArea(resolved) == AreaKind::Private) {
            *area = resolved;
            return AreaChoice::Found;
        }
        std::free(resolved);
    }
    return AreaChoice::None;
}

/* Folds the interpreter directory `dir`, taken from `path`, into an absolute
 * one: a leading "./" of the path stands for the working directory, a single
 * leading "../" for its parent, and any other relative directory goes under
 * the working directory. Returns a new heap string; null after a message when
 * the working directory cannot be read or memory runs out. */
char *AbsoluteDir(const char *path, const char *dir)
{
    const bool dotSlash = std::strncmp(path, "./", 2) == 0;
    const bool dotDotSlash = std::strncmp(path, "../", 3) == 0;
    if (!dotSlash && !dotDotSlash && dir[0] == '/') {
        char *copy = strdup(dir);
        if (copy == nullptr) {
            std::fprintf(stderr, "cannot allocate memory\n");
        }
        return copy;
    }
    char cwd[kCwdLimit + 1];
    if (!ReadCwd(cwd)) {
        std::fprintf(stderr, "cannot get working directory: %s\n", std::strerror(errno));
        return nullptr;
    }
    char *result;
    if (dotSlash) {
        /* dir is "." or begins with "./". */
        result = Concat({Whole(cwd), Whole(dir + 1)});
    } else if (dotDotSlash) {
        /* dir is ".." or begins with "../". */
        const char *last = std::strrchr(cwd, '/');
        size_t parentLength = last != nullptr ? static_cast<size_t>(last - cwd) : std::strlen(cwd);
        if (parentLength == 0 && dir[2] == '\0') {
            /* The parent of a directory just below the root is the root. */
            parentLength = 1;
        }
        result = Concat({{cwd, parentLength}, Whole(dir + 2)});
    } else {
        result = Join(cwd, "/", dir);
    }
    if (result == nullptr) {
        std::fprintf(stderr, "cannot allocate memory\n");
    }
    return result;
}

}  // namespace

extern "C" {

char *getAbsPath(const char *name)
{
    if (name == nullptr || *name == '\0') {
        return nullptr;
    }
    const char *sep = LastSeparator(name);
    const Piece dirPart = {name, sep != nullptr ? static_cast<size_t>(sep - name) : 0};
    if (sep != nullptr && name[0] == '/') {
        return Concat({dirPart});
    }
    if (sep != nullptr) {
        char cwd[kCwdLimit + 1];
        if (!ReadCwd(cwd)) {
            return nullptr;
        }
        return Concat({Whole(cwd), Whole("/"), dirPart});
    }
    const char *pathList = std::getenv("PATH");
    if (pathList == nullptr) {
        return nullptr;
    }
    return FindInPathList(pathList, name);
}

char *getRelPath(const char *name)
{
    if (name == nullptr) {
        return nullptr;
    }
    const char *sep = LastSeparator(name);
    if (sep == nullptr) {
        return nullptr;
    }
    return Concat({{name, static_cast<size_t>(sep - name)}});
}

char *getProgName(const char *name)
{
    if (name == nullptr) {
        return nullptr;
    }
    const char *sep = LastSeparator(name);
    char *prog = strdup(sep != nullptr ? sep + 1 : name);
    if (prog == nullptr) {
        return nullptr;
    }
    char *dot = std::strrchr(prog, '.');
    if (dot != nullptr) {
        *dot = '\0';
    }
    return prog;
}

int hasMainSymbolInArgv(int argc, char **argv)
{
    if (argv == nullptr) {
        return 0;
    }
    for (const char *whole : {"-main", "--main"}) {
        for (int i = 1; i < argc - 1; ++i) {
            if (argv[i] != nullptr && std::strcmp(argv[i], whole) == 0) {
                return 1;
            }
        }
    }
    for (const char *prefix : {"-main=", "--main="}) {
        const size_t length = std::strlen(prefix);
        for (int i = 1; i < argc; ++i) {
            if (argv[i] != nullptr && std::strncmp(argv[i], prefix, length) == 0) {
                return 1;
            }
        }
    }
    return 0;
}

int PrepareLibs(const char *dir, char **libs, char **tmpDir)
{
    for (char **lib = libs; *lib != nullptr; ++lib) {
        char *present = Join(dir, "/", *lib);
        if (present == nullptr) {
            return -1;
        }
        const bool found = Exists(present);
        std::free(present);
        if (found) {
            continue;
        }
        const char *alternate = AlternateName(*lib);
        if (alternate == nullptr) {
            std::fprintf(stderr, "PrepareLibs(): unkown lib: %s\n", *lib);
            return -1;
        }
        char *target = Join(dir, "/", alternate);
        if (target == nullptr) {
            return -1;
        }
        if (!Exists(target)) {
            std::free(target);
            continue;
        }
        if (*tmpDir == nullptr) {
            char *area = nullptr;
            const AreaChoice choice = ChooseTemporaryArea(&area);
            if (choice != AreaChoice::Found) {
                std::free(target);
                if (choice == AreaChoice::None) {
                    std::fprintf(stderr, "PrepareLibs(): no tmp dir found\n");
                }
                return -1;
            }
            /* mkdtemp makes a new directory of mode 0700 in one step and never
             * reuses an existing entry. */
            char *staging = Join(area, "/", "QVTLDXXXXXX");
            std::free(area);
            if (staging == nullptr || mkdtemp(staging) == nullptr) {
                std::free(staging);
                std::free(target);
                return -1;
            }
            *tmpDir = staging;
        }
        char *link = Join(*tmpDir, "/", *lib);
        if (link != nullptr) {
            if (symlink(target, link) != 0) {
                /* An entry of that name that is already there stays. */
            }
        }
        std::free(link);
        std::free(target);
        if (link == nullptr) {
            return -1;
        }
    }
    return 0;
}

int LoadAndExec(const char *path, int count, char **args, char ** /* envp */)
{
    if (path == nullptr || args == nullptr || count < 1) {
        /* Without an entry 0 there is nothing to put the path in. */
        return -1;
    }
    char *copy = strdup(path);
    if (copy == nullptr) {
        std::fprintf(stderr, "cannot allocate memory\n");
        return -1;
    }
    char *slash = std::strrchr(copy, '/');
    if (slash == copy) {
        /* An interpreter in the root directory: its directory is "/". */
        slash[1] = '\0';
    } else if (slash != nullptr) {
        *slash = '\0';
    } else {
        std::free(copy);
        const char *pathList = std::getenv("PATH");
        copy = pathList != nullptr ? FindInPathList(pathList, "QVTRUN") : nullptr;
        if (copy == nullptr) {
            return -1;
        }
    }
    char *dir = AbsoluteDir(path, copy);
    std::free(copy);
    if (dir == nullptr) {
        return -1;
    }
    if (std::strchr(dir, ':') != nullptr) {
        /* LD_LIBRARY_PATH would split it in two, the part after the ":" a
         * relative entry that names whatever the working directory holds. */
        std::fprintf(stderr, "cannot put %s into LD_LIBRARY_PATH: it holds \":\"\n", dir);
        std::free(dir);
        return -1;
    }

    char *libs[kLibraryCount + 1];
    for (size_t i = 0; i < kLibraryCount; ++i) {
        libs[i] = const_cast<char *>(kLibraries[i].proper);
    }
    libs[kLibraryCount] = nullptr;
    char *tmpDir = nullptr;
    /* The start goes on with or without a staging directory. */
    (void)PrepareLibs(dir, libs, &tmpDir);

    char **vector = args;
    char **staged = nullptr;
    char *entry = nullptr;
    bool ok = true;
    if (tmpDir != nullptr && *tmpDir != '\0') {
        char *grown = Join(dir, ":", tmpDir);
        staged = static_cast<char **>(
            std::malloc((static_cast<size_t>(count) + 3) * sizeof *staged));
        ok = grown != nullptr && staged != nullptr;
        std::free(dir);
        dir = grown;
        if (ok) {
            std::memcpy(staged, args, static_cast<size_t>(count) * sizeof *staged);
            staged[count] = const_cast<char *>("--TmpLDPath");
            staged[count + 1] = tmpDir;
            staged[count + 2] = nullptr;
            vector = staged;
        }
    }
    const char *previous = std::getenv("LD_LIBRARY_PATH");
    if (ok && previous != nullptr && *previous != '\0') {
        char *grown = Join(dir, ":", previous);
        std::free(dir);
        dir = grown;
        ok = dir != nullptr;
    }
    if (ok) {
        /* The environment keeps pointing at the entry: it is never freed. */
        entry = Join("LD_LIBRARY_PATH", "=", dir);
        ok = entry != nullptr && putenv(entry) == 0;
    }
    std::free(dir);
    if (!ok) {
        std::fprintf(stderr, "cannot allocate memory\n");
        std::free(entry);
    } else {
        args[0] = const_cast<char *>(path);
        vector[0] = args[0];
        execv(path, vector);
        const int error = errno;
        std::fprintf(stderr, "cannot exec %s: %s\n", path, std::strerror(error));
    }
    std::free(staged);
    std::free(tmpDir);
    return -1;
}

}  // extern "C"
