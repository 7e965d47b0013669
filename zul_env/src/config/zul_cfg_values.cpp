/*
 * The value variables: the fixed time, host name, times() values, ids, the
 * inode counter's start and the device ids. A missing or bad value falls back
 * to its default; the messages are written only when logging is on.
 */
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "base/zul_diag.h"
#include "bounded/bounded.h"
#include "config/zul_config.h"

namespace {

const char* nonempty_env(const char* name)
{
    const char* value = getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

/* A local date and time in one of the two accepted forms, or -1. */
bool parse_local_time(const char* text, int32_t* out)
{
    static const char* const kForms[] = {"%Y-%m-%d,%H:%M:%S", "%Y-%m-%d %H:%M:%S"};
    for (const char* form : kForms) {
        struct tm tm = {};
        const char* end = strptime(text, form, &tm);
        if (end == nullptr || *end != '\0') {
            continue;
        }
        tm.tm_isdst = -1;
        errno = 0;
        time_t seconds = mktime(&tm);
        if ((seconds == static_cast<time_t>(-1) && errno != 0) || seconds < INT32_MIN ||
            seconds > INT32_MAX) {
            return false;
        }
        *out = static_cast<int32_t>(seconds);
        return true;
    }
    return false;
}

void read_fixed_time()
{
    const char* value = nonempty_env("ZUL_TIME");
    if (value == nullptr) {
        return;
    }
    if (!parse_local_time(value, &g_zul_cfg->fixed_time)) {
        zul_log_at(LOG_WARNING, "It can not get building ENV var, use default ZUL_TIME value\n");
        g_zul_cfg->fixed_time = kZulDefaultTime;
    }
}

void read_host_name()
{
    const char* value = nonempty_env("ZUL_HOSTNAME");
    const char* name = kZulDefaultHostName;
    if (value != nullptr) {
        if (strlen(value) >= ZUL_HOST_NAME_MAX) {
            zul_log_at(LOG_ALERT,
                       "ZUL ALERT: the length of ZUL_HOSTNAME more than 64 char, use default hostname\n");
        } else {
            name = value;
        }
    }
    (void)strcpy_s(g_zul_cfg->host_name, sizeof g_zul_cfg->host_name, name);
}

void read_times()
{
    const char* value = nonempty_env("ZUL_TIMES");
    if (value == nullptr) {
        g_zul_cfg->times = {};
        return;
    }
    long v[6] = {};
    int ret = sscanf_s(value, "%ld,%ld,%ld,%ld,%ld,%ld", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    if (ret == -1) {
        zul_log("sscanf_s failed, iRet = %d, function %s line %d\n", ret, "init_zul_times", __LINE__);
        return;
    }
    g_zul_cfg->times = {v[0], v[1], v[2], v[3], v[4], v[5]};
}

/* A non-negative decimal number; false for anything else. */
bool parse_count(const char* text, long long max, long long* out)
{
    char* end = nullptr;
    errno = 0;
    long long n = strtoll(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || n < 0 || n > max) {
        return false;
    }
    *out = n;
    return true;
}

/* One id-like variable: unset or empty gives the default, a bad value the
 * default and the message. */
long long read_number(const char* name, long long fallback, long long max)
{
    const char* value = nonempty_env(name);
    if (value == nullptr) {
        return fallback;
    }
    long long n = 0;
    if (!parse_count(value, max, &n)) {
        zul_log("getenv for %s failed, use default value.\n", name);
        return fallback;
    }
    return n;
}

}  // namespace

void zul_read_values(bool known, uint32_t mask)
{
    read_fixed_time();
    auto wanted = [&](uint32_t bit) { return !known || (mask & bit) != 0; };
    if (wanted(ZUL_KIND_HOSTNAME)) {
        read_host_name();
    }
    if (wanted(ZUL_KIND_TIMES)) {
        read_times();
    }
    if (wanted(ZUL_KIND_UID)) {
        g_zul_cfg->uid = static_cast<int32_t>(read_number("ZUL_UID", 0, INT32_MAX));
        g_zul_cfg->gid = static_cast<int32_t>(read_number("ZUL_GID", 0, INT32_MAX));
    }
    if (wanted(ZUL_KIND_INODE)) {
        g_zul_cfg->inode_counter = static_cast<uint16_t>(read_number("ZUL_INODE", 1, LLONG_MAX));
    }
    if (wanted(ZUL_KIND_DEVID)) {
        g_zul_cfg->dev_id = static_cast<int32_t>(read_number("ZUL_DEV_ID", kZulDefaultDevId, INT32_MAX));
        g_zul_cfg->rdev_id = static_cast<int32_t>(read_number("ZUL_R_DEV_ID", kZulDefaultRdevId, INT32_MAX));
    }
}
