// Log configuration files: checking and parsing, edits, reloading.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "LogClock.h"
#include "LogTestHooks.h"
#include "LogTestSupport.h"
#include "log/LogApi.h"
#include "log/LogHandler.h"
#include "log/LogHandlerRecorder.h"

using namespace LogTest;

namespace {

// Tests around one configuration file in the fixture's folder: they create a handler from it, edit
// it through the API, and read back the file, the log and the self-log.
class LogCfgTest : public LogFixture {
protected:
    std::string CfgPath() const { return dir / "cfg.json"; }
    LogHandler* Handler(int id) { return LogHandlerRecorder::GetRecorder().GetLogHandler(id); }
};

struct ParseCase {
    const char* name;
    std::function<void(nlohmann::json&)> change;
    bool parses;
    std::string selfLogStart;  // beginning of the self-log on failure
};

// A refused configuration gives id -1 and two reports, the reason first and then the failed
// creation with the file's path. Limits are tried at the edge: logSize 0 parses and -1 does not; a
// backupCount of 256 has the right type but is out of range, whereas -3 already fails the type
// check.
TEST_F(LogCfgTest, ParsingChecksEveryKeyInTableOrder)
{
    UseDefaultCfg();
    const ParseCase cases[] = {
        {"logSize 0", [](nlohmann::json& j) { j["logSize"] = 0; }, true, ""},
        {"extra key", [](nlohmann::json& j) { j["more"] = 1; }, true, ""},
        {"negative logSize", [](nlohmann::json& j) { j["logSize"] = -1; }, false,
         "SetCfgInfo: Json type logSize checking failed.\n"},
        {"fractional logSize", [](nlohmann::json& j) { j["logSize"] = 1.5; }, false,
         "SetCfgInfo: Json type logSize checking failed.\n"},
        {"negative backupCount", [](nlohmann::json& j) { j["backupCount"] = -3; }, false,
         "SetCfgInfo: Json type backupCount checking failed.\n"},
        {"autoReload as text", [](nlohmann::json& j) { j["autoReload"] = "true"; }, false,
         "SetCfgInfo: Json type autoReload checking failed.\n"},
        {"logLevel as number", [](nlohmann::json& j) { j["logLevel"] = 3; }, false,
         "SetCfgInfo: Json type logLevel checking failed.\n"},
        {"no autoReload", [](nlohmann::json& j) { j.erase("autoReload"); }, false,
         "SetCfgInfo: Json filed checking exception: "},
        {"not an object", [](nlohmann::json& j) { j = nlohmann::json::array({1}); }, false,
         "SetCfgInfo: Json filed checking exception: "},
        {"missing folder", [](nlohmann::json& j) { j["logPath"] = "/no/such/folder"; }, false,
         "ParseCfg: logPath is not existed! logPath: /no/such/folder\n"},
        // Configurations under which every line would be lost, or written
        // outside the log folder.
        {"logPath names a file", [](nlohmann::json& j) { j["logPath"] = j["logPath"].get<std::string>() + "/plain"; },
         false, "ParseCfg: logPath is not a folder! logPath: "},
        {"empty logFile", [](nlohmann::json& j) { j["logFile"] = ""; }, false,
         "ParseCfg: logFile is invalid! logFile: \n"},
        {"logFile ..", [](nlohmann::json& j) { j["logFile"] = ".."; }, false,
         "ParseCfg: logFile is invalid! logFile: ..\n"},
        {"logFile in a missing subfolder", [](nlohmann::json& j) { j["logFile"] = "none/app.log"; }, false,
         "ParseCfg: logFile folder is not existed! logFile: none/app.log\n"},
        {"logFile climbing out", [](nlohmann::json& j) { j["logFile"] = "../app.log"; }, false,
         "ParseCfg: logFile is outside logPath! logFile: ../app.log\n"},
        {"logFile through a link out", [](nlohmann::json& j) { j["logFile"] = "out/app.log"; }, false,
         "ParseCfg: logFile is outside logPath! logFile: out/app.log\n"},
        {"logFile in a subfolder", [](nlohmann::json& j) { j["logFile"] = "sub/../sub/app.log"; }, true, ""},
        {"unknown level", [](nlohmann::json& j) { j["logLevel"] = "verbose"; }, false,
         "ParseCfg: logLevel is invalid! logLevel: verbose\n"},
        {"backupCount 256", [](nlohmann::json& j) { j["backupCount"] = 256; }, false,
         "ParseCfg: backupCount is out of range! backupCount: 256\n"},
        {"backupCount 300", [](nlohmann::json& j) { j["backupCount"] = 300; }, false,
         "ParseCfg: backupCount is out of range! backupCount: 300\n"},
    };
    // The folder for the path cases: a plain file, a real subfolder, and a link back to the
    // parent. Through that link out/app.log leaves logPath without any .. in its text, so only the
    // resolved folder can tell.
    const std::string logs = dir / "logs";
    mkdir(logs.c_str(), 0755);
    mkdir((logs + "/sub").c_str(), 0755);
    WriteFile(logs + "/plain", "");
    symlink(dir.Path().c_str(), (logs + "/out").c_str());
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh registry and no self-log, so that neither the id nor the first report can come
        // from an earlier case.
        Logging::ResetRegistryForTest();
        unlink(SelfLogPath().c_str());
        Cfg cfg;
        cfg.logPath = logs;
        nlohmann::json j = CfgJson(cfg);
        c.change(j);
        WriteFile(CfgPath(), j.dump());
        const int id = LogCreateHandler(CfgPath().c_str());
        if (c.parses) {
            EXPECT_EQ(id, 1);
            EXPECT_EQ(SelfLog(), "");
        } else {
            EXPECT_EQ(id, -1);
            const std::string self = SelfLog();
            EXPECT_EQ(self.compare(0, c.selfLogStart.size(), c.selfLogStart), 0) << self;
            EXPECT_NE(self.find("CreateLogHandler: ParseCfg failed! cfg: " + CfgPath() + "\n"), std::string::npos);
        }
    }
}

