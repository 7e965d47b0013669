/*
 * Replacements of arc4random, random, rand, getrandom and getentropy (the
 * C library fills its buffer past the getrandom replacement). A program of
 * ZUL_REPLAYLIST records the real values or replays the recorded ones
 * (random/zul_random.h); a program of ZUL_RANDOMLIST gets values derived
 * from the fixed time and its name; any other program the real values.
 */
#include <errno.h>
#include <sys/syscall.h>

#include "base/zul_busy.h"
#include "base/zul_diag.h"
#include "base/zul_export.h"
#include "base/zul_real.h"
#include "config/zul_config.h"
#include "random/zul_random.h"

namespace {

bool replaying() { return g_random_conf != nullptr && is_in_zul_process_list(ZUL_KIND_REPLAY); }

/* random and rand: the real value (0 when unbound), recorded or replayed
 * for the replay list. */
template <class F>
auto draw(F real, int section) -> decltype(real())
{
    decltype(real()) value = real != nullptr ? real() : 0;
    if (!zul_pass_through() && replaying()) {
        zul_random_record_repaly(&value, sizeof value, section);
    }
    return value;
}

/* For the random list (and not the replay list): the next value of the
 * shared seed instead. */
template <class T>
bool substituted_draw(T* value)
{
    if (zul_pass_through() || replaying() || !is_in_zul_process_list(ZUL_KIND_RANDOM)) {
        return false;
    }
    *value = zul_next_shared_random();
    return true;
}

/* The bytes a getrandom or getentropy call delivered: recorded or replayed
 * for the replay list, derived from the getrandom seed for the random list,
 * else left as they are. */
void entropy_bytes(const char* function, void* buf, size_t delivered)
{
    zul_get_stack_info(function);
    if (replaying()) {
        zul_random_record_repaly(buf, delivered, ZUL_SECTION_GETRANDOM);
    } else if (is_in_zul_process_list(ZUL_KIND_RANDOM)) {
        zul_fill_getrandom_bytes(buf, delivered);
    } else {
        zul_log("%s %s get real random info\n", zul_short_name(), function);
        return;
    }
    record_message(zul_short_name(), delivered);
}

}  // namespace

extern "C" ZUL_EXPORT uint32_t arc4random(void) __THROW
{
    zul_arc4random_fn real = zul_real_with(g_pf_org_arc4random, zul_dlsym_arc4random);
    if (zul_pass_through() && real != nullptr) {
        return real();
    }
    if (!is_in_zul_process_list(ZUL_KIND_RANDOM)) {
        if (real != nullptr) {
            return real();
        }
        zul_log("process %s does not get g_pf_org_arc4random %s line %d !!!\n", zul_short_name(), "arc4random",
                __LINE__);
    }
    uint32_t value = static_cast<uint32_t>(zul_next_shared_random());
    ZUL_GAVE("arc4random", "%s %s get zul_arc4random\n");
    return value;
}

extern "C" ZUL_EXPORT long random(void) __THROW
{
    long value = draw(ZUL_REAL(random, "random"), ZUL_SECTION_RANDOM);
    if (substituted_draw(&value)) {
        ZUL_GAVE("random", "%s %s get zul_random\n");
    }
    return value;
}

extern "C" ZUL_EXPORT int rand(void) __THROW
{
    int value = draw(ZUL_REAL(rand, "rand"), ZUL_SECTION_RAND);
    if (substituted_draw(&value)) {
        ZUL_GAVE("rand", "%s %s get zul_rand\n");
    }
    return value;
}

extern "C" ZUL_EXPORT ssize_t getrandom(void* buf, size_t length, unsigned int flags)
{
    zul_getrandom_fn real = ZUL_REAL(getrandom, "getrandom");
    if (zul_pass_through()) {
        return real != nullptr ? real(buf, length, flags)
                               : static_cast<ssize_t>(::syscall(SYS_getrandom, buf, length, flags));
    }
    const pid_t pid = getpid();
    ssize_t result = real != nullptr ? real(buf, length, flags) : 0;
    if (result < 0) {
        return result;
    }
    ZulErrnoKeeper keep;
    zul_log("[pid:%d] process %s getrandom %lu return %ld\n", pid, zul_short_name(),
            static_cast<unsigned long>(length), static_cast<long>(result));
    entropy_bytes("getrandom", buf, static_cast<size_t>(result));
    return result;
}

extern "C" ZUL_EXPORT int getentropy(void* buf, size_t length)
{
    zul_getentropy_fn real = ZUL_REAL(getentropy, "getentropy");
    if (zul_pass_through()) {
        return real != nullptr ? real(buf, length) : -1;
    }
    const pid_t pid = getpid();
    if (real == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    int result = real(buf, length);
    if (result != 0) {
        return result;
    }
    ZulErrnoKeeper keep;
    zul_log("[pid:%d] process %s getentropy %lu return %d\n", pid, zul_short_name(),
            static_cast<unsigned long>(length), result);
    entropy_bytes("getentropy", buf, length);
    return result;
}
