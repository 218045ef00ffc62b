#include <clientrte/clientrte.h>

#include <cstdio>

#include "demos.hpp"

bool DemoServices()
{
    const int page = 4711;
    const int saved = eo54SavablePageNo(page);
    std::printf("page %d is stored as %08x and restores to %d\n", page,
                static_cast<unsigned int>(saved), eo54RestoredPageNo(saved));
    return eo54RestoredPageNo(saved) == page;
}