// White space after the configuration is accepted, but a second value makes the file fail to
// parse. An edit is more lenient and drops trailing text, as
// EditRewritesTheFileSortedWithFourSpaces shows.
TEST_F(LogCfgTest, WholeFileMustBeOneJsonValue)
{
    UseDefaultCfg();
    Cfg cfg;
    cfg.logPath = dir.Path();
    WriteFile(CfgPath(), CfgJson(cfg).dump() + "\n  \n");
    EXPECT_EQ(LogCreateHandler(CfgPath().c_str()), 1);
    WriteFile(dir / "trailing.json", CfgJson(cfg).dump() + " {}");
    EXPECT_EQ(LogCreateHandler((dir / "trailing.json").c_str()), -1);
    EXPECT_EQ(SelfLog().rfind("ParseCfg: Json parse exception: ", 0), 0U) << SelfLog();
}

// The level is stored as a number that grows with the detail let through, from -1 for CRITICAL to
// 3 for DEBUG. 255 is the largest backupCount accepted, as 256 is refused above.
TEST_F(LogCfgTest, StoredValues)
{
    const struct {
        std::uint64_t backupCount;
        const char* level;
        int bound;
    } values[] = {{0, "CRITICAL", -1}, {3, "WARNING", 1}, {255, "DEBUG", 3}};
    for (const auto& v : values) {
        Logging::ResetRegistryForTest();
        Cfg cfg;
        cfg.logPath = dir.Path();
        cfg.backupCount = v.backupCount;
        cfg.logLevel = v.level;
        WriteCfg(CfgPath(), cfg);
        ASSERT_EQ(LogCreateHandler(CfgPath().c_str()), 1);
        const LogCfgInfo info = Handler(1)->GetLogCfgInfo();
        EXPECT_EQ(info.GetBackupCount(), v.backupCount);
        EXPECT_EQ(info.GetLogLevelBound(), v.bound);
        EXPECT_EQ(info.GetJoinedFile(), dir / "app.log");
    }
    Logging::ResetRegistryForTest();
    // A logPath that already ends in a slash gets no second one: / and app.log join to /app.log.
    // The two header fields set one bit each, 1 and 2, together 3, whatever their order and the
    // spaces around them.
    Cfg root;
    root.logPath = "/";
    root.logHeaderFormat = " %level%time ";
    WriteCfg(CfgPath(), root);
    ASSERT_EQ(LogCreateHandler(CfgPath().c_str()), 1);
    EXPECT_EQ(Handler(1)->GetConcatLogFile(), "/app.log");
    EXPECT_EQ(Handler(1)->GetFmtBits(), 3);
}

