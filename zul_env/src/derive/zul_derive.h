/*
 * Values derived from the fixed time and the program's name, the same in
 * every build: the name value, the seed, the derived random number and the
 * derived process id.
 */
#ifndef ZUL_DERIVE_DERIVE_H
#define ZUL_DERIVE_DERIVE_H

#include <stdint.h>
#include <sys/types.h>

/* The first character plus the sum of i times the character at i (signed
 * bytes), low 32 bits. */
extern "C" uint32_t zul_name_value(const char* name);

/* The fixed time plus the name value of the short program name. */
uint32_t zul_seed();

/* The first rand_r result on a fresh copy of the seed. */
int zul_derived_random();

/* The derived process id of a name value (8192 to 24576 for plain names). */
pid_t zul_pid_from_name_value(uint32_t value);

#endif
