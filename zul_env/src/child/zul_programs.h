/*
 * The helper programs that the library starts directly, by absolute path,
 * so that neither PATH nor a shell decides what runs.
 */
#ifndef ZUL_CHILD_PROGRAMS_H
#define ZUL_CHILD_PROGRAMS_H

#ifndef ZUL_SHA256SUM_PROGRAM
#define ZUL_SHA256SUM_PROGRAM "/usr/bin/sha256sum"
#endif
#ifndef ZUL_FILE_PROGRAM
#define ZUL_FILE_PROGRAM "/usr/bin/file"
#endif
#ifndef ZUL_SHELL_PROGRAM
#define ZUL_SHELL_PROGRAM "/bin/sh"
#endif

#endif
