/*
 * The command-line entry: the library's exported main. It parses the
 * options, creates the log handler and runs one scheduler over the source.
 * Exit status 0 on success, 255 (-1) on any failure, whose reason (with the
 * file and line where the run stopped) goes to standard error too.
 */
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/ChTypeLogger.h"
#include "api/CmdArgsParser.h"
#include "api/DivuvazovInterfaceSubject.h"
#include "base/DivuvazovLog.h"
#include "macro/MacroScanner.h"
#include "directives/ScanningScheduler.h"
#include "host/HostCompilerAnswers.h"
#include "record/ArchitectureRecorder.h"
#include "log/LogHandlerRecorder.h"

#include <unistd.h>

// The entry belongs to the option parser: its lines carry that source name
// and the name of the exported function.
#define ENTRY_ERROR(...) DIVUVAZOV_LOG_AT("ERROR", "CmdArgsParser.cpp", "main", __LINE__, __VA_ARGS__)

namespace {

// The reason of a failed run, also on standard error: "divuvazov: " and
// the place and reason (or the first ERROR line), escaped as a log line is.
int Failed(const std::string& reason)
{
    const std::string text = reason.empty() ? "preprocessing failed" : Logging::EscapeLineText(reason);
    std::fprintf(stderr, "divuvazov: %s\n", text.c_str());
    return -1;
}

int RunCommandLine(int argc, char** argv)
{
    Divuvazov::FirstErrorNote reason;
    CmdArgsParser parser;
    if (!CmdArgsParser::ParseCmdLine(argc, argv, parser)) {
        ENTRY_ERROR("Parse command failed.");
        return Failed(reason.Text());
    }

    ChTypeLogger::Init();
    g_logId = LogHandlerRecorder::GetRecorder().CreateLogHandler(parser.GetLogCfgFileName());
    MacroScanner::InitexpMap();
    MacroScanner::InitScanArgFuncMap();

    // The user's definitions go into the macro table before the run adds the
    // host compiler's, so that theirs are the values used.
    DivuvazovConfig config = parser.GetPreConfig();
    const std::set<std::string>& given = parser.GetPreConfig().GetPreDefineMacros();
    const std::vector<std::string> definitions(given.begin(), given.end());
    config.SetPreDefineMacros({});
    ArchitectureRecorder recorder;
    Divuvazov::HostCompilerAnswers host;
    ScanningScheduler scheduler(config, host);
    scheduler.SetObserver(&recorder);
    DivuvazovSubject::EnterPreDefineMacros(scheduler, definitions);

    std::string srcFileName = parser.GetSourceFilePath();
    if (!srcFileName.empty()) {
        // A result left by an earlier run must not pass for this run's.
        unlink(scheduler.GetOutputFileName(".json").c_str());
    }
    if (scheduler.InitScheduler(srcFileName) != 0) {
        if (!reason.Text().empty()) {
            return Failed(reason.Text());
        }
        return Failed(srcFileName.empty() ? std::string("no source file given (-f)")
                                          : "cannot preprocess " + srcFileName);
    }
    if (scheduler.Process() != 0) {
        return Failed(scheduler.GetFailure());
    }
    return scheduler.Finish() == 0 ? 0 : Failed(reason.Text());
}

}  // namespace

__attribute__((visibility("default"))) int main(int argc, char** argv)
{
    try {
        return RunCommandLine(argc, argv);
    } catch (const std::exception& e) {
        try {
            ENTRY_ERROR("Unexpected failure: %s", e.what());
            std::fprintf(stderr, "divuvazov: Unexpected failure: %s\n", Logging::EscapeLineText(e.what()).c_str());
        } catch (...) {
        }
    } catch (...) {
        try {
            ENTRY_ERROR("Unexpected failure.");
            std::fprintf(stderr, "divuvazov: Unexpected failure.\n");
        } catch (...) {
        }
    }
    return -1;
}
