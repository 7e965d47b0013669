/*
 * Runs one preprocessing pass over a byte buffer against a fixed set of headers. Setup must
 * succeed first, because it fills the two file-level folder strings that RunOnce reads. RunOnce
 * writes the bytes to disk, runs a fresh subject on them and returns its result; it reuses the
 * same file names in the work folder, so runs must not overlap. Teardown comes last.
 */
#include "FuzzRun.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/ChTypeLogger.h"
#include "base/Divuvazov.h"
#include "api/DivuvazovInterfaceSubject.h"

namespace DivuvazovFuzz {
namespace {
std::string g_projDir;
std::string g_workDir;

bool WriteWhole(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // An empty input skips fwrite, so data may be null then.
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    // fclose stands first so that the file is closed even after a short write; its result counts
    // because buffered bytes may fail only here.
    return std::fclose(file) == 0 && ok;
}
}  // namespace

bool Setup(const std::string& fixtureDir)
{
    std::error_code ec;
    std::filesystem::path fixture = std::filesystem::canonical(fixtureDir, ec);
    if (ec || !std::filesystem::is_directory(fixture / "proj") || !std::filesystem::exists(fixture / "bin" / "gcc")) {
        return false;
    }
    g_projDir = (fixture / "proj").string();
    const char* oldPath = getenv("PATH");
    // The new value replaces PATH whole, so the old folders are appended to keep the system tools
    // reachable.
    std::string path = (fixture / "bin").string() + ":" + (oldPath != nullptr ? oldPath : "/usr/bin:/bin");
    setenv("PATH", path.c_str(), 1);

    // mkdtemp overwrites the six X characters in place, so pattern holds the real folder name
    // afterwards.
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "divuvazov-fuzz-XXXXXX").string();
    if (ec || mkdtemp(pattern.data()) == nullptr) {
        return false;
    }
    g_workDir = pattern;
    return true;
}

RunOutcome RunOnce(const std::uint8_t* data, std::size_t size)
{
    RunOutcome outcome;
    outcome.sourcePath = g_workDir + ((size % 2) != 0 ? "/fuzz_input.cpp" : "/fuzz_input.c");
    if (!WriteWhole(outcome.sourcePath, data, size)) {
        // -2 sets an unwritable source file apart from -1, a failed run.
        outcome.result = -2;
        return outcome;
    }

    // What CreateDivuvazovSubject does before it makes the subject.
    ChTypeLogger::Init();

    DivuvazovSubject subject(0);
    DivuvazovConfig& config = subject.GetDivuvazovConfig();
    std::string source;
    Divuvazov::BuildAbsolutePath(source, outcome.sourcePath);
    config.SetSrcFileName(source);
    config.SetOutputPath(g_workDir);
    config.SetOutputFileName("fuzz_input.i");
    config.SetOutputJsonFileName("fuzz_input.json");
    config.SetProjIncludePaths({g_projDir});
    DivuvazovSubject::EnterPreDefineMacros(subject.GetScanningScheduler(), {"FUZZ_ONE", "FUZZ_TWO=2", "FUZZ_F(a,b)=a+b"});
    subject.AddWhiteList({"__x86_64__", "__i386__"}, "X86");
    subject.AddWhiteList({"__aarch64__", "__arm__"}, "ARM");
    outcome.result = subject.Process() == 0 ? 0 : -1;
    if (outcome.result == 0) {
        subject.BuildIncludeList();
        subject.BuildMacroList();
    }
    return outcome;
}

void Teardown()
{
    // An empty name means that no folder was made or it is already gone, so a second call does
    // nothing.
    if (!g_workDir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(g_workDir, ec);
        g_workDir.clear();
    }
}

}  // namespace DivuvazovFuzz
