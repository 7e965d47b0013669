/*
 * System information for the programs of ZUL_SYSINFOLIST: each field of the
 * real sysinfo record is replaced from its ZUL_SYSINFO_ variable, or from the
 * derived random number where the variable is unset.
 */
#include <stdlib.h>
#include <string.h>

#include "base/zul_diag.h"
#include "config/zul_config.h"
#include "derive/zul_derive.h"
#include "interpose/zul_hooks.h"

namespace {

constexpr long kUptimeRange = 1296000;           /* 15 days in seconds */
constexpr unsigned long kRamLimit = 3972844544UL; /* 0xECCCC000 */
// The free default is exactly half of this total, so when both variables are given but rejected
// the record stays consistent.
constexpr unsigned long kDefaultTotalRam = 7986060;
constexpr unsigned long kDefaultFreeRam = 3993030;
constexpr size_t kLoadWordMax = 255;
constexpr size_t kPaddingTextMax = 256;

// Folds an empty variable into the unset case, so callers test only for null. The text belongs to
// the environment and must not be freed.
const char* nonempty_env(const char* name)
{
    const char* value = getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

/* A plain number variable: unchanged when unset or empty, -1 when negative. */
int fill_plain(unsigned long* field, const char* var, const char* label)
{
    const char* value = nonempty_env(var);
    if (value == nullptr) {
        return 0;
    }
    // Text without leading digits parses as 0 and is stored as 0; only a negative number is
    // refused, and the field then keeps its real value.
    long n = strtol(value, nullptr, 10);
    if (n < 0) {
        return -1;
    }
    *field = static_cast<unsigned long>(n);
    zul_log("ZUL: %s get the zul %s %lu \n", zul_short_name(), label, *field);
    return 0;
}

}  // namespace

// Reads the variable with plain getenv, so a set but empty one gives uptime 0; the derived number
// serves only an unset one.
extern "C" int zul_sysinfo_uptime(struct sysinfo* info, const char* var)
{
    const char* value = getenv(var);
    long uptime = 0;
    if (value != nullptr) {
        long n = strtol(value, nullptr, 10);
        // A negative number is cut to its low 32 bits before its sign is dropped: -5 gives 5, and
        // with a 64-bit long -4294967297 gives 1.
        uptime = n > 0 ? n : labs(static_cast<long>(static_cast<int32_t>(n)));
    } else {
        // labs comes before the remainder, which would otherwise keep a minus sign. The result
        // lies in 0 to 1295999: 1296005 becomes 5.
        uptime = labs(static_cast<long>(zul_derived_random())) % kUptimeRange;
    }
    info->uptime = uptime;
    zul_log("ZUL: %s get the zul info->uptime %ld \n", zul_short_name(), info->uptime);
    return 0;
}

// Takes up to three words parted by blanks or tabs, and loads without a word keep their real
// values: "10 20" leaves loads[2] alone. Numbers are stored unscaled, so 65536 is what readers of
// sysinfo see as a load of 1.00.
extern "C" int zul_sysinfo_loads(struct sysinfo* info, const char* var)
{
    const char* value = getenv(var);
    if (value == nullptr) {
        return 0;
    }
    const char* p = value;
    for (int i = 0; i < 3; ++i) {
        while (*p == ' ' || *p == '\t') {
            ++p;
        }
        if (*p == '\0') {
            break;
        }
        char word[kLoadWordMax + 1];
        size_t length = 0;
        while (*p != '\0' && *p != ' ' && *p != '\t') {
            // Characters past the buffer are dropped while p still moves on, so the tail of an
            // overlong word is not read as the next load.
            if (length < kLoadWordMax) {
                word[length++] = *p;
            }
            ++p;
        }
        word[length] = '\0';
        long n = strtol(word, nullptr, 10);
        // A negative word ends the parsing but not the call: "5 -1 7" sets loads[0] to 5, keeps
        // the other two real and still returns 0.
        if (n < 0) {
            zul_log("atol(loads_tmp[i]) <0, error \n");
            break;
        }
        info->loads[i] = static_cast<unsigned long>(n);
    }
    zul_log("ZUL: %s get the zul info->loads %lu %lu %lu\n", zul_short_name(), info->loads[0],
            info->loads[1], info->loads[2]);
    return 0;
}

extern "C" int zul_sysinfo_totalram(struct sysinfo* info, const char* var)
{
    const char* value = nonempty_env(var);
    if (value == nullptr) {
        return 0;
    }
    long n = strtol(value, nullptr, 10);
    unsigned long ram = static_cast<unsigned long>(n);
    if (n < 0) {
        zul_log("getenv for ZUL_SYSINFO_TOTALRAM failed, use default value.\n");
        ram = kDefaultTotalRam;
    }
    // Zero, which also covers text that is no number, and anything above the limit fall back to
    // the default; 3972844544 itself is accepted.
    if (ram == 0 || ram > kRamLimit) {
        ram = kDefaultTotalRam;
    }
    info->totalram = ram;
    zul_log("ZUL: %s get the zul info->totalram %lu \n", zul_short_name(), info->totalram);
    return 0;
}

// Unlike the total, an unset variable does not keep the real value here but draws a derived one.
extern "C" int zul_sysinfo_freeram(struct sysinfo* info, const char* var)
{
    const char* value = nonempty_env(var);
    unsigned long ram = 0;
    if (value != nullptr) {
        long n = strtol(value, nullptr, 10);
        ram = static_cast<unsigned long>(n);
        if (n < 0) {
            zul_log("getenv for ZUL_SYSINFO_FREERAM failed, use default value.\n");
            ram = kDefaultFreeRam;
        }
        if (ram == 0 || ram > kRamLimit) {
            ram = kDefaultFreeRam;
        }
    } else {
        ram = static_cast<unsigned long>(zul_derived_random());
        // Keeps the derived value below the total already in the record, so totalram must be
        // filled first. With a total of 7986060, a draw of 7986065 becomes 5. The zero test avoids
        // a division by zero.
        if (info->totalram != 0 && ram >= info->totalram) {
            ram %= info->totalram;
        }
    }
    info->freeram = ram;
    zul_log("ZUL: %s get the zul info->freeram %lu \n", zul_short_name(), info->freeram);
    return 0;
}

extern "C" int zul_sysinfo_procs(struct sysinfo* info, const char* var)
{
    const char* value = nonempty_env(var);
    if (value != nullptr) {
        long n = strtol(value, nullptr, 10);
        if (n >= 0) {
            // Only the low 16 bits fit the field: 65537 is stored as 1.
            info->procs = static_cast<unsigned short>(n);
            return 0;
        }
    }
    // Reached when the variable is unset, empty or negative.
    info->procs = static_cast<unsigned short>(zul_derived_random());
    if (value == nullptr) {
        zul_log("ZUL: %s get the zul info->procs %d \n", zul_short_name(), info->procs);
    }
    return 0;
}

extern "C" int zul_sysinfo_f(struct sysinfo* info, const char* var)
{
    const char* value = nonempty_env(var);
    if (value == nullptr) {
        return 0;
    }
    const size_t length = strlen(value);
    // The padding field has room only on 32-bit ABIs; on LP64 it is empty.
    constexpr size_t room = sizeof info->_f;
    // The strict comparison leaves a byte for the terminator, which the copy includes. Where the
    // field has no room, nothing is ever written.
    if (length <= kPaddingTextMax && length < room) {
        memcpy(info->_f, value, length + 1);
        zul_log("ZUL: %s get the zul info->_f %s \n", zul_short_name(), value);
    }
    return 0;
}

// Expects a record the real call has already filled, since several steps keep or build on its
// values. A program off the list gets it back untouched. On -1 the fields replaced so far stay
// replaced.
extern "C" int zul_sysinfo(struct sysinfo* info)
{
    ZUL_ENTER("zul_sysinfo");
    if (!is_in_zul_process_list(ZUL_KIND_SYSINFO)) {
        ZUL_KEPT("sysinfo", "%s %s get real sysinfo\n");
        return 0;
    }
    zul_sysinfo_uptime(info, "ZUL_SYSINFO_UPTIME");
    zul_sysinfo_loads(info, "ZUL_SYSINFO_LOADS");
    // Must run before the free memory step, which reads the total.
    zul_sysinfo_totalram(info, "ZUL_SYSINFO_TOTALRAM");
    zul_sysinfo_freeram(info, "ZUL_SYSINFO_FREERAM");
    struct PlainField {
        unsigned long* field;
        const char* var;
        const char* label;
    };
    const PlainField first[] = {
        {&info->sharedram, "ZUL_SYSINFO_SHAREDRAM", "info->sharedram"},
        {&info->bufferram, "ZUL_SYSINFO_BUFFERRAM", "info->bufferram"},
        {&info->totalswap, "ZUL_SYSINFO_TOTALSWAP", "info->totalswap"},
        {&info->freeswap, "ZUL_SYSINFO_FREESWAP", "info->freeswap"},
    };
    for (const PlainField& f : first) {
        // A negative value here ends the whole fill, so procs and all later fields keep their real
        // values.
        if (fill_plain(f.field, f.var, f.label) != 0) {
            return -1;
        }
    }
    zul_sysinfo_procs(info, "ZUL_SYSINFO_PROCS");
    const PlainField high[] = {
        {&info->totalhigh, "ZUL_SYSINFO_TOTALHIGH", "info->totalhigh"},
        {&info->freehigh, "ZUL_SYSINFO_FREEHIGH", "info->freehigh"},
    };
    for (const PlainField& f : high) {
        if (fill_plain(f.field, f.var, f.label) != 0) {
            return -1;
        }
    }
    // mem_unit is an unsigned int while fill_plain writes an unsigned long, so the value passes
    // through a local; a direct write could spill over the neighbouring bytes. With the variable
    // unset, the real unit is written back unchanged.
    unsigned long unit = info->mem_unit;
    if (fill_plain(&unit, "ZUL_SYSINFO_MEM_UNIT", "info->mem_unit") != 0) {
        return -1;
    }
    info->mem_unit = static_cast<unsigned int>(unit);
    zul_sysinfo_f(info, "ZUL_SYSINFO_F");
    zul_get_stack_info("zul_sysinfo");
    return 0;
}
