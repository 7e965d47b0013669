// The runtime-log bookkeeping: the plug-in logger's configuration,
// "log_param.json" and "plugin_config.json", replaced atomically and read
// back without losing the last good copy.
#include "support/FakeInstall.h"
#include "support/SpyRecord.h"
#include "workbaycommon/FileOps.h"
#include "workbaycommon/Logger.h"
#include "workbaycommon/LoggerHandler.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace workbaycommon;
using mstest::file_mode;
using mstest::read_file;

namespace {

// Gives each test its own fake installation with a spy in place of the log library. Logger and
// LoggerHandler keep their state in static members, which would otherwise carry over from one test
// to the next, so it is reset on both sides of each test.
class Bookkeeping : public ::testing::Test {
protected:
    // options() has to be static: it runs while install_ is still being built.
    Bookkeeping() : install_(options()) {}

    static mstest::FakeInstall::Options options()
    {
        mstest::FakeInstall::Options o;
        o.with_driver = false;
        o.liblog = SPY_LIBLOG_PATH;
        return o;
    }

    void SetUp() override { start_fresh_process(); }
    void TearDown() override
    {
        Logger::reset_state();
        LoggerHandler::reset_state();
    }

    // What a new start of the program knows: nothing but the root.
    void start_fresh_process()
    {
        Logger::reset_state();
        LoggerHandler::reset_state();
        // Set after the resets, so the root stands whatever they clear.
        Logger::root_dir_path = install_.root();
    }

    // The root is joined without a separator, so it has to end in a slash. An empty name gives the
    // runtime log folder itself.
    std::string runtime(const std::string& name) const { return install_.root() + "config/log/runtime_log/" + name; }

