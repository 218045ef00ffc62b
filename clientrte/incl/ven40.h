/* ven40.h -- the text of the current system error, and the abnormal end of
 * the process. */
#ifndef VEN40_H
#define VEN40_H

#ifdef __cplusplus
extern "C" {
#endif

/* sqlerrs returns the system's text for the current errno: "NO ERROR(0)"
 * when errno is 0, "ERRNO NOT IN sys_errlist[]" when the system has no text.
 * The text is static; the caller does not free it. */
const char *sqlerrs(void);

/* sqlabort ends the process abnormally and never returns. It writes 42
 * blanks, "ABEND: sqlabort called" and a newline (65 characters) to
 * descriptor 1 in one write, bypassing buffered output, then raises SIGFPE
 * and SIGSEGV in the calling thread; with the default signal actions the
 * first ends the process with a core image. A process that survives both is
 * sent SIGFPE, one second later SIGBUS and SIGTRAP, and then waits forever.
 * Each signal is unblocked in the calling thread just before it is raised or
 * sent, so that a blocked signal mask or a thread taking signals with sigwait
 * does not keep the process alive; handlers of the program that return see
 * the signals in this order. */
#ifdef __cplusplus
[[noreturn]]
#else
_Noreturn
#endif
void sqlabort(void);

#ifdef __cplusplus
}
#endif
#endif /* VEN40_H */
