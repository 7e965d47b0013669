/*
 * libFuzzer target: one preprocessing run of divuvazov per input, the input
 * being the source file, over the fixture's small header set. A failed run
 * that logged no ERROR line is a fault as much as a crash or a sanitizer
 * report; hangs are caught by libFuzzer's -timeout.
 */
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzLogSink.h"
#include "FuzzRun.h"

#ifndef DIVUVAZOV_FUZZ_FIXTURE
#error "DIVUVAZOV_FUZZ_FIXTURE must name the fixture folder"
#endif

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* fixture = std::getenv("DIVUVAZOV_FUZZ_FIXTURE_DIR");
    if (!DivuvazovFuzz::Setup(fixture != nullptr ? fixture : DIVUVAZOV_FUZZ_FIXTURE)) {
        std::fprintf(stderr, "divuvazov fuzz: fixture or work folder missing\n");
        std::abort();
    }
    std::atexit(DivuvazovFuzz::Teardown);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzLogSink::Clear();
    DivuvazovFuzz::RunOutcome outcome = DivuvazovFuzz::RunOnce(data, size);
    if (outcome.result == -2) {
        std::fprintf(stderr, "divuvazov fuzz: cannot write %s\n", outcome.sourcePath.c_str());
        std::abort();
    }
    if (outcome.result != 0 && FuzzLogSink::ErrorLines() == 0) {
        std::fprintf(stderr, "divuvazov fuzz: the run failed without an ERROR line\n");
        std::abort();
    }
    return 0;
}
