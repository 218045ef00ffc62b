// Compiled with the client's C++14, raised to C++17 by the library's target.
#include <clientrte/clientrte.h>

static_assert(__cplusplus >= 201703L, "the library's target asks for C++17");

extern "C" int LevelsCxx(void);

extern "C" int LevelsCxx(void) { return 0; }
