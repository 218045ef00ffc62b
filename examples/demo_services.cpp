/*
 * Checks that a page number survives being saved and restored, and that a router string yields its
 * database host and service. The results are printed, then compared with the expected values.
 */
#include <clientrte/clientrte.h>

#include <cstdio>
#include <cstring>

#include "demos.hpp"

bool DemoServices()
{
    const int page = 4711;
    const int saved = eo54SavablePageNo(page);
    std::printf("page %d is stored as %08x and restores to %d\n", page,
                static_cast<unsigned int>(saved), eo54RestoredPageNo(saved));

    const char *const route = "/H/gateway/S/7200/H/dbhost/S/7210";
    char node[68];
    short service = 0;
    // The last hop counts: dbhost and 7210, not gateway and 7200. node has no initial value, so
    // later uses depend on isRoute.
    const bool isRoute = eo40NiIsHopbridgeSring(route) == 1 &&
                         eo40NiExtractDBNodeFromHopbridgeSring(route, node) == 1 &&
                         eo40NiExtractServiceFromHopbridgeSring(route, &service) == 1;
    if (isRoute) {
        std::printf("router string %s reaches host %s, service %d\n", route, node, service);
    }
    return eo54RestoredPageNo(saved) == page && isRoute && std::strcmp(node, "dbhost") == 0 &&
           service == 7210;
}
