// Several threads and several processes writing through one configuration
// with a small logSize, and two processes writing one log file through two
// configurations: every line present exactly once, whole, across the log
// file and its backups.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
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
    std::string MakeCfg(const std::string& name = "cfg.json", std::uint64_t logSize = 2048)
    {
        mkdir(logs().c_str(), 0755);
        Cfg cfg;
        cfg.logPath = logs();
        cfg.logSize = logSize;
        cfg.backupCount = 250;
        cfg.logHeaderFormat = "%level%pid";
        WriteCfg(dir / name, cfg);
        return dir / name;
    }

    // Every line of the log file and of every backup. The backups are
    // decompressed by one bzip2 run, in name order: starting a program per
    // backup would cost more than the whole round of writing.
    std::vector<std::string> AllLines()
    {
        std::string text;
        std::vector<std::string> command = {"bzip2", "-dc"};
        for (const std::string& name : ListDir(logs())) {
            if (name == "app.log") {
                text = ReadFile(logs() + "/" + name);
                EXPECT_TRUE(text.empty() || text.back() == '\n');
            } else {
                EXPECT_TRUE(LogOutputIsBackupName(name)) << name;
                command.push_back(logs() + "/" + name);
            }
        }
        if (command.size() > 2) {
            int status = -1;
            // A backup cut within a line would run into the next one's first
            // line and give a malformed line, or, the last one, end the text
            // without a line feed.
            const std::string backups = LogTest::Run(command, &status);
            EXPECT_EQ(status, 0);
            EXPECT_TRUE(backups.empty() || backups.back() == '\n');
            text += backups;
        }
        return SplitLines(text);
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

void WriteLines(int id, int writer, int lines = kLines, std::size_t padLength = 40)
{
    const std::string pad(padLength, 'x');
    for (int i = 0; i < lines; ++i) {
        LogOutput(id, "INFO", "x.cpp", "f", 1, "writer %d line %d %s", writer, i, pad.c_str());
    }
}

// Forks one process per writer, each leaving with body(writer), and waits
// for them all: each must leave with 0.
void RunWriterProcesses(int writers, const std::function<int(int)>& body)
{
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
        const pid_t pid = fork();
        if (pid == 0) {
            _exit(body(w));
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

TEST_F(LogProcessTest, ProcessesForkedAfterCreationShareOneLogSafely)
{
    const std::string cfg = MakeCfg();
    const int id = LogCreateHandler(cfg.c_str());
    ASSERT_EQ(id, 1);
    RunWriterProcesses(kWriters, [id](int w) {
        WriteLines(id, w);
        return 0;
    });
    ExpectEachLineOnce(kWriters, kLines);
    EXPECT_GT(ListDir(logs()).size(), 10U);  // rotated many times
}

TEST_F(LogProcessTest, ProcessesCreatingTheirOwnHandlersShareOneLogSafely)
{
    const std::string cfg = MakeCfg();
    RunWriterProcesses(kWriters, [&cfg](int w) {
        const int id = LogCreateHandler(cfg.c_str());
        WriteLines(id, w);
        return id == 1 ? 0 : 1;
    });
    ExpectEachLineOnce(kWriters, kLines);
}

// A writer held up between opening its log file and writing its line, at
// every Every-th line, as a busy machine does it at random; the other writer
// goes on meanwhile.
template <unsigned Every>
void PauseNowAndThen()
{
    static unsigned lines = 0;
    if (++lines % Every == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The product's own case: the default configuration and divuvazov's both
// name divuvazov.log. Configurations that differ only in "logSize" lock
// different configuration files; the log file and its rotation are still
// one writer's at a time, so no line goes into a file that the other has
// already rotated away: not over many short rotations, nor in a round of
// 20,000 short lines each.
TEST_F(LogProcessTest, TwoConfigurationsOfOneLogFileLoseNoLine)
{
    const struct {
        const char* name;
        int lines;
        std::size_t padLength;
        std::uint64_t logSizes[2];
        void (*pause)();
    } rounds[] = {
        {"1000 lines each, held up at every 40th", 1000, 40, {2048, 3072}, &PauseNowAndThen<40>},
        {"20,000 lines each, held up at every 250th", 20000, 1, {8192, 12288}, &PauseNowAndThen<250>},
    };
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.name);
        for (const std::string& name : ListDir(logs())) {
            unlink((logs() + "/" + name).c_str());
        }
        const std::string cfgs[] = {MakeCfg("a.json", round.logSizes[0]), MakeCfg("b.json", round.logSizes[1])};
        RunWriterProcesses(2, [&cfgs, &round](int w) {
            if (w == 0) {
                Logging::SetLineWriteHookForTest(round.pause);
            }
            const int id = LogCreateHandler(cfgs[w].c_str());
            WriteLines(id, w, round.lines, round.padLength);
            return id == 1 ? 0 : 1;
        });
        ExpectEachLineOnce(2, round.lines);
        const std::size_t files = ListDir(logs()).size();
        EXPECT_GT(files, 10U);   // rotated many times
        EXPECT_LT(files, 250U);  // no backup was given up
    }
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
        threads.emplace_back([id, w] { WriteLines(id, w); });
    }
    for (auto& t : threads) {
        t.join();
    }
    ExpectEachLineOnce(kWriters, kLines);
}

}  // namespace
