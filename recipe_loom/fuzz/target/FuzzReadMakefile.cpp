/*
 * libFuzzer target: one reading of a makefile and a dry run over its goals
 * per input (support/FuzzRead.h).
 * A crash, a sanitizer report, a hang or a failure that is not one of the
 * run's own is a fault; the run's own failures (a conditional error, a
 * mixed rule, the nesting limit) are refusals with a message.
 */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzRead.h"

#ifndef RECIPE_LOOM_FUZZ_FIXTURE
#error "RECIPE_LOOM_FUZZ_FIXTURE must name the fixture folder"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string fixture = [] {
        const char* dir = std::getenv("RECIPE_LOOM_FUZZ_FIXTURE_DIR");
        return std::string(dir != nullptr ? dir : RECIPE_LOOM_FUZZ_FIXTURE);
    }();
    // On libFuzzer's own thread: run_fuzz.sh gives it an unlimited stack, so
    // that the large stack need not be mapped for each input.
    recipe_loom::fuzz::read_one_makefile(fixture, std::string_view(reinterpret_cast<const char*>(data), size),
                                         recipe_loom::fuzz::Stack::caller);
    return 0;
}
