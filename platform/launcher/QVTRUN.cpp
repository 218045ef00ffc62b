/*
 * Stand-in for the interpreter QVTRUN that qvtreg starts. It runs no script:
 * it reports what it received -- its argument vector, one argument a line,
 * LD_LIBRARY_PATH and, when "--TmpLDPath" names a staging directory, the
 * links in it with their targets -- and exits 0.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

/* The target of the symbolic link at path, or "" when it is not one. */
std::string LinkTarget(const std::string &path)
{
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = readlink(path.c_str(), &target[0], target.size());
        if (n < 0) {
            return std::string();
        }
        if (static_cast<size_t>(n) < target.size()) {
            target.resize(static_cast<size_t>(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

void ReportStaging(const char *dir)
{
    std::printf("staging directory: %s\n", dir);
    DIR *d = opendir(dir);
    if (d == nullptr) {
        std::printf("  cannot read it: %s\n", std::strerror(errno));
        return;
    }
    std::vector<std::string> names;
    while (const dirent *e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            names.emplace_back(e->d_name);
        }
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        const std::string target = LinkTarget(std::string(dir) + "/" + name);
        if (target.empty()) {
            std::printf("  %s (not a link)\n", name.c_str());
        } else {
            std::printf("  %s -> %s\n", name.c_str(), target.c_str());
        }
    }
}

}  // namespace

int main(int argc, char **argv)
{
    std::printf("QVTRUN stand-in interpreter: %d arguments\n", argc);
    const char *staging = nullptr;
    for (int i = 0; i < argc; ++i) {
        std::printf("  argv[%d] = %s\n", i, argv[i]);
        if (std::strcmp(argv[i], "--TmpLDPath") == 0 && i + 1 < argc) {
            staging = argv[i + 1];
        }
    }
    const char *ldPath = std::getenv("LD_LIBRARY_PATH");
    if (ldPath != nullptr) {
        std::printf("LD_LIBRARY_PATH = %s\n", ldPath);
    } else {
        std::printf("LD_LIBRARY_PATH is not set\n");
    }
    if (staging != nullptr) {
        ReportStaging(staging);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
