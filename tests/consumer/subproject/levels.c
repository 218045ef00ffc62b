/* Compiled with the client's C99, raised to C11 by the library's target. */
#include <clientrte/clientrte.h>

_Static_assert(__STDC_VERSION__ >= 201112L, "the library's target asks for C11");

int LevelsCxx(void);

int main(void) { return LevelsCxx(); }
