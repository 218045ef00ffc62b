// A small client program that links the client runtime library and uses each
// of its areas once.
#include <clientrte/clientrte.h>

#include <cstdio>

#include "demos.hpp"

int main()
{
    std::printf("clientrte %s example client\n", CLIENTRTE_VERSION);
    const struct {
        const char *name;
        bool (*run)();
    } demos[] = {
        {"encoding", DemoEncoding}, {"decimal", DemoDecimal}, {"crypto", DemoCrypto},
        {"trace", DemoTrace},       {"sys", DemoSys},         {"services", DemoServices},
        {"identity", DemoIdentity},
    };
    int failed = 0;
    for (const auto &d : demos) {
        std::printf("== %s\n", d.name);
        if (!d.run()) {
            std::printf("%s: FAILED\n", d.name);
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
