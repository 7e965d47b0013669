/*
 * Replacements of the exec family and of posix_spawn: the program they
 * start gets, in its environment, the id of the command this process
 * recorded as ZUL_PCOMMAND_ID (zul_parent_env.h), whatever environment the
 * caller built; without a recorded command the call goes through as made.
 *
 * The C library's execl, execv and execvp reach its execve internally,
 * where no replacement sees them, so they are replaced too: the l forms
 * gather their arguments on the stack and every form ends in the real
 * execve, execvpe, fexecve or execveat. The replacements allocate nothing
 * (a vfork child runs them in its parent's memory) and leave errno as the
 * real call sets it.
 */
#include <errno.h>
#include <spawn.h>
#include <stdarg.h>
#include <unistd.h>

#include "base/zul_export.h"
#include "base/zul_real.h"
#include "child/zul_parent_env.h"

extern char** environ;

namespace {

/* Fails as the C library does when a function cannot be bound. */
int unbound()
{
    errno = ENOSYS;
    return -1;
}

/* The child's environment, in slots on the caller's stack. */
#define ZUL_CHILD_ENV(name, envp)                                                                 \
    char** name##_slots = static_cast<char**>(__builtin_alloca(                                   \
        zul_parent_env_entry() != nullptr ? zul_parent_env_slots(envp) * sizeof(char*) : sizeof(char*))); \
    char* const* name = zul_parent_env_for_child(envp, name##_slots)

/* The number of arguments of an l form: first and those after it up to
 * the null that ends them (first itself may be that null). */
size_t count_args(const char* first, va_list list)
{
    size_t count = 0;
    if (first != nullptr) {
        va_list copy;
        va_copy(copy, list);
        for (count = 1; va_arg(copy, const char*) != nullptr; ++count) {
        }
        va_end(copy);
    }
    return count;
}

/* Fills args (count + 1 slots) and takes the arguments, with their null,
 * from the list, which then stands at execle's environment. */
void take_args(char** args, size_t count, const char* first, va_list* list)
{
    args[0] = const_cast<char*>(first);
    for (size_t i = 1; i < count; ++i) {
        args[i] = va_arg(*list, char*);
    }
    if (count > 0) {
        (void)va_arg(*list, char*);
    }
    args[count] = nullptr;
}

/* The arguments of an l form, gathered on the caller's stack. */
#define ZUL_GATHER_ARGS(args, first, list)                                                   \
    const size_t args##_count = count_args(first, list);                                     \
    char** args = static_cast<char**>(__builtin_alloca((args##_count + 1) * sizeof(char*))); \
    take_args(args, args##_count, first, &list)

int exec_path(const char* path, char* const* argv, char* const* envp)
{
    zul_execve_fn real = ZUL_REAL(execve, "execve");
    if (real == nullptr) {
        return unbound();
    }
    ZUL_CHILD_ENV(child_env, envp);
    return real(path, argv, child_env);
}

int exec_search(const char* file, char* const* argv, char* const* envp)
{
    zul_execvpe_fn real = ZUL_REAL(execvpe, "execvpe");
    if (real == nullptr) {
        return unbound();
    }
    ZUL_CHILD_ENV(child_env, envp);
    return real(file, argv, child_env);
}

}  // namespace

extern "C" ZUL_EXPORT int execve(const char* path, char* const argv[], char* const envp[]) __THROW
{
    return exec_path(path, argv, envp);
}

extern "C" ZUL_EXPORT int execv(const char* path, char* const argv[]) __THROW
{
    return exec_path(path, argv, environ);
}

extern "C" ZUL_EXPORT int execvpe(const char* file, char* const argv[], char* const envp[]) __THROW
{
    return exec_search(file, argv, envp);
}

extern "C" ZUL_EXPORT int execvp(const char* file, char* const argv[]) __THROW
{
    return exec_search(file, argv, environ);
}

extern "C" ZUL_EXPORT int execl(const char* path, const char* arg, ...) __THROW
{
    va_list list;
    va_start(list, arg);
    ZUL_GATHER_ARGS(args, arg, list);
    va_end(list);
    return exec_path(path, args, environ);
}

extern "C" ZUL_EXPORT int execlp(const char* file, const char* arg, ...) __THROW
{
    va_list list;
    va_start(list, arg);
    ZUL_GATHER_ARGS(args, arg, list);
    va_end(list);
    return exec_search(file, args, environ);
}

extern "C" ZUL_EXPORT int execle(const char* path, const char* arg, ...) __THROW
{
    va_list list;
    va_start(list, arg);
    ZUL_GATHER_ARGS(args, arg, list);
    char* const* envp = va_arg(list, char* const*);
    va_end(list);
    return exec_path(path, args, envp);
}

extern "C" ZUL_EXPORT int fexecve(int fd, char* const argv[], char* const envp[]) __THROW
{
    zul_fexecve_fn real = ZUL_REAL(fexecve, "fexecve");
    if (real == nullptr) {
        return unbound();
    }
    ZUL_CHILD_ENV(child_env, envp);
    return real(fd, argv, child_env);
}

extern "C" ZUL_EXPORT int execveat(int dirfd, const char* path, char* const argv[], char* const envp[],
                                   int flags) __THROW
{
    zul_execveat_fn real = ZUL_REAL(execveat, "execveat");
    if (real == nullptr) {
        return unbound();
    }
    ZUL_CHILD_ENV(child_env, envp);
    return real(dirfd, path, argv, child_env, flags);
}

extern "C" ZUL_EXPORT int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                                      const posix_spawnattr_t* attr, char* const argv[], char* const envp[])
{
    zul_posix_spawn_fn real = ZUL_REAL(posix_spawn, "posix_spawn");
    if (real == nullptr) {
        return ENOSYS;
    }
    ZUL_CHILD_ENV(child_env, envp);
    return real(pid, path, actions, attr, argv, child_env);
}

extern "C" ZUL_EXPORT int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                                       const posix_spawnattr_t* attr, char* const argv[], char* const envp[])
{
    zul_posix_spawnp_fn real = ZUL_REAL(posix_spawnp, "posix_spawnp");
    if (real == nullptr) {
        return ENOSYS;
    }
    ZUL_CHILD_ENV(child_env, envp);
    return real(pid, file, actions, attr, argv, child_env);
}
