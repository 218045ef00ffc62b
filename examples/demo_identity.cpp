// Identity of the library and of the process: version string, build number
// and terminal identifier, each from its fixed-length field.
#include <clientrte/clientrte.h>

#include <cstdio>
#include <cstring>

#include "demos.hpp"

namespace {

// The field's text without its trailing blanks.
void PrintField(const char *label, const char *field, int length)
{
    while (length > 0 && field[length - 1] == ' ') {
        --length;
    }
    std::printf("%-16s \"%.*s\"\n", label, length, field);
}

}  // namespace

bool DemoIdentity()
{
    char version[41];
    sqlversion(version);
    version[40] = '\0';
    PrintField("version", version, 40);

    char marker = 'x';
    unsigned long number = 0;
    const char *build = RTEBuildNumberEx(&marker, &number);
    std::printf("%-16s %s (%lu)\n", "build number", build, number);

    char termid[18];
    sqltermid(termid);
    PrintField("terminal id", termid, sizeof termid);

    return std::strstr(version, build) != nullptr && marker == ' ' && number == 123130190UL;
}
