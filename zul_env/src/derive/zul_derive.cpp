/*
 * Derived values (see zul_derive.h).
 */
#include "derive/zul_derive.h"

#include <stdlib.h>

#include "config/zul_config.h"

extern "C" uint32_t zul_name_value(const char* name)
{
    if (name == nullptr || name[0] == '\0') {
        return 0;
    }
    // The character at index 0 counts only here, as the loop multiplies it by 0: "ab" gives 97 + 0
    // * 97 + 1 * 98 = 195.
    int64_t sum = static_cast<signed char>(name[0]);
    for (int64_t i = 0; name[i] != '\0'; ++i) {
        sum += i * static_cast<signed char>(name[i]);
    }
    return static_cast<uint32_t>(static_cast<uint64_t>(sum));
}

uint32_t zul_seed()
{
    return static_cast<uint32_t>(g_zul_cfg->fixed_time) + zul_name_value(zul_short_name());
}

int zul_derived_random()
{
    unsigned int seed = zul_seed();
    return rand_r(&seed);
}

// Folds any value into 8192 to 24576: 100 becomes 8292, 30000 becomes 21808, and 40000 becomes
// 7232, then 15424.
pid_t zul_pid_from_name_value(uint32_t value)
{
    if (value > 32768) {
        value %= 32768;
    }
    if (value > 24576) {
        value -= 8192;
    } else if (value < 8192) {
        value += 8192;
    }
    return static_cast<pid_t>(value);
}
