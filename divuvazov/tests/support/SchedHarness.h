/*
 * Runs the scheduler over sources in a scratch folder, with a stand-in
 * "gcc" first on PATH so that the host queries (include folders, predefined
 * macros) answer what the test says, whatever compiler the machine has.
 */
#ifndef DIVUVAZOV_TESTS_SCHEDHARNESS_H
#define DIVUVAZOV_TESTS_SCHEDHARNESS_H

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/ChTypeLogger.h"
#include "base/DivuvazovConfig.h"
#include "host/HostCompilerAnswers.h"
#include "host/HostQueryCache.h"
#include "LogCapture.h"
#include "macro/MacroScanner.h"
#include "input/ScannerHandle.h"
#include "directives/ScanningScheduler.h"
#include "record/ArchitectureRecorder.h"
#include "FakeGcc.h"
#include "TempTree.h"

namespace SchedHarness {

using FakeGcc::OriginalPath;

// What the fake compiler prints: the folder lines of its C and C++ include
// listings and the lines of its "-dM" listing, in C and in C++ mode (the C
// lines when cppDefines is empty).
struct FakeHost {
    std::vector<std::string> cFolders;
    std::vector<std::string> cppFolders;
    std::vector<std::string> defines = {"#define __STDC__ 1", "#define __GNUC__ 12"};
    std::vector<std::string> cppDefines;
};

inline std::string Join(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& l : lines) {
        text += l + "\n";
    }
    return text;
}

// A command line that runs with the original PATH, so the real gcc.
inline std::string WithRealPath(const std::string& command)
{
    return "PATH='" + OriginalPath() + "' " + command;
}

// Writes the fake gcc into tree/fakebin and puts that folder first on PATH.
inline void InstallFakeGcc(const TempTree& tree, const FakeHost& host)
{
    std::string listingC = "ignoring nonexistent directory \"/nowhere\"\n#include \"...\" search starts here:\n"
                           "#include <...> search starts here:\n";
    std::string listingCpp = listingC;
    for (const std::string& f : host.cFolders) {
        listingC += " " + f + "\n";
    }
    for (const std::string& f : host.cppFolders) {
        listingCpp += " " + f + "\n";
    }
    listingC += "End of search list.\n";
    listingCpp += "End of search list.\n";
    tree.Write("fakehost/c.txt", listingC);
    tree.Write("fakehost/cpp.txt", listingCpp);
    tree.Write("fakehost/dm.txt", Join(host.defines));
    tree.Write("fakehost/dm-cpp.txt", Join(host.cppDefines.empty() ? host.defines : host.cppDefines));
    std::string dir = tree.Path("fakehost");
    std::string script = "listing=dm.txt\n"
                         "for a in \"$@\"; do\n"
                         "  case \"$a\" in\n"
                         "    -xc) cat '" + dir + "/c.txt' >&2; exit 0;;\n"
                         "    -xc++) cat '" + dir + "/cpp.txt' >&2; exit 0;;\n"
                         "    c++) listing=dm-cpp.txt;;\n"
                         "    -dM) cat '" + dir + "/'$listing; exit 0;;\n"
                         "  esac\n"
                         "done\n"
                         "exit 1\n";
    FakeGcc::Write(tree, "fakebin", script);
    FakeGcc::PutFirstOnPath(tree.Path("fakebin"));
}

// One run over a source: InitScheduler, Process, Finish as the callers do.
struct Run {
    // The recorder that the scheduler reports to, as the library installs it.
    std::unique_ptr<ArchitectureRecorder> recorder;
    // The host's answers, as the library hands them to the scheduler.
    std::unique_ptr<Divuvazov::HostCompilerAnswers> host;
    std::unique_ptr<ScanningScheduler> scheduler;
    int initResult = -1;
    int processResult = -1;
    int finishResult = -1;
    std::string output;  // the ".i" file, once closed
    std::string outputName;

    // Ends the run: the scheduler closes the ".i" file, which is then read.
    void Close()
    {
        scheduler.reset();
        output = ReadWholeFile(outputName);
    }

    bool Ok() const { return initResult == 0 && processResult == 0 && finishResult == 0; }
    int Result() const
    {
        if (initResult != 0) {
            return initResult;
        }
        return processResult != 0 ? processResult : finishResult;
    }
};

inline void PrepareProcess()
{
    // Every test installs its own host; its answers are not an earlier one's.
    Divuvazov::HostQueryCache::Reset();
    ChTypeLogger::Init();
    MacroScanner::InitexpMap();
    MacroScanner::InitScanArgFuncMap();
    ScannerHandle::ResetSpecialCyclicInclusionRecordForTest();
}

// Called with the scheduler before InitScheduler (for white-list entries).
using BeforeRun = void (*)(ScanningScheduler&);

inline Run RunConfig(const DivuvazovConfig& config, bool keep = false, BeforeRun before = nullptr)
{
    PrepareProcess();
    LogCapture::Clear();
    Run run;
    run.recorder = std::make_unique<ArchitectureRecorder>();
    run.host = std::make_unique<Divuvazov::HostCompilerAnswers>();
    run.scheduler = std::make_unique<ScanningScheduler>(config, *run.host);
    run.scheduler->SetObserver(run.recorder.get());
    if (before != nullptr) {
        before(*run.scheduler);
    }
    std::string source = config.GetSrcFileName();
    run.initResult = run.scheduler->InitScheduler(source);
    if (run.initResult == 0) {
        run.processResult = run.scheduler->Process();
        if (run.processResult == 0) {
            run.finishResult = run.scheduler->Finish();
        }
    }
    run.outputName = run.scheduler->GetOutputFileName(".i");
    if (!keep) {
        run.Close();
    }
    return run;
}

inline Run RunSource(const std::string& source, const std::vector<std::string>& projFolders = {},
                     const std::vector<std::string>& sysFolders = {}, bool keep = false)
{
    DivuvazovConfig config;
    config.SetSrcFileName(source);
    for (const std::string& f : projFolders) {
        config.AddProjIncludePath(f);
    }
    for (const std::string& f : sysFolders) {
        config.AddSysIncludePath(f);
    }
    return RunConfig(config, keep);
}

// The ".i" text without line markers and empty lines.
inline std::string TextLines(const std::string& output)
{
    std::string text;
    std::size_t pos = 0;
    while (pos < output.size()) {
        std::size_t end = output.find('\n', pos);
        if (end == std::string::npos) {
            end = output.size();
        }
        std::string line = output.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty() || line[0] == '#' || line.find_first_not_of(" \t") == std::string::npos) {
            continue;
        }
        text += line + "\n";
    }
    return text;
}

}  // namespace SchedHarness

#endif /* DIVUVAZOV_TESTS_SCHEDHARNESS_H */
