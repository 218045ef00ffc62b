/* Stand-in for the runtime's atomic addition on 64-bit integers. */
#include "RTESys_AtomicModify.h"

void RTESys_AtomicModifyInt8(int64_t *value, int64_t amount)
{
    __atomic_fetch_add(value, amount, __ATOMIC_SEQ_CST);
}
