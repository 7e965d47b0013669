// The handler registry, the default handler and the self-log.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LogTestHooks.h"
#include "LogTestSupport.h"
#include "log/LogApi.h"
#include "log/LogHandler.h"
#include "log/LogHandlerRecorder.h"
#include "log/LogOutput.h"

using namespace LogTest;

namespace {

class LogRegistryTest : public LogFixture {
protected:
    // Every configuration made here logs into the same temporary folder, so a test that needs two
    // separate log files has to pass different logFile names.
    std::string MakeCfg(const std::string& name, const std::string& logFile = "app.log")
    {
        Cfg cfg;
        cfg.logPath = dir.Path();
        cfg.logFile = logFile;
        WriteCfg(dir / name, cfg);
        return dir / name;
    }
};

// Changes the working directory of the whole process for one scope; the destructor puts the old
// one back so that later tests do not start in a folder that is gone.
class WorkingDir {
public:
    explicit WorkingDir(const std::string& path)
    {
        char here[4096] = {0};
        saved = getcwd(here, sizeof here) != nullptr ? here : "/";
        EXPECT_EQ(chdir(path.c_str()), 0);
    }
    ~WorkingDir() { (void)chdir(saved.c_str()); }

private:
    std::string saved;
};

TEST_F(LogRegistryTest, SameResolvedPathGivesTheSameId)
{
    MakeCfg("a.json");
    MakeCfg("b.json", "b.log");
    WorkingDir cwd(dir.Path());
    // Three spellings of one file all give 1, so identity follows the resolved path and not the
    // string passed in. A second file takes the next id, 2.
    EXPECT_EQ(LogCreateHandler("a.json"), 1);
    EXPECT_EQ(LogCreateHandler("./a.json"), 1);
    EXPECT_EQ(LogCreateHandler((dir / "a.json").c_str()), 1);
    EXPECT_EQ(LogCreateHandler("b.json"), 2);
    EXPECT_EQ(LogCreateHandler(nullptr), -1);
}

TEST_F(LogRegistryTest, FailedCreationConsumesNoId)
{
    UseDefaultCfg();
    // This is valid JSON, but logSize -1 fails the type check, so creation stops while parsing.
    // missing.json already stops at the existence check. Neither moves the counter, and good.json
    // still gets 1.
    WriteFile(dir / "bad.json", R"({"logPath": "/", "logFile": "x", "logLevel": "INFO", "logSize": -1,
        "backupCount": 1, "autoReload": false, "logHeaderFormat": "%level"})");
    EXPECT_EQ(LogCreateHandler((dir / "bad.json").c_str()), -1);
    EXPECT_EQ(LogCreateHandler((dir / "missing.json").c_str()), -1);
    EXPECT_EQ(LogCreateHandler(MakeCfg("good.json").c_str()), 1);
    EXPECT_EQ(SelfLog(), "SetCfgInfo: Json type logSize checking failed.\n"
                         "CreateLogHandler: ParseCfg failed! cfg: " + dir / "bad.json" + "\n"
                         "CreateLogHandler: absCfg is not existed! cfg: " + dir / "missing.json" + "\n");
}

TEST_F(LogRegistryTest, DefaultConfigurationIsHandlerZero)
{
    const std::string defaultCfg = UseDefaultCfg();
    EXPECT_EQ(LogCreateHandler(defaultCfg.c_str()), 0);
    EXPECT_EQ(LogCreateHandler(MakeCfg("a.json").c_str()), 1);
    LogHandler* zero = LogHandlerRecorder::GetRecorder().GetLogHandler(0);
    ASSERT_NE(zero, nullptr);
    // Compares addresses: id 0 must lead to the global default handler itself, not to an equal
    // copy.
    EXPECT_EQ(zero, &Logging::g_defaultHandler);
    EXPECT_EQ(zero->GetCfgFile(), defaultCfg);
}

TEST_F(LogRegistryTest, WithoutTheVariableHandlerZeroHasNoConfiguration)
{
    EXPECT_EQ(LogCreateHandler(MakeCfg("a.json").c_str()), 1);
    LogHandler* zero = LogHandlerRecorder::GetRecorder().GetLogHandler(0);
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->GetCfgFile(), "");
    // SetUp cleared the variable, so handler zero has no file to write to. The line must vanish
    // without creating anything beside a.json.
    LogOutput(0, "ERROR", "x.cpp", "f", 1, "nowhere");
    EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"a.json"});
}

TEST_F(LogRegistryTest, SelfLogLinesEndInOneNewline)
{
    UseDefaultCfg();
    LogCreateHandler(MakeCfg("a.json").c_str());
    LogOutput::LogSelf("x");
    LogOutput::LogSelf("y\n");
    LogOutput::LogSelf("%s", "");
    LogOutput::LogSelf("n=%d", 5);
    // A missing newline is added, an existing one is not doubled, and an empty message still
    // produces an empty line.
    EXPECT_EQ(SelfLog(), "x\ny\n\nn=5\n");
}

