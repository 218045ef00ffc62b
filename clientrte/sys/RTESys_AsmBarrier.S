/*
 * RTESys_AsmBarrier -- memory barriers, leaf routines without a stack frame:
 *
 *   RTESys_MemoryBarrier       loads before loads and stores, stores before
 *                              stores (not stores before loads)
 *   RTESys_ReadMemoryBarrier   loads before loads and stores
 *   RTESys_WriteMemoryBarrier  stores before stores
 *
 * SPARC V9 issues membar with exactly these masks. AArch64 uses dmb ish,
 * dmb ishld and dmb ishst, which give these orderings (dmb ish more). x86-64
 * keeps all three orderings for ordinary memory by itself; the routines
 * return at once, and being a call they keep the compiler from moving the
 * caller's accesses across them.
 */

#include "RTESys_Asm.h"

#if defined(__sparc__) && defined(__arch64__)

    TEXT_SECTION

FUNCTION(RTESys_MemoryBarrier)
    membar  #LoadLoad | #LoadStore | #StoreStore
    retl
     nop
END(RTESys_MemoryBarrier)

FUNCTION(RTESys_ReadMemoryBarrier)
    membar  #LoadLoad | #LoadStore
    retl
     nop
END(RTESys_ReadMemoryBarrier)

FUNCTION(RTESys_WriteMemoryBarrier)
    membar  #StoreStore
    retl
     nop
END(RTESys_WriteMemoryBarrier)

    .section .note.GNU-stack,"",@progbits

#elif defined(__x86_64__)

    TEXT_SECTION

FUNCTION(RTESys_MemoryBarrier)
    ret
END(RTESys_MemoryBarrier)

FUNCTION(RTESys_ReadMemoryBarrier)
    ret
END(RTESys_ReadMemoryBarrier)

FUNCTION(RTESys_WriteMemoryBarrier)
    ret
END(RTESys_WriteMemoryBarrier)

    .section .note.GNU-stack,"",@progbits

#elif defined(__aarch64__)

    TEXT_SECTION

FUNCTION(RTESys_MemoryBarrier)
    dmb     ish
    ret
END(RTESys_MemoryBarrier)

FUNCTION(RTESys_ReadMemoryBarrier)
    dmb     ishld
    ret
END(RTESys_ReadMemoryBarrier)

FUNCTION(RTESys_WriteMemoryBarrier)
    dmb     ishst
    ret
END(RTESys_WriteMemoryBarrier)

    .section .note.GNU-stack,"",%progbits

#else
#error "RTESys_AsmBarrier.S: no memory barrier sequence for this processor; the build takes RTESys_AsmBarrier.cpp instead"
#endif