// An edit parses the file, changes one key and writes the whole object anew. Layout, key order and
// the text after the closing brace are lost, while a key the library does not know is kept, its
// non-ASCII letter as the same two bytes.
TEST_F(LogCfgTest, EditRewritesTheFileSortedWithFourSpaces)
{
    WriteFile(CfgPath(), "{\n  \"logLevel\": \"ERROR\",\n  \"logPath\": \"/x\",\n  \"extra\": \"\xc3\xbc\",\n"
                         "  \"logFile\": \"app.log\", \"logSize\": 1048576, \"backupCount\": 5,\n"
                         "  \"autoReload\": false, \"logHeaderFormat\": \"%level\"\n} trailing text");
    // An unusual mode, so that a file written anew with default permissions would be noticed
    // below.
    chmod(CfgPath().c_str(), 0640);
    LogSetCfgLevel(CfgPath().c_str(), "DEBUG");
    EXPECT_EQ(ReadFile(CfgPath()), "{\n"
                                   "    \"autoReload\": false,\n"
                                   "    \"backupCount\": 5,\n"
                                   "    \"extra\": \"\xc3\xbc\",\n"
                                   "    \"logFile\": \"app.log\",\n"
                                   "    \"logHeaderFormat\": \"%level\",\n"
                                   "    \"logLevel\": \"DEBUG\",\n"
                                   "    \"logPath\": \"/x\",\n"
                                   "    \"logSize\": 1048576\n"
                                   "}\n");
    struct stat st {};
    ASSERT_EQ(stat(CfgPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640U);
    EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"cfg.json"});  // no temporary file left
}

// The folder must exist as seen from the current directory, but it is stored as the caller wrote
// it, not made absolute. An edit does not need a complete configuration either: logPath is the
// only key here.
TEST_F(LogCfgTest, EditOfLogPathWritesTheFolderAsGiven)
{
    WriteFile(CfgPath(), R"({"logPath": "/x"})");
    mkdir((dir / "logs").c_str(), 0755);
    // The current directory belongs to the whole process, so the destructor puts it back; later
    // tests would otherwise run from this test's folder.
    struct Chdir {
        std::string saved;
        explicit Chdir(const std::string& to)
        {
            char b[4096];
            saved = getcwd(b, sizeof b);
            (void)chdir(to.c_str());
        }
        ~Chdir() { (void)chdir(saved.c_str()); }
    } cwd(dir.Path());
    LogSetCfgPath("cfg.json", "./logs");
    EXPECT_EQ(ReadFile(CfgPath()), "{\n    \"logPath\": \"./logs\"\n}\n");
    // A folder that does not exist changes nothing.
    const std::string before = ReadFile(CfgPath());
    LogSetCfgPath("cfg.json", "./missing");
    LogSetCfgPath(nullptr, "./logs");
    LogSetCfgPath("cfg.json", nullptr);
    EXPECT_EQ(ReadFile(CfgPath()), before);
}

TEST_F(LogCfgTest, EditsThatCannotBeWrittenLeaveTheFileByteForByte)
{
    // The first three fail because the file holds no JSON object. In the last the file is good but
    // the new value cannot be written as JSON text, so the failure comes after parsing and must
    // still leave the old bytes.
    const struct {
        const char* name;
        std::string content;
        std::string level;
    } cases[] = {
        {"not JSON", "logLevel = ERROR\n", "DEBUG"},
        {"empty", "", "DEBUG"},
        {"array", "[1, 2]", "DEBUG"},
        {"value not UTF-8", "{\"logLevel\": \"ERROR\"}", "\xff\xfe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(CfgPath(), c.content);
        // No self-log is set up in this test, so the report is looked for on standard error.
        testing::internal::CaptureStderr();
        LogSetCfgLevel(CfgPath().c_str(), c.level.c_str());
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(ReadFile(CfgPath()), c.content);
        EXPECT_FALSE(err.empty());
        EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"cfg.json"});
    }
    // A file holding null works like an empty object, since the JSON library turns null into an
    // object when a key is assigned.
    WriteFile(CfgPath(), "null");
    LogSetCfgLevel(CfgPath().c_str(), "INFO");
    EXPECT_EQ(ReadFile(CfgPath()), "{\n    \"logLevel\": \"INFO\"\n}\n");
}

