/*
 * QVTReg -- main of the launcher qvtreg. It finds the interpreter QVTRUN
 * beside itself (or in the sibling directory ../install/), completes the
 * command line with the program name and, unless the caller chose one, the
 * application's entry point, and hands over to LoadAndExec. It returns only
 * when the interpreter cannot be started, so that the exit status is 255.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "helpers.h"

namespace {

const char kInterpreter[] = "QVTRUN";
const char kFallbackDir[] = "../install/";
const char kProgramNameOption[] = "--programname";
const char kProgramName[] = "qvtreg";
const char kMainOption[] = "--main";
const char kEntryPoint[] = "KORVA::Install::App::Reg::main";
const char kFallbackMarker[] = "-installed_qvtrun_used";
const char kSeparator[] = "/";

/* dir, "/", middle and the interpreter's name in a new heap string. */
char *InterpreterPath(const char *dir, const char *middle)
{
    const size_t dirLength = std::strlen(dir);
    const size_t middleLength = std::strlen(middle);
    char *path = static_cast<char *>(
        std::malloc(dirLength + 1 + middleLength + sizeof kInterpreter));
    if (path != nullptr) {
        std::memcpy(path, dir, dirLength);
        std::memcpy(path + dirLength, kSeparator, 1);
        std::memcpy(path + dirLength + 1, middle, middleLength);
        std::memcpy(path + dirLength + 1 + middleLength, kInterpreter, sizeof kInterpreter);
    }
    return path;
}

bool IsUsable(const char *path) { return access(path, R_OK | X_OK) == 0; }

}  // namespace

int main(int argc, char **argv, char **envp)
{
    /* Without any argument there is no argument 0 to find the launcher by. */
    const char *arg0 = argc > 0 ? argv[0] : nullptr;

    char *relDir = getRelPath(arg0);
    char *path = nullptr;
    if (relDir != nullptr && *relDir != '\0') {
        path = InterpreterPath(relDir, "");
    }
    char *absDir = nullptr;
    bool fallback = false;
    if (path == nullptr || !IsUsable(path)) {
        std::free(path);
        path = nullptr;
        absDir = getAbsPath(arg0);
        if (absDir == nullptr) {
            std::printf("cannot find path for arg0: %s\n", arg0 != nullptr ? arg0 : "");
            std::free(relDir);
            return -1;
        }
        path = InterpreterPath(absDir, "");
        if (path != nullptr && !IsUsable(path)) {
            /* The installed interpreter is taken without a test; a missing one
             * fails when it is started. */
            std::free(path);
            path = InterpreterPath(absDir, kFallbackDir);
            fallback = true;
        }
    }

    const bool addMain = hasMainSymbolInArgv(argc, argv) == 0;
    const size_t slots = static_cast<size_t>(argc) + 3 + (addMain ? 2 : 0) + (fallback ? 1 : 0);
    char **vector = path != nullptr ? static_cast<char **>(std::malloc(slots * sizeof *vector))
                                    : nullptr;
    int result = -1;
    if (vector == nullptr) {
        std::fprintf(stderr, "cannot allocate memory\n");
    } else {
        size_t n = 0;
        for (int i = 0; i < argc; ++i) {
            vector[n++] = argv[i];
        }
        vector[n++] = const_cast<char *>(kProgramNameOption);
        vector[n++] = const_cast<char *>(kProgramName);
        if (addMain) {
            vector[n++] = const_cast<char *>(kMainOption);
            vector[n++] = const_cast<char *>(kEntryPoint);
        }
        if (fallback) {
            vector[n++] = const_cast<char *>(kFallbackMarker);
        }
        vector[n] = nullptr;
        result = LoadAndExec(path, static_cast<int>(n), vector, envp);
    }
    std::free(vector);
    std::free(path);
    std::free(absDir);
    std::free(relDir);
    return result;
}
