/*
 * Stand-in for the runtime's lookup of the installation-independent
 * configuration directory: the environment variable CLIENTRTE_CONFIG_DIR
 * when set and not empty, else /etc/opt/clientrte. It leaves out the
 * runtime's registry of installations.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "RTE_ServicesPlatform.h"

namespace {

const char kDefaultDirectory[] = "/etc/opt/clientrte";
const char kVariable[] = "CLIENTRTE_CONFIG_DIR";

}  // namespace

bool sqlGetIndependentConfigPath(char *path, int withDelimiter, char *errText)
{
    const char *directory = std::getenv(kVariable);
    if (directory == nullptr || directory[0] == '\0') {
        directory = kDefaultDirectory;
    }
    std::size_t length = std::strlen(directory);
    /* Trailing slashes are dropped; the root stays "/". */
    while (length > 1 && directory[length - 1] == '/') {
        --length;
    }
    const bool isRoot = length == 1 && directory[0] == '/';
    const std::size_t delimiter = withDelimiter == 1 && !isRoot ? 1 : 0;
    if (length + delimiter >= RTE_CONFIG_PATH_SIZE) {
        path[0] = '\0';
        std::snprintf(errText, RTE_ERRTEXT_SIZE, "%s", "configuration directory name too long");
        return false;
    }
    std::memcpy(path, directory, length);
    if (delimiter != 0) {
        path[length] = '/';
    }
    path[length + delimiter] = '\0';
    return true;
}
