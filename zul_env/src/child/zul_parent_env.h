/*
 * The parent command id in the environment of the programs a traced
 * command starts.
 *
 * The id of the command a process recorded reaches its children as
 * ZUL_PCOMMAND_ID. Setting it in the process's own environment is not
 * enough: a shell builds each child's environment from its own table of
 * variables (bash even brings its own setenv, which the library's call
 * reaches before the shell has read its environment), an interpreter keeps
 * its own copy. So the exec family and posix_spawn hand the child an
 * environment in which ZUL_PCOMMAND_ID names this process's command,
 * whatever the program put there.
 *
 * The new vector is built in memory the caller provides (on its stack), and
 * nothing here allocates: the exec family runs in vfork children too.
 */
#ifndef ZUL_CHILD_PARENT_ENV_H
#define ZUL_CHILD_PARENT_ENV_H

#include <stddef.h>
#include <stdint.h>

/* Remembers the id to hand on (0 or less: none, children get the
 * environment they are given). */
void zul_parent_env_set_id(int32_t id);

/* The "ZUL_PCOMMAND_ID=<id>" entry, or null when there is no id. */
const char* zul_parent_env_entry();

/* The number of pointers a child's environment may need for envp (a null
 * envp counts as empty): its entries, one more, and its null. */
size_t zul_parent_env_slots(char* const* envp);

/* envp itself when there is no id to hand on; otherwise slots (of
 * zul_parent_env_slots(envp) pointers) filled with envp's entries in order,
 * every ZUL_PCOMMAND_ID entry but the first dropped, the first one, or a
 * new one at the end, naming the id. */
char* const* zul_parent_env_for_child(char* const* envp, char** slots);

#endif
