/*
 * Runs the whole preprocessor over small sources for the tests of the
 * conditional directives: the files are written into a scratch folder, a
 * stand-in "gcc" on PATH answers the host queries (no predefined macros, no
 * default folders), and the block records, the macro table, the ".i" text
 * and the log lines of the run are kept.
 */
#ifndef DIVUVAZOV_TESTS_COND_RUN_DRIVER_H
#define DIVUVAZOV_TESTS_COND_RUN_DRIVER_H

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "base/ChTypeLogger.h"
#include "directives/CondMacroBlock.h"
#include "base/DivuvazovConfig.h"
#include "base/IdentifyInfo.h"
#include "FakeGcc.h"
#include "LogCapture.h"
#include "macro/MacroScanner.h"
#include "input/ScannerHandle.h"
#include "directives/ScanningScheduler.h"
#include "host/HostCompilerAnswers.h"
#include "record/ArchitectureRecorder.h"
#include "TempTree.h"

struct CondRun {
    int rc = 0;  // 0: all three steps succeeded
    std::vector<CondMacroBlock> blocks;
    std::map<std::string, Divuvazov::IdentifyInfo> macros;
    std::string text;                // the ".i" file
    std::vector<std::string> errors;  // ERROR lines
    std::vector<std::string> warnings;  // WARNING lines
    std::map<std::string, std::string> sentries;  // file base name -> include sentry
    std::vector<ArchitectureRecorder::Inclusion> inclusions;  // as the recorder kept them
};

inline std::string CondBaseName(const std::string& path)
{
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// files: name -> text; the first one named "main.c" is the source.
// whiteList: name -> platform bits, entered as known, undefined names.
// observer: what the run reports to in place of the architecture recorder
// (the blocks of the result stay empty then).
inline CondRun RunCondSource(const std::map<std::string, std::string>& files,
                             const std::map<std::string, std::uint32_t>& whiteList = {},
                             Divuvazov::EngineObserver* observer = nullptr)
{
    static TempTree bin;
    static bool pathSet = false;
    if (!pathSet) {
        FakeGcc::Write(bin, "fakebin", FakeGcc::kBareHost);
        FakeGcc::PutFirstOnPath(bin.Path("fakebin"));
        pathSet = true;
    }

    TempTree tree;
    for (const auto& [name, text] : files) {
        tree.Write(name, text);
    }
    // The process-wide tables that the library fills when it is loaded.
    ChTypeLogger::Init();
    MacroScanner::InitexpMap();
    MacroScanner::InitScanArgFuncMap();
    ScannerHandle::ResetSpecialCyclicInclusionRecordForTest();
    LogCapture::Clear();

    CondRun run;
    DivuvazovConfig config;
    std::string source = tree.Path("main.c");
    config.SetSrcFileName(source);
    config.AddProjIncludePath(tree.Root());
    {
        ArchitectureRecorder recorder;
        Divuvazov::HostCompilerAnswers host;
        ScanningScheduler scheduler(config, host);
        scheduler.SetObserver(observer != nullptr ? observer : &recorder);
        for (const auto& [name, bits] : whiteList) {
            Divuvazov::IdentifyInfo info;
            info.platformType = bits;
            scheduler.GetMacroTable().AddIdentify(name, info);
        }
        run.rc = scheduler.InitScheduler(source);
        if (run.rc == 0) {
            run.rc = scheduler.Process();
        }
        if (run.rc == 0) {
            run.rc = scheduler.Finish();
        }
        run.blocks = recorder.GetBlocks();
        run.inclusions = recorder.GetInclusions();
        run.macros = scheduler.GetMacroTable().GetIdentifies();
        for (auto& [path, buffer] : scheduler.GetFileTable().GetFileInputBufferTable()) {
            std::string sentry = buffer.GetIncludeSentry();
            if (!sentry.empty()) {
                run.sentries[CondBaseName(path)] = sentry;
            }
        }
    }
    run.text = ReadWholeFile(tree.Path("main.i"));
    run.errors = LogCapture::Texts("ERROR");
    run.warnings = LogCapture::Texts("WARNING");
    return run;
}

#endif