    mstest::FakeInstall install_;
};

// Takes a leading dot as the mark of a temporary file. The search does not go into subfolders, so
// callers check each folder separately. The iterator leaves out "." and "..", which would
// otherwise count as leftovers.
std::vector<std::string> temp_leftovers(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().front() == '.') {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

}  // namespace

TEST_F(Bookkeeping, TwoStartsKeepTheLevelAndRecordThePaths)
{
    ASSERT_NE(LoggerHandler::logger_create("tessel", "tessel.log", "tessel"), nullptr);
    const std::string cfg = runtime("tessel/tessel_tessel_cfg.json");
    auto first = nlohmann::json::parse(read_file(cfg));
    EXPECT_EQ(first["logPath"], install_.root() + "logs/tessel");
    EXPECT_EQ(first["logFile"], "tessel.log");
    EXPECT_EQ(first["logLevel"], "INFO");
    EXPECT_EQ(first["logSize"], 10485760);
    // log_param.json is open to the group as well, while the other two files are for the owner
    // only.
    EXPECT_EQ(file_mode(cfg), 0600u);
    EXPECT_EQ(file_mode(runtime("log_param.json")), 0660u);
    EXPECT_EQ(file_mode(runtime("plugin_config.json")), 0600u);

    // The user lowers the level in the plug-in's own file; the next start keeps it.
    first["logLevel"] = "DEBUG";
    replace_file_atomically(cfg, first.dump(), 0600);
    // Without this the second logger_create would just hand back the logger of the first start,
    // and the edited level would not be put to the test.
    start_fresh_process();
    ASSERT_NE(LoggerHandler::logger_create("tessel", "tessel.log", "tessel"), nullptr);
    EXPECT_EQ(nlohmann::json::parse(read_file(cfg))["logLevel"], "DEBUG");

    auto param = nlohmann::json::parse(read_file(runtime("log_param.json")));
    // Each start appends its configuration path, so two starts give the same path twice, joined by
    // "|". The log path below is recorded once, because an entry already present is not added
    // again.
    EXPECT_EQ(param["plugin_name_to_config_path_dict"]["tessel"], cfg + "|" + cfg);
    auto plugins = nlohmann::json::parse(read_file(runtime("plugin_config.json")));
    EXPECT_EQ(plugins, nlohmann::json({{"tessel", install_.root() + "logs/tessel/tessel.log"}}));
    EXPECT_TRUE(temp_leftovers(runtime("")).empty());
    EXPECT_TRUE(temp_leftovers(runtime("tessel")).empty());
}

TEST_F(Bookkeeping, TheSameLoggerIsCreatedOncePerProcess)
{
    auto* first = LoggerHandler::logger_create("tessel", "tessel.log", "tessel");
    ASSERT_NE(first, nullptr);
    // The repeated call returns the same pointer and records nothing, so the entry below holds one
    // path and no "|".
    EXPECT_EQ(LoggerHandler::logger_create("tessel", "tessel.log", "tessel"), first);
    auto param = nlohmann::json::parse(read_file(runtime("log_param.json")));
    EXPECT_EQ(param["plugin_name_to_config_path_dict"]["tessel"], runtime("tessel/tessel_tessel_cfg.json"));
    // An empty log file name is refused, even though this plug-in already has a logger.
    EXPECT_EQ(LoggerHandler::logger_create("tessel", "", "tessel"), nullptr);
}

TEST_F(Bookkeeping, AMissingTemplateLeavesTheToolWithoutItsLogger)
{
    // common_cfg.json is the template for a plug-in's configuration. Without it creation returns
    // null and reports on standard error instead of throwing.
    std::filesystem::remove(runtime("common_cfg.json"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoggerHandler::logger_create("tessel", "tessel.log", "tessel"), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Decode log config error for: "), std::string::npos) << err;
    EXPECT_NE(err.find("external logger set failed."), std::string::npos) << err;
}

TEST_F(Bookkeeping, AnUnreadableParamFileKeepsTheLastGoodCopy)
{
    Logger::logger_param_dict[Logger::CONFIG_PATHS_KEY]["tessel"] = "/a.json";
    Logger::update_logger_param();  // missing: written from memory
    EXPECT_EQ(file_mode(Logger::log_param_path()), 0660u);

    // Four ways to be unusable: cut off in the middle, valid JSON that is not an object, a path
    // that is a number, and an empty file. None may displace "/a.json" in memory.
    for (const char* broken : {"{\"plugin_name_to_config_path_dict\": {", "[1, 2]",
                               "{\"plugin_name_to_config_path_dict\": {\"tessel\": 5}}", ""}) {
        // Removed first, so that each case starts from a new file and not from what the previous
        // round left.
        std::filesystem::remove(Logger::log_param_path());
        replace_file_atomically(Logger::log_param_path(), broken, 0660);
        Logger::update_logger_param();
        EXPECT_EQ(Logger::logger_param_dict[Logger::CONFIG_PATHS_KEY]["tessel"], "/a.json") << broken;
    }

    replace_file_atomically(Logger::log_param_path(),
                            R"({"plugin_name_to_config_path_dict":{"tessel":"/b.json"},)"
                            R"("plugin_name_to_log_path_dict":{}})",
                            0660);
    // A readable file wins over memory: "/b.json" replaces "/a.json".
    Logger::update_logger_param();
    EXPECT_EQ(Logger::logger_param_dict[Logger::CONFIG_PATHS_KEY]["tessel"], "/b.json");
    EXPECT_FALSE(Logger::log_param_need_update(Logger::CONFIG_PATHS_KEY, "tessel", "/b.json"));
    EXPECT_TRUE(Logger::log_param_need_update(Logger::CONFIG_PATHS_KEY, "tessel", "/c.json"));
    // The same path still needs recording here, because the two keys are separate and the file's
    // log path table is empty.
    EXPECT_TRUE(Logger::log_param_need_update(Logger::LOG_PATHS_KEY, "tessel", "/b.json"));
}

TEST_F(Bookkeeping, ReplacementKeepsTheFileModeAndLeavesNoTemporaryFile)
{
    const std::string path = runtime("log_param.json");
    replace_file_atomically(path, "{}", 0660);
    // 0640 differs from the 0660 used at creation, so the check below can tell a kept mode from a
    // newly applied one.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    Logger::update_logger_param(true);
    EXPECT_EQ(file_mode(path), 0640u);
    EXPECT_EQ(nlohmann::json::parse(read_file(path)), Logger::logger_param_dict);
    EXPECT_TRUE(temp_leftovers(runtime("")).empty());

    // A folder in the file's place: the replacement fails and nothing is left behind.
    std::filesystem::remove(path);
    // Creating "inner" also makes log_param.json a folder, and a file cannot be renamed over a
    // folder.
    std::filesystem::create_directories(path + "/inner");
    EXPECT_THROW(Logger::update_logger_param(true), OsError);
    EXPECT_TRUE(temp_leftovers(runtime("")).empty());
}

TEST_F(Bookkeeping, APluginPathFileThatDoesNotParseIsLeftAlone)
{
    const std::string file = runtime("plugin_config.json");
    replace_file_atomically(file, "{not json", 0600);
    testing::internal::CaptureStderr();
    LoggerHandler::update_plugin_log_path("tessel", "/x/tessel.log");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Decode plugin log config error for: "), std::string::npos) << err;
    // The text must survive byte for byte, so that a damaged file can still be repaired by hand.
    EXPECT_EQ(read_file(file), "{not json");

    replace_file_atomically(file, R"({"other":"/o.log","tessel":"/x/tessel.log|/y.log"})", 0600);
    LoggerHandler::update_plugin_log_path("tessel", "/x/tessel.log");
    // "/x/tessel" is only the beginning of a recorded path. It must still be appended, which shows
    // that whole entries between the "|" signs are compared, not substrings.
    LoggerHandler::update_plugin_log_path("tessel", "/x/tessel");
    auto config = nlohmann::json::parse(read_file(file));
    EXPECT_EQ(config["tessel"], "/x/tessel.log|/y.log|/x/tessel");
    EXPECT_EQ(config["other"], "/o.log");
}

TEST_F(Bookkeeping, LevelsAreReadFromLogConfOrTheRecordedConfiguration)
{
    const std::string calls = install_.top() + "/liblog.calls";
    ::setenv("LIBLOG_SPY_LOG", calls.c_str(), 1);
    ASSERT_NE(LoggerHandler::logger_create("tessel", "tessel.log", "tessel"), nullptr);
    const std::string cfg = runtime("tessel/tessel_tessel_cfg.json");

    EXPECT_EQ(Logger::get_external_logger_runtime_level("tessel"), "INFO");
    EXPECT_EQ(Logger::get_external_logger_runtime_level("nobody"), "");
    // Falls back to the "INFO" of the recorded configuration.
    EXPECT_EQ(Logger::get_log_level_from_config("tessel"), "INFO");  // no log.conf

    // The plug-in's own section decides: DEBUG wins over WARNING of the root section and over INFO
    // in the configuration.
    replace_file_atomically(runtime("log.conf"), "[logger_root]\nlevel=WARNING\n[logger_tessel]\nlevel = DEBUG\n",
                            0600);
    EXPECT_EQ(Logger::get_log_level_from_config("tessel"), "DEBUG");
    replace_file_atomically(runtime("log.conf"), "[logger_tessel]\nlevel: LOUD\n", 0600);
    // An unknown level gives an empty string and does not fall back to the configuration.
    EXPECT_EQ(Logger::get_log_level_from_config("tessel"), "");

    Logger::reset_cfg_log_level("tessel", "ERROR");
    auto set_levels = mstest::calls_of(mstest::read_lines(calls), "LogSetCfgLevel");
    // Exactly one call also shows that creating the logger and reading levels do not set a level
    // through the library.
    ASSERT_EQ(set_levels.size(), 1u);
    EXPECT_EQ(set_levels[0], "LogSetCfgLevel " + cfg + " ERROR");
    ::unsetenv("LIBLOG_SPY_LOG");
}

TEST_F(Bookkeeping, TheCommonLoggerIsSetUpOnceAndRecorded)
{
    const std::string calls = install_.top() + "/liblog.calls";
    ::setenv("LIBLOG_SPY_LOG", calls.c_str(), 1);
    // With the folder gone, the set-up has to create it, and the mode checked below is the one it
    // chose.
    std::filesystem::remove_all(install_.root() + "logs");
    replace_file_atomically(runtime("log.conf"), "[loggers]\nkeys=root,common\n", 0600);

    testing::internal::CaptureStdout();
    Logger::config();
    // Silence means success here, since a failed set-up prints a line on standard output.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(file_mode(install_.root() + "logs"), 0710u);
    const std::string cfg = runtime("common_cfg.json");
    EXPECT_EQ(nlohmann::json::parse(read_file(cfg))["logPath"], install_.root() + "logs");
    auto lines = mstest::read_lines(calls);
    ASSERT_EQ(mstest::calls_of(lines, "LogCreateHandler").size(), 1u);
    EXPECT_NE(mstest::calls_of(lines, "LogCreateHandler")[0].find(cfg), std::string::npos);
    EXPECT_GE(Logger::logger_name_to_log_handler_id_dict.at("common"), 0);
    auto param = nlohmann::json::parse(read_file(runtime("log_param.json")));
    EXPECT_EQ(param["plugin_name_to_config_path_dict"]["common"], cfg);
    EXPECT_EQ(param["plugin_name_to_log_path_dict"]["common"], install_.root() + "logs/common.log");

    // A second set-up with the entries in place leaves the file as it is, and
    // a console set-up leaves the folder's mode alone.
    const std::string before = read_file(runtime("log_param.json"));
    // 0750 is not the 0710 that the first set-up gave, so a changed mode would show.
    ASSERT_EQ(::chmod((install_.root() + "logs").c_str(), 0750), 0);
    start_fresh_process();
    Logger::config(true);
    EXPECT_EQ(read_file(runtime("log_param.json")), before);
    EXPECT_EQ(file_mode(install_.root() + "logs"), 0750u);
    ::unsetenv("LIBLOG_SPY_LOG");
}

TEST_F(Bookkeeping, ACommonLoggerSetUpThatFailsSaysSoOnStandardOutput)
{
    struct Case {
        const char* name;
        bool with_root;
        bool with_log_conf;
    } cases[] = {{"NoLogConf", true, false}, {"NoInstallRoot", false, true}};
    // Each case takes away one condition and keeps the other, so the message can be traced to a
    // single cause.
    for (const Case& c : cases) {
        start_fresh_process();
        if (!c.with_root) {
            // Cleared only now, because start_fresh_process has just set the root.
            Logger::root_dir_path.clear();
        }
        std::filesystem::remove(runtime("log.conf"));
        if (c.with_log_conf) {
            replace_file_atomically(runtime("log.conf"), "[loggers]\nkeys=root\n", 0600);
        }
        testing::internal::CaptureStdout();
        Logger::config();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Log config set failed.\n") << c.name;
        // A failed set-up must not leave a handler entry behind that would make the common logger
        // look ready.
        EXPECT_EQ(Logger::logger_name_to_log_handler_id_dict.count("common"), 0u) << c.name;
    }
}
