/* RTESys_NumberOfCPU.h -- the number of processors, from the runtime outside
 * this library. */
#ifndef RTESYS_NUMBEROFCPU_H
#define RTESYS_NUMBEROFCPU_H

#ifdef __cplusplus
extern "C" {
#endif

/* RTESys_NumberOfCPU returns the number of processors the calling process
 * may run on (at least 1). */
unsigned int RTESys_NumberOfCPU(void);

#ifdef __cplusplus
}
#endif
#endif /* RTESYS_NUMBEROFCPU_H */