TEST_F(LogRegistryTest, FallBackDiagnosticsGoToStandardErrorNotOutput)
{
    Cfg cfg;
    // UseDefaultCfg works on its own copy of cfg, so the path and file name have to be set again
    // here before the file is rewritten. The call is still needed because it creates the folder
    // and sets the variable.
    UseDefaultCfg(cfg);
    // The default configuration names a folder that does not exist.
    cfg.logPath = dir / "no-such-folder";
    cfg.logFile = "self.log";
    WriteCfg(dir / "default/DefaultLogCfg.json", cfg);
    const std::string a = MakeCfg("a.json");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    LogCreateHandler(a.c_str());
    LogCreateHandler(a.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string line = "SetLogSelfFile: defaultPath is not existed! defaultPath: " + dir / "no-such-folder" + "\n";
    EXPECT_EQ(err, line + line);  // looked for again at every creation
    EXPECT_EQ(out, "");

    // The file now exists but cannot be parsed. Only the fixed start of each message is searched
    // for, since the parser's own text follows it.
    WriteFile(dir / "default/DefaultLogCfg.json", "{ not json");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    LogCreateHandler(a.c_str());
    LogSetCfgLevel((dir / "default/DefaultLogCfg.json").c_str(), "DEBUG");
    const std::string err2 = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(err2.find("SetLogSelfFile: cfgFile is " + dir / "default/DefaultLogCfg.json" + ". Json parse exception: "),
              std::string::npos) << err2;
    EXPECT_NE(err2.find("SetCfgLogInfo: Json parse exception: "), std::string::npos) << err2;
}

TEST_F(LogRegistryTest, UserLookupLeavesTheSharedRecordAlone)
{
    // getpwuid returns a pointer into storage that later lookups in the process may overwrite. The
    // strings are copied first, and the same pointer is read again once the self-log file has been
    // created.
    struct passwd* shared = getpwuid(getuid());
    if (shared == nullptr) {
        GTEST_SKIP() << "the running user is not in the user database";
    }
    const std::string name = shared->pw_name;
    const std::string home = shared->pw_dir != nullptr ? shared->pw_dir : "";
    UseDefaultCfg();
    LogCreateHandler(MakeCfg("a.json").c_str());
    LogOutput::LogSelf("creates the self-log file");
    ASSERT_TRUE(Exists(SelfLogPath()));
    ASSERT_NE(shared->pw_name, nullptr);
    EXPECT_EQ(shared->pw_name, name);
    EXPECT_EQ(shared->pw_dir != nullptr ? shared->pw_dir : "", home);
}

TEST_F(LogRegistryTest, ReloadOfAnUnknownConfigurationFails)
{
    UseDefaultCfg();
    const std::string a = MakeCfg("a.json");
    const std::string b = MakeCfg("b.json", "b.log");
    EXPECT_EQ(LogReloadCfg(nullptr), -1);
    EXPECT_EQ(LogCreateHandler(a.c_str()), 1);
    EXPECT_EQ(LogReloadCfg(a.c_str()), 0);
    EXPECT_EQ(LogReloadCfg((dir / "missing.json").c_str()), -1);
    // b.json exists on disk, but no handler was created from it. Of the three failing reloads only
    // this one leaves a line in the self-log, as the exact comparison below shows.
    EXPECT_EQ(LogReloadCfg(b.c_str()), -1);
    EXPECT_EQ(SelfLog(), "LogReloadCfg: Config file is not existed in logHandlerTables! cfg: " + b + "\n");
}

TEST_F(LogRegistryTest, ConcurrentCreationsAgreeOnIds)
{
    std::vector<std::string> cfgs;
    for (int i = 0; i < 4; ++i) {
        cfgs.push_back(MakeCfg("c" + std::to_string(i) + ".json", "l" + std::to_string(i) + ".log"));
    }
    // Sized before the threads start, so the outer vector never reallocates and each thread
    // appends only to its own element without a lock.
    std::vector<std::vector<int>> ids(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 4; ++i) {
                // Each thread begins at a different configuration, thread 1 with c1, c2, c3, c0,
                // so that first creations of different files overlap.
                ids[t].push_back(LogCreateHandler(cfgs[(i + t) % 4].c_str()));
                LogOutput(ids[t].back(), "INFO", "x.cpp", "f", 1, "t%d", t);
            }
        });
    }
    for (auto& th : threads) {
        th.join();
    }
    std::set<int> all;
    for (int t = 0; t < 8; ++t) {
        for (int i = 0; i < 4; ++i) {
            all.insert(ids[t][i]);
            // Entry i of thread t belongs to configuration (i + t) % 4, and thread 0 asked in
            // plain order. For t = 3 and i = 2 both sides concern c1.
            EXPECT_EQ(ids[t][i], ids[0][(i + t) % 4]) << "thread " << t;
        }
    }
    // Scheduling decides which configuration gets which id, so only the set of ids is fixed.
    EXPECT_EQ(all, (std::set<int>{1, 2, 3, 4}));
    std::size_t lines = 0;
    for (int i = 0; i < 4; ++i) {
        lines += SplitLines(ReadFile(dir / ("l" + std::to_string(i) + ".log"))).size();
    }
    // Eight threads with four lines each; a lost or split line would change the sum.
    EXPECT_EQ(lines, 32U);
}

}  // namespace