// Four processes set a key of their own 25 times in one file. An edit rewrites all keys, so if two
// could start from the same content, the later write would undo the other's change. In the end k0
// to k3 must each hold 24, the last value written.
TEST_F(LogCfgTest, ConcurrentEditsFromSeveralProcessesLoseNothing)
{
    WriteFile(CfgPath(), "{}");
    const std::string path = CfgPath();
    constexpr int kProcesses = 4;
    constexpr int kEdits = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = fork();
        if (pid == 0) {
            bool ok = true;
            for (int e = 0; e < kEdits; ++e) {
                // The call stands before && ok, so the edits go on after a failure and the failure
                // is still remembered.
                ok = LogHandlerRecorder::GetRecorder().SetCfgLogInfo(path, "k" + std::to_string(p), std::to_string(e)) == 0 && ok;
            }
            // Leaves at once, without returning into the test runner or cleaning up the folder
            // that the parent still uses.
            _exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const nlohmann::json result = nlohmann::json::parse(ReadFile(path));
    for (int p = 0; p < kProcesses; ++p) {
        EXPECT_EQ(result.value("k" + std::to_string(p), ""), std::to_string(kEdits - 1)) << result.dump();
    }
}

// A write lock needs a descriptor open for writing. With a file that can only be read, the edit
// has to give up with -1 instead of going on unlocked.
TEST_F(LogCfgTest, EditWithoutTheWriteLockDoesNotGoOn)
{
    const std::string content = "{\"logLevel\": \"ERROR\"}";
    WriteFile(CfgPath(), content);
    chmod(dir.Path().c_str(), 0755);
    chmod(CfgPath().c_str(), 0644);
    const std::string path = CfgPath();
    const int status = RunInChild([&] {
        // Permission bits do not hold root back, so root first becomes another user. That cannot
        // be undone, hence the child process.
        if (geteuid() == 0 && setuid(65534) != 0) {
            return false;
        }
        if (geteuid() != 0) {
            // Takes the right to write from an ordinary user who owns the file. After the change
            // of user above it has no effect, but there 0644 already denies writing to anyone but
            // the owner.
            chmod(path.c_str(), 0444);
        }
        return LogHandlerRecorder::GetRecorder().SetCfgLogInfo(path, "logLevel", "DEBUG") == -1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(CfgPath()), content);
}

// A classic record lock attempt from another process: true when it conflicts.
bool OtherProcessIsLockedOut(const std::string& path)
{
    // Runs in a child because a process never conflicts with its own classic record locks. F_SETLK
    // answers at once instead of waiting, and a lock it does get ends with the child.
    return RunInChild([&] {
        const int fd = open(path.c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        return fd >= 0 && fcntl(fd, F_SETLK, &lock) == -1 && (errno == EAGAIN || errno == EACCES);
    }) == 0;
}

// The handler's lock must hold off another thread of the same process too, which a classic record
// lock alone would not do.
TEST_F(LogCfgTest, EditWaitsForALineBeingWrittenInTheSameProcess)
{
    Cfg cfg;
    cfg.logPath = dir.Path();
    WriteCfg(CfgPath(), cfg);
    ASSERT_EQ(LogCreateHandler(CfgPath().c_str()), 1);
    LogHandler* handler = Handler(1);
    ASSERT_EQ(handler->LockWriteFile(), 0);
    std::atomic<bool> done{false};
    std::thread editor([&] {
        LogSetCfgLevel(CfgPath().c_str(), "ERROR");
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(done.load());
    // Has to come before the join, since the editor cannot finish while the lock is held.
    handler->UnlockFile();
    editor.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(nlohmann::json::parse(ReadFile(CfgPath()))["logLevel"], "ERROR");
    // The handler locks the file that now has the name.
    ASSERT_EQ(handler->LockWriteFile(), 0);
    // The other process opens the file by name, so a lock on a file that the edit has replaced
    // would not keep it out.
    EXPECT_TRUE(OtherProcessIsLockedOut(CfgPath()));
    handler->UnlockFile();
    EXPECT_FALSE(OtherProcessIsLockedOut(CfgPath()));
}

// A classic record lock is dropped as soon as its process closes any descriptor of the file. The
// handler's lock must outlast that, since a reload reads the same file.
TEST_F(LogCfgTest, HandlerLockSurvivesClosingOtherDescriptorsOfTheFile)
{
    Cfg cfg;
    cfg.logPath = dir.Path();
    WriteCfg(CfgPath(), cfg);
    ASSERT_EQ(LogCreateHandler(CfgPath().c_str()), 1);
    LogHandler* handler = Handler(1);
    ASSERT_EQ(handler->LockWriteFile(), 0);
    EXPECT_TRUE(OtherProcessIsLockedOut(CfgPath()));
    // A reload, and any other descriptor of the file, opened and closed.
    EXPECT_EQ(LogReloadCfg(CfgPath().c_str()), 0);
    close(open(CfgPath().c_str(), O_RDONLY));
    EXPECT_TRUE(OtherProcessIsLockedOut(CfgPath()));
    handler->UnlockFile();
    EXPECT_FALSE(OtherProcessIsLockedOut(CfgPath()));
}

std::atomic<std::int64_t> g_steadyNs{0};
std::int64_t FakeSteady()
{
    return g_steadyNs.load();
}

// The file is changed to DEBUG while the handler still works with ERROR, so a DEBUG line shows
// that the new settings were read. With autoReload off, time alone never does that; LogReloadCfg
// has to be called.
TEST_F(LogCfgTest, AutoReloadEveryTenSecondsWhileLinesAreLogged)
{
    Logging::SetSteadyClock(&FakeSteady);
    for (bool autoReload : {true, false}) {
        SCOPED_TRACE(autoReload ? "autoReload on" : "autoReload off");
        Logging::ResetRegistryForTest();
        unlink((dir / "app.log").c_str());
        g_steadyNs = 1'000'000'000;
        Cfg cfg;
        cfg.logPath = dir.Path();
        cfg.logLevel = "ERROR";
        cfg.autoReload = autoReload;
        WriteCfg(CfgPath(), cfg);
        ASSERT_EQ(LogCreateHandler(CfgPath().c_str()), 1);
        LogSetCfgLevel(CfgPath().c_str(), "DEBUG");
        LogSetCfgPath(CfgPath().c_str(), dir.Path().c_str());

        g_steadyNs += 9'999'999'999;  // not yet ten whole seconds
        LogOutput(1, "DEBUG", "x.cpp", "f", 1, "early");
        // The clock went from 1,000,000,000 to 10,999,999,999 and now reaches 11,000,000,000, ten
        // seconds after creation. The reload comes before the level check, so the line that
        // triggers it already passes.
        g_steadyNs += 1;
        LogOutput(1, "DEBUG", "x.cpp", "f", 1, "on time");
        g_steadyNs += 100'000'000'000;
        LogOutput(1, "DEBUG", "x.cpp", "f", 1, "later");
        EXPECT_EQ(ReadFile(dir / "app.log"), autoReload ? "[DEBUG] on time\n[DEBUG] later\n" : "");
        EXPECT_EQ(LogReloadCfg(CfgPath().c_str()), 0);
        LogOutput(1, "DEBUG", "x.cpp", "f", 1, "reloaded");
        EXPECT_EQ(ReadFile(dir / "app.log"),
                  std::string(autoReload ? "[DEBUG] on time\n[DEBUG] later\n" : "") + "[DEBUG] reloaded\n");
    }
}

// At 10 s the file is broken and the line is written with the old settings. The failed attempt
// still starts a new period, so the file mended right after it is not read before 20 s.
TEST_F(LogCfgTest, ReloadKeepsSettingsOnFailureAndNeverDropsHeaderFields)
{
    UseDefaultCfg();
    Logging::SetSteadyClock(&FakeSteady);
    g_steadyNs = 0;
    Cfg cfg;
    cfg.logPath = dir.Path();
    cfg.autoReload = true;
    WriteCfg(CfgPath(), cfg);
    ASSERT_EQ(LogCreateHandler(CfgPath().c_str()), 1);
    WriteFile(CfgPath(), "{ broken");
    g_steadyNs += 10'000'000'000;
    LogOutput(1, "INFO", "x.cpp", "f", 1, "still");
    cfg.logHeaderFormat = "%file";
    WriteCfg(CfgPath(), cfg);
    LogOutput(1, "INFO", "x.cpp", "f", 1, "period restarted");
    g_steadyNs += 10'000'000'000;
    // The new format names %file alone, yet the level is still shown, because a reload adds fields
    // to those in use. The bracket stays open, as only %line closes it.
    LogOutput(1, "INFO", "x.cpp", "f", 1, "both");
    EXPECT_EQ(ReadFile(dir / "app.log"), "[INFO] still\n[INFO] period restarted\n[INFO] [x:both\n");
    EXPECT_EQ(SelfLog().rfind("ParseCfg: Json parse exception: ", 0), 0U) << SelfLog();
}

}  // namespace
