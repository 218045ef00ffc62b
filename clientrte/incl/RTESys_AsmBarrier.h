/* RTESys_AsmBarrier.h -- memory barriers (hand-written assembly on SPARC V9,
 * x86-64 and AArch64, the compiler's fences elsewhere). Each orders the
 * caller's memory accesses before the call against those after it. */
#ifndef RTESYS_ASMBARRIER_H
#define RTESYS_ASMBARRIER_H

#ifdef __cplusplus
extern "C" {
#endif

/* RTESys_MemoryBarrier orders earlier loads before later loads and stores,
 * and earlier stores before later stores. It does not order earlier stores
 * before later loads. */
void RTESys_MemoryBarrier(void);

/* RTESys_ReadMemoryBarrier orders earlier loads before later loads and
 * stores. */
void RTESys_ReadMemoryBarrier(void);

/* RTESys_WriteMemoryBarrier orders earlier stores before later stores. */
void RTESys_WriteMemoryBarrier(void);

#ifdef __cplusplus
}
#endif
#endif /* RTESYS_ASMBARRIER_H */
