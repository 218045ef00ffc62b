/* The umbrella header compiles as C11 and its free functions link from C. */
#include <clientrte/clientrte.h>

#include <stdio.h>

/* The platform's own calls stay out of the umbrella: a client may use their
 * names for something else. */
typedef double hrtime_t;
static int yield(int n) { return n + 1; }
static hrtime_t gethrtime(void) { return 0.5; }

int main(void)
{
    if (yield(1) != 2 || gethrtime() != 0.5) {
        puts("client's own yield or gethrtime not called");
        return 1;
    }
    if (eo54RestoredInt4(eo54SavableInt4(0x11223344)) != 0x11223344) {
        puts("savable integer does not restore");
        return 1;
    }
    return 0;
}
