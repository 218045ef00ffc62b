/* RTESys_AtomicModify.h -- atomic addition, from the runtime outside this
 * library. */
#ifndef RTESYS_ATOMICMODIFY_H
#define RTESYS_ATOMICMODIFY_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* RTESys_AtomicModifyInt8 adds `amount` to `*value` in one atomic step;
 * `value` is 8-byte aligned. */
void RTESys_AtomicModifyInt8(int64_t *value, int64_t amount);

#ifdef __cplusplus
}
#endif
#endif /* RTESYS_ATOMICMODIFY_H */
