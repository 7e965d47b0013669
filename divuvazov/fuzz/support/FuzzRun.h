/*
 * One preprocessing run over a given source text, the way the C interface
 * runs a subject: shared by the fuzz target and the replay of its inputs.
 *
 * The run works inside a fixed fixture: a project header folder, a system
 * header folder and a stand-in "gcc" whose listings name that system folder
 * and a short list of predefined macros, so that every run sees the same
 * small header set and no real host compiler is started.
 */
#ifndef DIVUVAZOV_FUZZ_FUZZRUN_H
#define DIVUVAZOV_FUZZ_FUZZRUN_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace DivuvazovFuzz {

struct RunOutcome {
    int result = 0;             // Process's value: 0 or -1
    std::string sourcePath;     // where the text was written
};

// Puts the fixture's "bin" folder first on PATH and makes a work folder
// under the temporary folder. fixtureDir holds bin/, proj/ and sys/. False
// when the fixture or the work folder is missing.
bool Setup(const std::string& fixtureDir);

// Writes the text as the source file (".cpp" for an odd length, ".c"
// otherwise) and runs one subject over it, clearing the process-wide state
// that would carry over from the run before.
RunOutcome RunOnce(const std::uint8_t* data, std::size_t size);

// Removes the work folder.
void Teardown();

}  // namespace DivuvazovFuzz

#endif
