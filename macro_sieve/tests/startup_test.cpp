// Start-up of the program in a fake install tree: install root from its own
// path, the module log folder and files with their modes, the module log
// configurations, and what a second start leaves alone.
#include "support/FakeInstall.h"
#include "support/RunProgram.h"
#include "support/SpyRecord.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;
using namespace mstest;

namespace {

// The parameter file is an empty JSON object, so it names nothing to process and the run shows
// start-up alone. It is rewritten with the same content at each call, which lets one tree be
// started twice.
RunResult start(const FakeInstall& install, const std::map<std::string, std::string>& env = {})
{
    std::string param = install.top() + "/empty.json";
    std::ofstream(param) << "{}";
    return run_program(install.driver(), {param}, env);
}

nlohmann::json read_json(const std::string& path)
{
    return nlohmann::json::parse(read_file(path));
}

}  // namespace

// Runs the program twice on one tree. The first run must create everything; contents and modes are
// then changed by hand, and the second run must leave those changes alone.
TEST(StartUp, AFreshTreeGetsItsLogFoldersFilesAndModes)
{
    FakeInstall install;
    // Both configurations begin with "/tmp" as log path, so finding the module log folder there
    // later proves that the start rewrote them.
    const std::string divuvazov_cfg = install.write_file(
        FakeInstall::in_tool(sw_layout::kDivuvazovLogCfg), FakeInstall::log_cfg_text("/tmp"));
    const std::string raw_ops_cfg = install.write_file(
        FakeInstall::in_tool("tools/raw_ops/config/RawOpsLogCfg.json"), FakeInstall::log_cfg_text("/tmp"));

    RunResult first = start(install);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "");
    const std::string logs = install.root() + "logs/tessel";
    const std::string module_log = install.module_log_dir();
    // The modes are compared exactly, without the file type bits. 0710 lets the group pass through
    // the outer folder but not list it, while 0770 opens the module folder to the group fully.
    EXPECT_EQ(file_mode(logs), 0710u);
    EXPECT_EQ(file_mode(module_log), 0770u);
    for (const char* name : {"makefile.log", "divuvazov.log"}) {
        EXPECT_EQ(file_mode(module_log + "/" + name), 0660u) << name;
        EXPECT_EQ(fs::file_size(module_log + "/" + name), 0u) << name;
    }
    EXPECT_EQ(read_json(divuvazov_cfg)["logPath"], module_log);
    EXPECT_EQ(read_json(raw_ops_cfg)["logPath"], module_log);
    // This configuration was not laid out above, and a start must not create it.
    EXPECT_FALSE(fs::exists(install.tool_root() + "/cmake/conf/CmakeLogCfg.json"));
    EXPECT_EQ(read_json(install.root() + "config/log/runtime_log/tessel/tessel_tessel_cfg.json")["logPath"], logs);
    EXPECT_EQ(file_mode(install.root() + "config/log/runtime_log/log_param.json"), 0660u);

    // A second start changes nothing that exists: contents and modes stay.
    std::ofstream(module_log + "/divuvazov.log") << "earlier lines\n";
    std::ofstream(module_log + "/makefile.log") << "make lines\n";
    // 0750 and 0640 differ from the 0770 and 0660 of a fresh start, so a second start that set the
    // modes again would be noticed.
    ASSERT_EQ(::chmod(module_log.c_str(), 0750), 0);
    ASSERT_EQ(::chmod((module_log + "/makefile.log").c_str(), 0640), 0);
    RunResult second = start(install);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(read_file(module_log + "/divuvazov.log"), "earlier lines\n");
    EXPECT_EQ(read_file(module_log + "/makefile.log"), "make lines\n");
    EXPECT_EQ(file_mode(module_log), 0750u);
    EXPECT_EQ(file_mode(module_log + "/makefile.log"), 0640u);
    EXPECT_EQ(file_mode(logs), 0710u);

    const std::string cfg = install.root() + "config/log/runtime_log/tessel/tessel_tessel_cfg.json";
    auto param = read_json(install.root() + "config/log/runtime_log/log_param.json");
    // After two starts the entry is still the same path twice, joined by "|": the second start has
    // not appended to it.
    EXPECT_EQ(param["plugin_name_to_config_path_dict"]["tessel"], cfg + "|" + cfg);
    // Compares the whole document, so an additional plugin entry would fail as well.
    EXPECT_EQ(read_json(install.root() + "config/log/runtime_log/plugin_config.json"),
              nlohmann::json({{"tessel", logs + "/tessel.log"}}));
}

