/* KORVAErr_MessageOutput.h -- last stage of message printing, with a replaceable hook. */
#ifndef KORVAERR_MESSAGEOUTPUT_H
#define KORVAERR_MESSAGEOUTPUT_H

#include <stdarg.h>

#ifdef __cplusplus
extern "C" {
#endif

/* KORVAErr_MessageOutputCall is a message output hook. It receives the
 * arguments of KORVAErr_MessageOutput unchanged, with `args` positioned at
 * the first argument after `format`; it may consume `args` once (vprintf and
 * the like) and must not call va_end on it. */
typedef void (*KORVAErr_MessageOutputCall)(int context, int number, int type, const char *label,
                                           const char *format, va_list args);

/* KORVAErr_SetMessageOutputCall installs `call` as the process-wide hook
 * (null removes it and restores the built-in output) and returns the hook
 * installed before, or null. A plain pointer store: install the hook before
 * other threads print messages. */
KORVAErr_MessageOutputCall KORVAErr_SetMessageOutputCall(KORVAErr_MessageOutputCall call);

/* KORVAErr_GetMessageOutputCall returns the installed hook, or null. */
KORVAErr_MessageOutputCall KORVAErr_GetMessageOutputCall(void);

/* KORVAErr_MessageOutput outputs one message: `number` is the message
 * number, `type` selects the type label, `label` names the message's source,
 * `format` and the arguments after it form the text as for printf, and
 * `context` goes to the hook untouched. With a hook installed, the hook gets
 * the message and nothing else is printed. Otherwise one line goes to
 * standard output (buffered, in three printf/vprintf calls, so lines of
 * concurrent callers may interleave):
 *     "%3s %-6d %-8s " with type label, number and label, the text, "\n"
 * The type label is "ERR" for types 0 and 1, "WNG" for 2, three blanks for 3
 * and "ERR" for every other value; longer numbers and labels widen their
 * fields. A null label prints as an empty one and a null format as an empty
 * text. Output errors are ignored; nothing is reported. */
void KORVAErr_MessageOutput(int context, int number, int type, const char *label,
                            const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 5, 6)))
#endif
    ;

#ifdef __cplusplus
}
#endif
#endif /* KORVAERR_MESSAGEOUTPUT_H */
