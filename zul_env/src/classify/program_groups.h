/*
 * Groups of programs recognised by their short name. For now the make
 * family, whose reads of the random devices are never replaced.
 */
#ifndef ZUL_CLASSIFY_PROGRAM_GROUPS_H
#define ZUL_CLASSIFY_PROGRAM_GROUPS_H

extern "C" {
/* 1 when the name is one of make, cmake, gmake, qmake, dmake, pmake, emake,
 * remake; else 0. */
int zul_process_is_make(const char* name);
}

#endif
