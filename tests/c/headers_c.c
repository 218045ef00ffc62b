/* The umbrella header compiles as C11 and its free functions link from C. */
#include <clientrte/clientrte.h>

#include <stdio.h>

int main(void)
{
    if (eo54RestoredInt4(eo54SavableInt4(0x11223344)) != 0x11223344) {
        puts("savable integer does not restore");
        return 1;
    }
    return 0;
}
