/*
 * SIGCHLD around the library's children (see zul_sigchld_guard.h).
 */
#include "child/zul_sigchld_guard.h"

#include <pthread.h>

// Saves the mask and the action, then changes the action only where it would let the kernel reap
// children by itself.
ZulSigchldGuard::ZulSigchldGuard()
{
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGCHLD);
    pthread_sigmask(SIG_BLOCK, &block, &caller_mask_);
    if (sigaction(SIGCHLD, nullptr, &saved_) != 0) {
        return;
    }
    // sa_handler is meaningful only without SA_SIGINFO, so the flag is tested first.
    const bool ignored = (saved_.sa_flags & SA_SIGINFO) == 0 && saved_.sa_handler == SIG_IGN;
    if (ignored || (saved_.sa_flags & SA_NOCLDWAIT) != 0) {
        struct sigaction waitable = saved_;
        if (ignored) {
            waitable.sa_handler = SIG_DFL;
        }
        waitable.sa_flags &= ~SA_NOCLDWAIT;
        changed_ = sigaction(SIGCHLD, &waitable, nullptr) == 0;
    }
}

ZulSigchldGuard::~ZulSigchldGuard()
{
    if (changed_) {
        sigaction(SIGCHLD, &saved_, nullptr);
    }
    // Unblocked last, so a pending SIGCHLD meets the program's own action.
    pthread_sigmask(SIG_SETMASK, &caller_mask_, nullptr);
}
