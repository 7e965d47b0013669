/*
 * SIGCHLD around the library's children.
 *
 * For its scope the guard blocks SIGCHLD on the calling thread (a handler of
 * the traced program cannot reap the library's child first) and, when the
 * traced program ignores SIGCHLD or asks for no zombies, gives SIGCHLD the
 * default action back: otherwise the kernel reaps the child itself and a
 * wait returns before the child has written its results. A SIGCHLD that the
 * program handles is left alone, since resetting it would drop a pending
 * signal of the program's own children.
 */
#ifndef ZUL_CHILD_SIGCHLD_GUARD_H
#define ZUL_CHILD_SIGCHLD_GUARD_H

#include <signal.h>

class ZulSigchldGuard {
public:
    ZulSigchldGuard();
    ~ZulSigchldGuard();
    ZulSigchldGuard(const ZulSigchldGuard&) = delete;
    ZulSigchldGuard& operator=(const ZulSigchldGuard&) = delete;

    /* The calling thread's signal mask before the guard: the mask a child
     * starts with. */
    const sigset_t& caller_mask() const { return caller_mask_; }

private:
    sigset_t caller_mask_;
    struct sigaction saved_ = {};
    bool changed_ = false;
};

#endif
