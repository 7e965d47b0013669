/*
 * When the replacements step aside.
 *
 * Two conditions send every replaced function straight to the real one:
 *  - the configuration is not settled yet (code that runs before the
 *    load-time constructor has finished, such as other libraries'
 *    constructors), so no program gets a value its lists do not ask for;
 *  - the library itself is working on this thread (reading its
 *    configuration, its own files, /proc, the record file, the trace
 *    database), so its own reads, stats and random draws are never rewritten
 *    for a listed program. ZulBusyScope marks such a stretch of work.
 *
 * The busy flag is thread-local with the initial-exec model: the library is
 * loaded at start-up, and reading the flag must not call into the dynamic
 * linker (which could allocate or recurse).
 */
#ifndef ZUL_BASE_BUSY_H
#define ZUL_BASE_BUSY_H

extern __thread int g_zul_busy __attribute__((tls_model("initial-exec")));
extern int g_zul_ready;

/* True when a replacement must only call the real function. */
inline bool zul_pass_through()
{
    return __builtin_expect(g_zul_busy != 0, 0) ||
           __builtin_expect(__atomic_load_n(&g_zul_ready, __ATOMIC_ACQUIRE) == 0, 0);
}

/* Marks the library's own work on this thread for the scope's lifetime. */
class ZulBusyScope {
public:
    ZulBusyScope() : saved_(g_zul_busy) { g_zul_busy = 1; }
    ~ZulBusyScope() { g_zul_busy = saved_; }
    ZulBusyScope(const ZulBusyScope&) = delete;
    ZulBusyScope& operator=(const ZulBusyScope&) = delete;

private:
    int saved_;
};

/* Saves errno and puts it back when the scope ends. */
class ZulErrnoKeeper {
public:
    ZulErrnoKeeper();
    ~ZulErrnoKeeper();
    ZulErrnoKeeper(const ZulErrnoKeeper&) = delete;
    ZulErrnoKeeper& operator=(const ZulErrnoKeeper&) = delete;

private:
    int saved_;
};

#endif
