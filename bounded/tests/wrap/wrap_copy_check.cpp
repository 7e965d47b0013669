/*
 * The build tracer's copy of the library (bounded_wrap) makes every block copy
 * through __wrap_memcpy. This program supplies a counting __wrap_memcpy and
 * checks that the copying functions call it and copy exactly as memcpy does.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bounded/bounded.h"

namespace {
int g_wrapCalls = 0;
}

extern "C" void* __wrap_memcpy(void* dest, const void* src, size_t n)
{
    ++g_wrapCalls;
    return memmove(dest, src, n);
}

TEST(WrapCopy, BlockCopiesGoThroughTheWrapper)
{
    char src[4096];
    for (size_t i = 0; i < sizeof src; ++i) {
        src[i] = static_cast<char>('a' + i % 26);
    }
    src[sizeof src - 1] = '\0';
    char dest[4096];

    struct Case {
        const char* name;
        int (*run)(char* d, const char* s);
    } cases[] = {
        {"memcpy_s", [](char* d, const char* s) { return memcpy_s(d, 4096, s, 4000); }},
        {"memcpy_sOptAsm", [](char* d, const char* s) { return memcpy_sOptAsm(d, 4096, s, 4000); }},
        {"strcpy_s", [](char* d, const char* s) { return strcpy_s(d, 4096, s); }},
        {"strncpy_s", [](char* d, const char* s) { return strncpy_s(d, 4096, s, 3000); }},
        {"sprintf_s", [](char* d, const char* s) { return sprintf_s(d, 4096, "%s", s) > 0 ? 0 : -1; }},
    };
    for (const Case& c : cases) {
        g_wrapCalls = 0;
        std::memset(dest, 0, sizeof dest);
        EXPECT_EQ(c.run(dest, src), 0) << c.name;
        EXPECT_GT(g_wrapCalls, 0) << c.name << " copied without __wrap_memcpy";
        EXPECT_EQ(std::memcmp(dest, src, 3000), 0) << c.name;
    }
}
