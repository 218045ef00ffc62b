/* RTE_ConsoleCommon.h -- texts for console messages. */
#ifndef RTE_CONSOLECOMMON_H
#define RTE_CONSOLECOMMON_H

#ifdef __cplusplus
extern "C" {
#endif

/* RTE_ConsoleUNIXError returns the system's text for the error number
 * `errorCode`, as strerror gives it (also for numbers without a text of
 * their own), or "Unknown error" when strerror returns null. The text is
 * the system's; the caller does not free it. */
const char *RTE_ConsoleUNIXError(const int errorCode);

#ifdef __cplusplus
}
#endif
#endif /* RTE_CONSOLECOMMON_H */
