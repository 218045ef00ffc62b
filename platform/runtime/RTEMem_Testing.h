/* RTEMem_Testing.h -- test seams of the raw allocator stand-in (not installed). */
#ifndef RTEMEM_TESTING_H
#define RTEMEM_TESTING_H

#ifdef __cplusplus
extern "C" {
#endif

/* RTEMem_TestingBlocksOut returns the number of blocks of
 * RTEMem_Allocator::Instance() that are allocated and not yet given back. */
long RTEMem_TestingBlocksOut(void);

/* RTEMem_TestingFailAfter makes the process-wide allocator return null for
 * the allocation after the next `count` successful ones (0: the very next
 * one fails, once); a negative count turns the switch off. */
void RTEMem_TestingFailAfter(long count);

#ifdef __cplusplus
}
#endif
#endif /* RTEMEM_TESTING_H */
