/*
 * Replacements of the time functions: time, clock_gettime, __clock_gettime64,
 * timespec_get, ftime, gettimeofday and times. Each calls the real function
 * and, for a program in the list of its kind, overwrites the result with the
 * fixed time (or the ZUL_TIMES values).
 *
 * Every read of the wall clock has a replacement of its own, since the C
 * library's functions reach the clock inside the library, past any
 * replacement: time and ftime follow the time list (ZUL_TIMELIST, or else
 * every program off the white list), clock_gettime and timespec_get the
 * clock list (ZUL_CGTLIST, or else the white list, the monotonic clock
 * kept real), gettimeofday its own list (ZUL_GTDLIST).
 */
#include <string.h>
#include <sys/syscall.h>

#include "base/zul_busy.h"
#include "base/zul_diag.h"
#include "base/zul_export.h"
#include "base/zul_real.h"
#include "config/zul_config.h"

namespace {

#define ZUL_GAVE_TIME "%s %s get zul_timestamp\n"
#define ZUL_KEPT_TIME "%s %s get real timestamp\n"

int raw_clock_gettime(clockid_t clock, struct timespec* tp)
{
    return static_cast<int>(::syscall(SYS_clock_gettime, clock, tp));
}


bool give_fixed(struct timespec* tp)
{
    if (tp == nullptr) {
        return false;
    }
    tp->tv_sec = g_zul_cfg->fixed_time;
    tp->tv_nsec = 0;
    return true;
}

/* Whether a read of the clock gets the fixed time: the clock list when it
 * was given, else every clock but the monotonic one (in any program but
 * python) for a program off the white list. */
bool fixed_clock(clockid_t clock, const char* function)
{
    if (g_zul_cfg->lists_present & ZUL_KIND_CGT) {
        return is_in_zul_process_list(ZUL_KIND_CGT);
    }
    if (clock == CLOCK_MONOTONIC && strcmp(zul_short_name(), "python") != 0) {
        zul_log("%s %s get real timestamp line %d\n", zul_short_name(), function, __LINE__);
        return false;
    }
    return !is_in_zul_process_list(ZUL_KIND_WHITE);
}

}  // namespace

extern "C" ZUL_EXPORT time_t time(time_t* tloc) __THROW
{
    zul_time_fn real = ZUL_REAL(time, "time");
    if (zul_pass_through()) {
        if (real != nullptr) {
            return real(tloc);
        }
        struct timespec now = {};
        raw_clock_gettime(CLOCK_REALTIME, &now);
        if (tloc != nullptr) {
            *tloc = now.tv_sec;
        }
        return now.tv_sec;
    }
    ZUL_ENTER("time");
    time_t result = real != nullptr ? real(tloc) : -1;
    if (is_in_zul_process_list(ZUL_KIND_TIME)) {
        const time_t fixed = g_zul_cfg->fixed_time;
        if (tloc != nullptr) {
            *tloc = fixed;
        }
        ZUL_GAVE("time", ZUL_GAVE_TIME);
        return fixed;
    }
    if (real == nullptr) {
        ZUL_KEPT("time", "%s %s does not get timestamp !!!\n");
        return -1;
    }
    ZUL_KEPT("time", ZUL_KEPT_TIME);
    return result;
}

extern "C" ZUL_EXPORT int clock_gettime(clockid_t clock, struct timespec* tp) __THROW
{
    if (zul_pass_through()) {
        zul_clock_gettime_fn real = zul_real_with(g_pf_org_clock_gettime, zul_dlsym_clock_gettime);
        return real != nullptr ? real(clock, tp) : raw_clock_gettime(clock, tp);
    }
    ZUL_ENTER("clock_gettime");
    if (__atomic_load_n(&g_pf_org_clock_gettime, __ATOMIC_RELAXED) == nullptr && !g_zul_cfg->prog_known) {
        if (tp == nullptr) {
            return -1;
        }
        int result = raw_clock_gettime(clock, tp);
        ZUL_KEPT("clock_gettime", "%s %s get real timestamp \n");
        return result;
    }
    zul_clock_gettime_fn real = zul_real_with(g_pf_org_clock_gettime, zul_dlsym_clock_gettime);
    int result = real != nullptr ? real(clock, tp) : -1;
    if (fixed_clock(clock, "clock_gettime") && give_fixed(tp)) {
        ZUL_GAVE("clock_gettime", ZUL_GAVE_TIME);
        return 0;
    }
    ZUL_KEPT("clock_gettime", ZUL_KEPT_TIME);
    return result;
}

extern "C" ZUL_EXPORT int __clock_gettime64(clockid_t clock, struct timespec* tp) __THROW
{
    zul_clock_gettime64_fn real = ZUL_REAL(clock_gettime64, "__clock_gettime64");
    if (zul_pass_through()) {
        return real != nullptr ? real(clock, tp) : -1;
    }
    ZUL_ENTER("__clock_gettime64");
    int result = real != nullptr ? real(clock, tp) : -1;
    const bool substitute = (g_zul_cfg->lists_present & ZUL_KIND_CGT)
                                ? is_in_zul_process_list(ZUL_KIND_CGT)
                                : !is_in_zul_process_list(ZUL_KIND_WHITE);
    if (substitute && give_fixed(tp)) {
        ZUL_GAVE("__clock_gettime64", ZUL_GAVE_TIME);
        return 0;
    }
    ZUL_KEPT("__clock_gettime64", ZUL_KEPT_TIME);
    return result;
}

