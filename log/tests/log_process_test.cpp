// Several threads and several processes writing through one configuration
// with a small logSize: every line present exactly once, whole, across the
// log file and its backups.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "LogTestHooks.h"
#include "LogTestSupport.h"
#include "log/LogApi.h"
#include "log/LogHandler.h"
#include "log/LogHandlerRecorder.h"

using namespace LogTest;

namespace {

class LogProcessTest : public LogFixture {
protected:
    std::string logs() const { return dir / "logs"; }
    std::string MakeCfg()
    {
        mkdir(logs().c_str(), 0755);
        Cfg cfg;
        cfg.logPath = logs();
        cfg.logSize = 2048;
        cfg.backupCount = 250;
        cfg.logHeaderFormat = "%level%pid";
        WriteCfg(dir / "cfg.json", cfg);
        return dir / "cfg.json";
    }

    // Every line of the log file and of every backup, in file order.
    std::vector<std::string> AllLines()
    {
        std::vector<std::string> lines;
        for (const std::string& name : ListDir(logs())) {
            const std::string path = logs() + "/" + name;
            std::string text;
            if (name == "app.log") {
                text = ReadFile(path);
            } else {
                int status = -1;
                text = Bunzip(path, &status);
                EXPECT_EQ(status, 0) << name;
                EXPECT_TRUE(LogOutputIsBackupName(name)) << name;
            }
            EXPECT_TRUE(text.empty() || text.back() == '\n') << name;
            for (const std::string& line : SplitLines(text)) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    static bool LogOutputIsBackupName(const std::string& name)
    {
        return std::regex_match(name, std::regex(R"(app\.log\.\d{14}(_\d{6})?\.bz2)"));
    }

    // Each writer's lines: well formed, each exactly once.
    void ExpectEachLineOnce(int writers, int perWriter)
    {
        const std::regex shape(R"(\[INFO\] \[ProcessID:\d+\] writer (\d+) line (\d+) x+)");
        std::map<std::pair<int, int>, int> seen;
        for (const std::string& line : AllLines()) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(line, m, shape)) << "malformed: " << line;
            ++seen[{std::stoi(m[1]), std::stoi(m[2])}];
        }
        for (int w = 0; w < writers; ++w) {
            for (int i = 0; i < perWriter; ++i) {
                EXPECT_EQ((seen[{w, i}]), 1) << "writer " << w << " line " << i;
            }
        }
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(writers * perWriter));
    }
};

constexpr int kWriters = 4;
constexpr int kLines = 300;

void WriteLines(int id, int writer)
{
    const std::string pad(40, 'x');
    for (int i = 0; i < kLines; ++i) {
        LogOutput(id, "INFO", "x.cpp", "f", 1, "writer %d line %d %s", writer, i, pad.c_str());
    }
}

TEST_F(LogProcessTest, ProcessesForkedAfterCreationShareOneLogSafely)
{
    const std::string cfg = MakeCfg();
    const int id = LogCreateHandler(cfg.c_str());
    ASSERT_EQ(id, 1);
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = fork();
        if (pid == 0) {
            WriteLines(id, w);
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ExpectEachLineOnce(kWriters, kLines);
    EXPECT_GT(ListDir(logs()).size(), 10U);  // rotated many times
}

TEST_F(LogProcessTest, ProcessesCreatingTheirOwnHandlersShareOneLogSafely)
{
    const std::string cfg = MakeCfg();
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = fork();
        if (pid == 0) {
            const int id = LogCreateHandler(cfg.c_str());
            WriteLines(id, w);
            _exit(id == 1 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    ExpectEachLineOnce(kWriters, kLines);
}

TEST_F(LogProcessTest, ChildOfAForkLocksApartFromItsParent)
{
    const int id = LogCreateHandler(MakeCfg().c_str());
    LogHandler* handler = LogHandlerRecorder::GetRecorder().GetLogHandler(id);
    ASSERT_NE(handler, nullptr);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        // The child's lock must keep its parent out.
        const bool locked = handler->LockWriteFile() == 0;
        (void)!write(ready[1], "x", 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        handler->UnlockFile();
        _exit(locked ? 0 : 1);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(handler->LockWriteFile(), 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    handler->UnlockFile();
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_GE(waited, std::chrono::milliseconds(150));
    close(ready[0]);
    close(ready[1]);
}

TEST_F(LogProcessTest, ThreadsShareOneLogSafely)
{
    const std::string cfg = MakeCfg();
    const int id = LogCreateHandler(cfg.c_str());
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back(WriteLines, id, w);
    }
    for (auto& t : threads) {
        t.join();
    }
    ExpectEachLineOnce(kWriters, kLines);
}

}  // namespace
