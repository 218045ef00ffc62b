// Replays fuzz inputs through a fuzz target without libFuzzer, so that the
// committed corpus runs as an ordinary test in every build.
// Usage: <target>_replay <file or directory>...
#include <dirent.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);
/* A target's set-up, run once before the first input as libFuzzer does; weak,
 * since most targets have none. */
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

int RunFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    /* A copy of exactly the input's size, so that ASan sees reads past its end. */
    std::vector<std::uint8_t> input(bytes.begin(), bytes.end());
    LLVMFuzzerTestOneInput(input.empty() ? nullptr : input.data(), input.size());
    return 0;
}

int Run(const std::string &path, int &count)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        std::fprintf(stderr, "no such input: %s\n", path.c_str());
        return 1;
    }
    if (!S_ISDIR(st.st_mode)) {
        ++count;
        return RunFile(path);
    }
    DIR *dir = opendir(path.c_str());
    if (dir == nullptr) {
        return 1;
    }
    int rc = 0;
    while (const dirent *e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") {
            rc |= Run(path + "/" + name, count);
        }
    }
    closedir(dir);
    return rc;
}

}  // namespace

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize != nullptr) {
        LLVMFuzzerInitialize(&argc, &argv);
    }
    int rc = 0;
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        rc |= Run(argv[i], count);
    }
    std::printf("replayed %d inputs\n", count);
    return rc;
}
