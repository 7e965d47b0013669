/*
 * Keeping this library out of the programs it starts.
 *
 * LD_PRELOAD lists libraries separated by blanks or colons. The shim's own
 * entry is the one whose file name is "libzul_env.so" (or "zul_env.so");
 * every other entry (bear's, fakeroot's, libfaketime's) is kept as written,
 * in order, joined by single blanks.
 *
 * ZulChildEnv builds the environment of a child: the process's environment
 * with LD_PRELOAD either without the shim's entry (the follow-up tools, which
 * belong to the user) or removed (the library's own helper commands).
 */
#ifndef ZUL_CHILD_PRELOAD_H
#define ZUL_CHILD_PRELOAD_H

#include <stddef.h>

extern "C" {
/* Removes this library from LD_PRELOAD in the calling process; the variable
 * is removed when nothing else is left. */
void zul_recover_ldpreload(void);
}

/* True when the entry (length bytes) names this library. */
bool zul_is_shim_entry(const char* entry, size_t length);

/* LD_PRELOAD's value without the shim's entries, in new memory ("" when
 * nothing is left); null without memory. */
char* zul_preload_without_shim(const char* value);

enum class ZulPreloadPolicy {
    WithoutShim,  /* keep the other preloaded libraries */
    None          /* no LD_PRELOAD at all */
};

/* The environment of one child, built from the process's environment. */
class ZulChildEnv {
public:
    explicit ZulChildEnv(ZulPreloadPolicy policy);
    ~ZulChildEnv();
    ZulChildEnv(const ZulChildEnv&) = delete;
    ZulChildEnv& operator=(const ZulChildEnv&) = delete;

    /* The environment vector; null when it could not be built. */
    char* const* envp() const { return envp_; }

private:
    char** envp_ = nullptr;
    char* preload_ = nullptr;  /* the "LD_PRELOAD=..." item of envp_ */
};

#endif
