/* helpers.h -- path, library staging and start functions of the launcher qvtreg. */
#ifndef QVTREG_HELPERS_H
#define QVTREG_HELPERS_H

#ifdef __cplusplus
extern "C" {
#endif

/* getAbsPath returns the directory of the program `name` (the launcher's
 * argument 0) without a trailing separator, as a heap string the caller
 * frees. An absolute name gives its directory part ("" for "/prog"); a
 * relative name with a directory part gives the working directory, "/" and
 * that part (a leading "./" or "../" stays); a bare name gives the first
 * `PATH` entry, as written there, that holds a file of that name with read
 * and execute permission. Null when `name` is null or empty, when the working
 * directory is longer than 1024 bytes or cannot be read, when `PATH` is unset
 * or no entry fits, and when memory runs out. */
char *getAbsPath(const char *name);

/* getRelPath returns the directory part of `name` as written, without the
 * separator, as a heap string the caller frees; "" for "/prog". The separator
 * is the last "/", or the last backslash in a name without any "/". Null when
 * `name` is null, holds no separator, or memory runs out. */
char *getRelPath(const char *name);

/* getProgName returns the last component of `name` with its last extension
 * cut off ("/opt/kit/qvtreg.sh" gives "qvtreg", "a.b.c" gives "a.b"), as a
 * heap string the caller frees. Null when `name` is null or memory runs out. */
char *getProgName(const char *name);

/* hasMainSymbolInArgv returns 1 when argv[1] to argv[argc-1] already choose
 * an entry point: a whole "-main" or "--main" followed by another argument,
 * or an argument beginning with "-main=" or "--main=". Otherwise 0. Argument 0
 * is never looked at. */
int hasMainSymbolInArgv(int argc, char **argv);

/* PrepareLibs makes each library of the null-terminated list `libs` (proper
 * names) findable for the interpreter in the absolute directory `dir`: a
 * library present there under its proper name needs nothing; one present only
 * under its upper-case alternate name gets a symbolic link under the proper
 * name in a staging directory, created once (mode 0700, "QVTLDXXXXXX" in the
 * temporary area) and stored as a heap string in *tmpDir (null on the first
 * call), which later names reuse. A library under neither name is skipped.
 *
 * The temporary area is `TMP` made absolute (a relative value goes under the
 * working directory), else "/var/tmp" or "/tmp" when writable, each with its
 * symbolic links resolved. An area whose path holds ":", or that or a folder
 * above which belongs to another user than the caller or root or can be
 * written by group or others without the sticky bit, is passed over as if it
 * were unset, so that nobody else can swap the staging directory. A `TMP`
 * that names no directory is not replaced: nothing is staged.
 *
 * Returns 0 after the whole list; -1 with a message on standard error for a
 * name outside the library table or when no temporary area exists; -1
 * without a message when the staging directory cannot be created or memory
 * runs out. */
int PrepareLibs(const char *dir, char **libs, char **tmpDir);

/* LoadAndExec starts the interpreter at `path` (absolute, or relative to the
 * working directory) with the argument vector `args` of `count` entries
 * before its closing null; entry 0 is replaced with `path`. It stages the
 * interpreter's libraries (PrepareLibs; "--TmpLDPath" and the staging
 * directory are appended to the vector when one exists), puts the absolute
 * interpreter directory and the staging directory in front of
 * `LD_LIBRARY_PATH` and replaces the process with the interpreter. `envp` is
 * not used: the interpreter inherits the process environment. An interpreter
 * directory whose absolute path holds ":" cannot be an entry of
 * `LD_LIBRARY_PATH`: it is refused before anything is staged or started.
 * Returns -1 only when the start fails, after a message on standard error
 * (none when a path without "/" cannot be found through `PATH`). */
int LoadAndExec(const char *path, int count, char **args, char **envp);

#ifdef __cplusplus
}
#endif
#endif /* QVTREG_HELPERS_H */
