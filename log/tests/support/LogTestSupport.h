/*
 * Shared pieces of the log library's tests: temporary folders, files,
 * configuration texts, running commands, and a fixture that starts every
 * test from a process without handlers.
 */
#ifndef LOG_TESTS_LOGTESTSUPPORT_H
#define LOG_TESTS_LOGTESTSUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace LogTest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path; }
    std::string operator/(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

void WriteFile(const std::string& path, const std::string& text);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
std::vector<std::string> ListDir(const std::string& folder);
std::vector<std::string> SplitLines(const std::string& text);

// The seven keys of a log configuration.
struct Cfg {
    std::string logPath;
    std::string logFile = "app.log";
    std::string logLevel = "DEBUG";
    std::uint64_t logSize = 1024 * 1024;
    std::uint64_t backupCount = 5;
    bool autoReload = false;
    std::string logHeaderFormat = "%level";
};
nlohmann::json CfgJson(const Cfg& cfg);
void WriteCfg(const std::string& path, const Cfg& cfg);

// Runs a program (no shell) and returns its standard output.
std::string Run(const std::vector<std::string>& argv, int* exitStatus = nullptr);
// The text a bzip2 file decompresses to, through the bzip2 command.
std::string Bunzip(const std::string& path, int* exitStatus = nullptr);

// Runs a function in a forked child and returns its exit status (0 when the
// function returned true).
int RunInChild(const std::function<bool()>& body);

// Every test starts from a process in which no handler was created, without
// SHIFTWISE_DEFAULT_LOGCFG, with the real clocks.
class LogFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes <dir>/default/DefaultLogCfg.json whose log file, "self.log", is
    // also the self-log file, and points SHIFTWISE_DEFAULT_LOGCFG at it.
    std::string UseDefaultCfg(Cfg cfg = Cfg());
    std::string SelfLogPath() const { return dir / "default/self.log"; }
    std::string SelfLog() const;

    TempDir dir;
};

}  // namespace LogTest

#endif /* LOG_TESTS_LOGTESTSUPPORT_H */