// Four processes race to create the same folders and files. Losing the race to another process
// must not count as an error, and the modes at the end must be those of a single start.
TEST(StartUp, ConcurrentFirstStartsAllSucceed)
{
    FakeInstall install;
    std::string param = install.top() + "/empty.json";
    std::ofstream(param) << "{}";
    // Sized before the threads start, so the elements do not move. Each thread writes only its own
    // element, and the results are read after all joins.
    std::vector<RunResult> results(4);
    std::vector<std::thread> runs;
    for (auto& result : results) {
        runs.emplace_back([&] { result = run_program(install.driver(), {param}); });
    }
    for (auto& run : runs) {
        run.join();
    }
    for (const auto& result : results) {
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(file_mode(install.module_log_dir()), 0770u);
    EXPECT_EQ(file_mode(install.module_log_dir() + "/divuvazov.log"), 0660u);
}

TEST(StartUp, FailuresReportOnStandardErrorAndPrintNothing)
{
    // Each case damages a fresh tree through spoil; in_error is a piece of text that standard
    // error must then contain.
    struct Case {
        const char* name;
        std::function<void(FakeInstall&)> spoil;
        const char* in_error;
    } cases[] = {
        {"outside any Workbay folder",
         [](FakeInstall& install) {
             // This copy of the program has no Workbay folder in its path, so no install root can
             // be derived from its location.
             fs::create_directories(install.top() + "/bin");
             fs::copy_file(MACRO_SIEVE_BIN, install.top() + "/bin/macro_sieve");
         },
         "Workbay"},
        {"no log library", [](FakeInstall& install) { fs::remove(install.root() + sw_layout::kLogLib); },
         "liblog.so"},
        {"a symbolic link in place of a log file",
         [](FakeInstall& install) {
             fs::create_directories(install.module_log_dir());
             // The link target has known content, so the check at the end of the loop can show
             // that nothing was written through the link.
             std::ofstream(install.top() + "/elsewhere") << "keep";
             fs::create_symlink(install.top() + "/elsewhere", install.module_log_dir() + "/makefile.log");
         },
         "makefile.log"},
        {"a folder in place of a log file",
         [](FakeInstall& install) { fs::create_directories(install.module_log_dir() + "/divuvazov.log"); },
         "divuvazov.log"},
        {"a file in place of the module log folder",
         [](FakeInstall& install) {
             // The parent folder is made first, so the only obstacle is the plain file that takes
             // the place of the module log folder.
             fs::create_directories(install.root() + "logs/tessel");
             std::ofstream(install.module_log_dir()) << "";
         },
         "module_log"},
    };
    for (const Case& c : cases) {
        FakeInstall install;
        c.spoil(install);
        // The first case is recognised by its name, so the text here and in the table must be
        // changed together.
        std::string program =
            std::string(c.name) == "outside any Workbay folder" ? install.top() + "/bin/macro_sieve" : install.driver();
        // Written after the damage and valid in itself, so the parameter file is not what makes
        // the run fail.
        std::string param = install.write_file("p.json", "{}");
        RunResult result = run_program(program, {param});
        EXPECT_NE(result.status, 0) << c.name;
        EXPECT_NE(result.status, 255) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_NE(result.err.find(c.in_error), std::string::npos) << c.name << ": " << result.err;
        // Only the symbolic link case creates this file; the others skip the check.
        if (fs::exists(install.top() + "/elsewhere")) {
            EXPECT_EQ(read_file(install.top() + "/elsewhere"), "keep");
        }
    }
}

TEST(StartUp, WhatTheLogLibraryPrintsDoesNotReachStandardOutput)
{
    // The recording log library prints a parse complaint on standard output,
    // as the real one does for a configuration that is not JSON.
    FakeInstall::Options options;
    options.liblog = SPY_LIBLOG_PATH;
    FakeInstall install(options);
    // Text that is not JSON takes LogSetCfgPath of the spy into its parse failure branch, which
    // prints the complaint.
    install.write_file(FakeInstall::in_tool(sw_layout::kDivuvazovLogCfg), "{not json");
    std::string work = install.add_work_folder(install.top() + "/ws", "scan");
    std::string source = install.write_file("a.c", "");
    // The workspace and the name "scan" in this entry lead to the work folder laid out above,
    // which holds the divuvazov spy.
    nlohmann::json document = {{"a",
                                {source, nlohmann::json::array(), nlohmann::json::array(), install.top() + "/ws",
                                 "scan", install.top() + "/out"}}};
    std::string param = install.write_file("p.json", document.dump());
    std::string calls = install.top() + "/liblog.calls";
    RunResult result = run_program(install.driver(), {param}, {{"LIBLOG_SPY_LOG", calls}});
    EXPECT_EQ(result.status, 0) << result.err;
    // Standard output must be exactly the result of the one entry; the complaint has to turn up on
    // standard error instead.
    EXPECT_EQ(result.out, "0;");
    EXPECT_NE(result.err.find("SetCfgLogInfo: Json parse exception"), std::string::npos) << result.err;
    auto set_paths = calls_of(read_lines(calls), "LogSetCfgPath");
    // Of the module log configurations only the divuvazov one was written in this tree, so a
    // single path is set.
    ASSERT_EQ(set_paths.size(), 1u);
    EXPECT_NE(set_paths[0].find(install.module_log_dir()), std::string::npos);
}
