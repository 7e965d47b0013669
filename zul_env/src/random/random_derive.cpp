/*
 * The derived random values of ZUL_RANDOMLIST: three rand_r seeds, each set
 * on first use to the fixed time plus the name value of the program.
 */
#include <stdlib.h>

#include "derive/zul_derive.h"
#include "random/zul_random.h"

namespace {

/* The shared seed's initial value marks it as not yet set. */
constexpr unsigned int kSharedSeedUnset = 98101112;

unsigned int g_random_seed = kSharedSeedUnset;
unsigned int g_device_seed = 0;
unsigned int g_getrandom_seed = 0;

void fill(unsigned int* seed, void* buf, size_t n)
{
    if (*seed == 0) {
        *seed = zul_seed();
    }
    unsigned char* bytes = static_cast<unsigned char*>(buf);
    for (size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<unsigned char>(rand_r(seed) & 0xff);
    }
}

}  // namespace

int zul_next_shared_random()
{
    if (g_random_seed == kSharedSeedUnset) {
        g_random_seed = zul_seed();
    }
    return rand_r(&g_random_seed);
}

void zul_fill_device_bytes(void* buf, size_t n) { fill(&g_device_seed, buf, n); }

void zul_fill_getrandom_bytes(void* buf, size_t n) { fill(&g_getrandom_seed, buf, n); }

void zul_reset_random()
{
    g_random_seed = kSharedSeedUnset;
    g_device_seed = 0;
    g_getrandom_seed = 0;
    free_random_conf();
}