/* The C11 wall clock: the base TIME_UTC reads what clock_gettime reads with
 * CLOCK_REALTIME, and gets the fixed time under the same decision. */
extern "C" ZUL_EXPORT int timespec_get(struct timespec* ts, int base) __THROW
{
    zul_timespec_get_fn real = ZUL_REAL(timespec_get, "timespec_get");
    if (zul_pass_through()) {
        return real != nullptr ? real(ts, base) : 0;
    }
    ZUL_ENTER("timespec_get");
    int result = 0;
    if (real != nullptr) {
        result = real(ts, base);
    } else if (base == TIME_UTC && ts != nullptr && raw_clock_gettime(CLOCK_REALTIME, ts) == 0) {
        result = base;
    }
    if (base == TIME_UTC && fixed_clock(CLOCK_REALTIME, "timespec_get") && give_fixed(ts)) {
        ZUL_GAVE("timespec_get", ZUL_GAVE_TIME);
        return base;
    }
    ZUL_KEPT("timespec_get", ZUL_KEPT_TIME);
    return result;
}

/* ftime gives the seconds of time() with milliseconds: the fixed time for
 * the programs that time() gives it to, and for "label_bin". */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
extern "C" ZUL_EXPORT int ftime(struct timeb* tb)
{
    zul_ftime_fn real = ZUL_REAL(ftime, "ftime");
    if (zul_pass_through()) {
        return real != nullptr ? real(tb) : -1;
    }
    ZUL_ENTER("ftime");
    if (tb != nullptr && (is_in_zul_process_list(ZUL_KIND_TIME) || strcmp(zul_short_name(), "label_bin") == 0)) {
        tb->time = g_zul_cfg->fixed_time;
        tb->millitm = 0;
        tb->timezone = 0;
        tb->dstflag = 0;
        ZUL_GAVE("ftime", ZUL_GAVE_TIME);
        return 0;
    }
    if (real == nullptr) {
        ZUL_KEPT("ftime", "%s %s does not get timestamp !!!\n");
        return 0;
    }
    real(tb);
    ZUL_KEPT("ftime", ZUL_KEPT_TIME);
    return 0;
}
#pragma GCC diagnostic pop

extern "C" ZUL_EXPORT int gettimeofday(struct timeval* __restrict tv, void* __restrict tz) __THROW
{
    zul_gettimeofday_fn real = ZUL_REAL(gettimeofday, "gettimeofday");
    if (zul_pass_through()) {
        return real != nullptr ? real(tv, tz) : -1;
    }
    ZUL_ENTER("gettimeofday");
    if (real != nullptr) {
        real(tv, tz);
    } else {
        ZUL_KEPT("gettimeofday", "%s %s get does not get timestamp !!!\n");
    }
    if (is_in_zul_process_list(ZUL_KIND_GTD)) {
        if (tv != nullptr) {
            tv->tv_sec = g_zul_cfg->fixed_time;
            tv->tv_usec = 0;
        }
        if (tz != nullptr) {
            struct timezone* zone = static_cast<struct timezone*>(tz);
            zone->tz_minuteswest = 0;
            zone->tz_dsttime = 0;
        }
        ZUL_GAVE("gettimeofday", ZUL_GAVE_TIME);
    } else {
        ZUL_KEPT("gettimeofday", ZUL_KEPT_TIME);
    }
    return 0;
}

extern "C" ZUL_EXPORT clock_t times(struct tms* buf) __THROW
{
    zul_times_fn real = ZUL_REAL(times, "times");
    if (zul_pass_through()) {
        return real != nullptr ? real(buf) : 0;
    }
    ZUL_ENTER("times");
    clock_t result = real != nullptr ? real(buf) : 0;
    if (buf != nullptr) {
        zul_log("%s %s get %ld utime %ld stime %ld cutime %ld cstime %ld \n", zul_short_name(), "times",
                static_cast<long>(result), static_cast<long>(buf->tms_utime),
                static_cast<long>(buf->tms_stime), static_cast<long>(buf->tms_cutime),
                static_cast<long>(buf->tms_cstime));
    }
    if (!is_in_zul_process_list(ZUL_KIND_TIMES)) {
        ZUL_KEPT("times", "%s %s get real times\n");
        return result;
    }
    struct zul_times_values* v = &g_zul_cfg->times;
    if (buf != nullptr) {
        buf->tms_utime = static_cast<clock_t>(v->utime);
        buf->tms_stime = static_cast<clock_t>(v->stime);
        buf->tms_cutime = static_cast<clock_t>(v->cutime);
        buf->tms_cstime = static_cast<clock_t>(v->cstime);
    }
    result = static_cast<clock_t>(v->start);
    v->start += v->step;
    ZUL_GAVE("times", "%s %s get zul_times\n");
    return result;
}
