/*
 * Returns the logger's process-wide state, meaning registry, clocks, compression hook and
 * environment variable, to a known start before and after each test, and sets up a default
 * configuration when a test asks for one.
 */
#include <sys/stat.h>

#include <cstdlib>

#include "LogTestHooks.h"
#include "LogTestSupport.h"

namespace LogTest {

void LogFixture::SetUp()
{
    Logging::ResetRegistryForTest();
    Logging::SetSteadyClock(nullptr);
    Logging::SetWallClock(nullptr);
    Logging::SetCompressionFailureForTest(false);
    unsetenv("SHIFTWISE_DEFAULT_LOGCFG");
}

void LogFixture::TearDown()
{
    Logging::ResetRegistryForTest();
    Logging::SetSteadyClock(nullptr);
    Logging::SetWallClock(nullptr);
    Logging::SetCompressionFailureForTest(false);
    unsetenv("SHIFTWISE_DEFAULT_LOGCFG");
}

// Works on a copy, so the caller's path and file name stay unchanged.
std::string LogFixture::UseDefaultCfg(Cfg cfg)
{
    const std::string folder = dir / "default";
    mkdir(folder.c_str(), 0755);
    cfg.logPath = folder;
    cfg.logFile = "self.log";
    WriteCfg(folder + "/DefaultLogCfg.json", cfg);
    setenv("SHIFTWISE_DEFAULT_LOGCFG", folder.c_str(), 1);
    return folder + "/DefaultLogCfg.json";
}

std::string LogFixture::SelfLog() const
{
    return ReadFile(SelfLogPath());
}

}  // namespace LogTest
