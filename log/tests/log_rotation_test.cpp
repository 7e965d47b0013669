// Rotation of full log files into bzip2 backups, checked with the bzip2 command.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "LogClock.h"
#include "LogTestHooks.h"
#include "LogTestSupport.h"
#include "log/LogApi.h"

using namespace LogTest;

namespace {

// The time the logger sees once FixedNow is installed. It moves only when a test changes it, which
// makes the stamps in backup names exact.
std::time_t g_now = 0;
std::time_t FixedNow()
{
    return g_now;
}

// Builds a time from local calendar fields, so the expected digits hold in any time zone. struct
// tm counts years from 1900 and months from 0: 2025 and 3 are stored as 125 and 2. With tm_isdst
// at -1, mktime works out daylight saving itself.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second)
{
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return mktime(&t);
}

class LogRotationTest : public LogFixture {
protected:
    void SetUp() override
    {
        // Must run first: the base SetUp resets the wall clock and would undo the fixed one set
        // below.
        LogFixture::SetUp();
        UseDefaultCfg();
        Logging::SetWallClock(&FixedNow);
        g_now = LocalTime(2025, 3, 1, 10, 0, 0);
        // Logs get a folder of their own because the tests compare its whole listing; the self-log
        // and cfg.json stay outside it.
        mkdir(logs().c_str(), 0755);
    }
    std::string logs() const { return dir / "logs"; }
    // The short header makes every line "[INFO] " plus the message and a newline, which is 8 bytes
    // on top of the message. The size calculations in the tests rely on this.
    int Create(std::uint64_t logSize, std::uint64_t backupCount)
    {
        Cfg cfg;
        cfg.logPath = logs();
        cfg.logSize = logSize;
        cfg.backupCount = backupCount;
        cfg.logHeaderFormat = "%level";
        WriteCfg(dir / "cfg.json", cfg);
        return LogCreateHandler((dir / "cfg.json").c_str());
    }
    std::string Log() const { return ReadFile(logs() + "/app.log"); }
    std::string Backup(const std::string& name) const
    {
        // Starts at -1 so that the check also fails when Bunzip returns early without setting a
        // status.
        int status = -1;
        std::string text = Bunzip(logs() + "/" + name, &status);
        EXPECT_EQ(status, 0) << name;
        return text;
    }
};

TEST_F(LogRotationTest, LogSizeZeroRotatesEveryLine)
{
    const int id = Create(0, 5);
    LogOutput(id, "INFO", "x.cpp", "f", 1, "one");
    // The size is checked after the write, so a single line is already enough to move app.log
    // away.
    EXPECT_EQ(ListDir(logs()), std::vector<std::string>{"app.log.20250301100000.bz2"});
    EXPECT_EQ(Backup("app.log.20250301100000.bz2"), "[INFO] one\n");
    g_now += 1;
    LogOutput(id, "INFO", "x.cpp", "f", 1, "two");
    EXPECT_EQ(ListDir(logs()), (std::vector<std::string>{"app.log.20250301100000.bz2", "app.log.20250301100001.bz2"}));
    EXPECT_EQ(Backup("app.log.20250301100001.bz2"), "[INFO] two\n");
    EXPECT_EQ(SelfLog(), "");
}

TEST_F(LogRotationTest, ThresholdIsSizePlus100)
{
    // Rotation starts once the file size plus 100 reaches logSize. With 1000, a file of 899 bytes
    // gives 999 and stays, while 900 gives 1000 and rotates.
    for (std::size_t size : {899U, 900U}) {
        SCOPED_TRACE(size);
        // Without the reset, the second pass would get the handler already registered for
        // cfg.json. Together with the emptied folder it makes both passes start alike.
        Logging::ResetRegistryForTest();
        for (const std::string& name : ListDir(logs())) {
            unlink((logs() + "/" + name).c_str());
        }
        const int id = Create(1000, 5);
        // "[INFO] " + message + newline
        const std::string message(size - 8, 'm');
        LogOutput(id, "INFO", "x.cpp", "f", 1, "%s", message.c_str());
        if (size == 899) {
            EXPECT_EQ(ListDir(logs()), std::vector<std::string>{"app.log"});
            EXPECT_EQ(Log().size(), 899U);
        } else {
            EXPECT_EQ(ListDir(logs()), std::vector<std::string>{"app.log.20250301100000.bz2"});
            EXPECT_EQ(Backup("app.log.20250301100000.bz2"), "[INFO] " + message + "\n");
        }
    }
}

TEST_F(LogRotationTest, OldestBackupGoesOnlyOnceTheNewOneExists)
{
    // Each line is 7 + 60 + 8 = 75 bytes, and 75 + 100 exceeds 150, so every line rotates. The
    // clock moves a minute per line, giving stamps 10:01 to 10:05.
    const int id = Create(150, 3);
    std::vector<std::string> texts;
    for (int i = 0; i < 5; ++i) {
        g_now += 60;
        const std::string message = "line " + std::to_string(i) + " " + std::string(60, 'x');
        LogOutput(id, "INFO", "x.cpp", "f", 1, "%s", message.c_str());
        texts.push_back("[INFO] " + message + "\n");
    }
    // Each line reaches the threshold: five rotations, three backups kept.
    const std::vector<std::string> names = ListDir(logs());
    ASSERT_EQ(names, (std::vector<std::string>{"app.log.20250301100300.bz2", "app.log.20250301100400.bz2",
                                               "app.log.20250301100500.bz2"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Backup(names[i]), texts[i + 2]);
    }
}

TEST_F(LogRotationTest, BackupCountZeroKeepsOneBackup)
{
    const int id = Create(0, 0);
    LogOutput(id, "INFO", "x.cpp", "f", 1, "first");
    g_now += 1;
    LogOutput(id, "INFO", "x.cpp", "f", 1, "second");
    // A count of zero still keeps the newest backup; otherwise the line just written would be
    // lost.
    EXPECT_EQ(ListDir(logs()), std::vector<std::string>{"app.log.20250301100001.bz2"});
    EXPECT_EQ(Backup("app.log.20250301100001.bz2"), "[INFO] second\n");
}

TEST_F(LogRotationTest, SameSecondRotationsGetDistinctNamesInTimeOrder)
{
    const int id = Create(0, 10);
    for (const char* text : {"a", "b", "c"}) {
        LogOutput(id, "INFO", "x.cpp", "f", 1, "%s", text);
    }
    const std::vector<std::string> names = ListDir(logs());
    // The clock stands still, so the second and third backup get a numbered suffix. A dot sorts
    // before an underscore, which keeps the name without a suffix first and the listing in the
    // order of writing.
    ASSERT_EQ(names, (std::vector<std::string>{"app.log.20250301100000.bz2", "app.log.20250301100000_000001.bz2",
                                               "app.log.20250301100000_000002.bz2"}));
    EXPECT_EQ(Backup(names[0]), "[INFO] a\n");
    EXPECT_EQ(Backup(names[1]), "[INFO] b\n");
    EXPECT_EQ(Backup(names[2]), "[INFO] c\n");
    // The next second sorts after all of them, and the oldest goes first.
    Logging::ResetRegistryForTest();
    // The registry was reset so that the same path is loaded again, now with a limit of three. The
    // fourth backup then pushes out the oldest, the one without a suffix.
    const int again = Create(0, 3);
    g_now += 1;
    LogOutput(again, "INFO", "x.cpp", "f", 1, "d");
    EXPECT_EQ(ListDir(logs()), (std::vector<std::string>{"app.log.20250301100000_000001.bz2",
                                                         "app.log.20250301100000_000002.bz2",
                                                         "app.log.20250301100001.bz2"}));
}

TEST_F(LogRotationTest, BackupNamesUseTheCalendarYear)
{
    const int id = Create(0, 1);
    // 30 December 2024 lies in ISO week 1 of 2025. A week-based year would name this backup
    // 20251230, which sorts after 20250102, and the January backup would be deleted in its place.
    g_now = LocalTime(2024, 12, 30, 12, 0, 0);
    LogOutput(id, "INFO", "x.cpp", "f", 1, "old year");
    EXPECT_EQ(ListDir(logs()), std::vector<std::string>{"app.log.20241230120000.bz2"});
    g_now = LocalTime(2025, 1, 2, 12, 0, 0);
    LogOutput(id, "INFO", "x.cpp", "f", 1, "new year");
    // The December backup is the older one and is the one deleted.
    EXPECT_EQ(ListDir(logs()), std::vector<std::string>{"app.log.20250102120000.bz2"});
    EXPECT_EQ(Backup("app.log.20250102120000.bz2"), "[INFO] new year\n");
}

TEST_F(LogRotationTest, OnlyTheHandlersOwnBackupsAreCountedAndDeleted)
{
    // Each name misses the backup pattern in one place: the prefix, the 14-digit stamp, the
    // six-digit suffix or the ending. Several carry stamps from 2000, so if they were counted they
    // would be the first to be deleted.
    const std::vector<std::string> foreign = {
        "app.log.00000000000000.bz2x", "app.log.copy.bz2",          "app.log.2024.bz2",
        "app.log.20240101000000.bz2.tmp", "app.log2.20000101000000.bz2", "app.log.20000101000000_1.bz2",
        "app.log.20000101000000.txt.bz2", "xapp.log.20000101000000.bz2",
    };
    for (const std::string& name : foreign) {
        WriteFile(logs() + "/" + name, "not mine");
    }
    const int id = Create(0, 1);
    LogOutput(id, "INFO", "x.cpp", "f", 1, "one");
    g_now += 1;
    LogOutput(id, "INFO", "x.cpp", "f", 1, "two");
    std::vector<std::string> expected = foreign;
    expected.push_back("app.log.20250301100001.bz2");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListDir(logs()), expected);
    for (const std::string& name : foreign) {
        EXPECT_EQ(ReadFile(logs() + "/" + name), "not mine");
    }
}

TEST_F(LogRotationTest, FailedCompressionLosesNothing)
{
    // With one backup kept, the old backup would be the first thing to go.
    const int id = Create(300, 1);
    std::string all;
    auto line = [&](const std::string& text) {
        LogOutput(id, "INFO", "x.cpp", "f", 1, "%s", text.c_str());
        all += "[INFO] " + text + "\n";
    };
    // 258 bytes plus 100 passes the limit of 300. After the rotation "b" adds 9 bytes and stays,
    // and the "c" line brings the file to 267 bytes, which is over again.
    line(std::string(250, 'a'));  // rotates into the first backup
    const std::string firstBackup = "app.log.20250301100000.bz2";
    ASSERT_EQ(ListDir(logs()), std::vector<std::string>{firstBackup});
    // Keeps the raw compressed bytes, so that even a rewritten backup with the same text would be
    // noticed.
    const std::string firstBytes = ReadFile(logs() + "/" + firstBackup);
    all.clear();

    g_now += 1;
    Logging::SetCompressionFailureForTest(true);
    line("b");
    line(std::string(250, 'c'));  // reaches the threshold, compression fails
    line("d");
    // The failed attempt must leave the log under its own name, and "d" must be appended to it.
    EXPECT_EQ(Log(), all);
    EXPECT_EQ(ListDir(logs()), (std::vector<std::string>{"app.log", firstBackup}));
    EXPECT_EQ(ReadFile(logs() + "/" + firstBackup), firstBytes);
    const std::string self = SelfLog();
    EXPECT_NE(self.find("CompressFile: BZ2_bzWrite failed! bzError: -6\n"), std::string::npos) << self;
    EXPECT_NE(self.find("CompressFile failed! tmpFileName: " + logs() + "/app.log.20250301100001\n"),
              std::string::npos) << self;

    Logging::SetCompressionFailureForTest(false);
    line("e");
    // The next line tries the rotation again and puts all four lines, b to e, into one backup.
    // Only now does the old backup go.
    EXPECT_EQ(ListDir(logs()), std::vector<std::string>{"app.log.20250301100001.bz2"});
    EXPECT_EQ(Backup("app.log.20250301100001.bz2"), all);
}

TEST_F(LogRotationTest, FilesInTheWayAreNeitherFollowedNorReplaced)
{
    // A link where the compressed stream would be written, a link where the
    // log would be moved, and a file under this second's backup name.
    WriteFile(dir / "victim", "victim");
    const std::string stamp = logs() + "/app.log.20250301100000";
    // Both links lead to the same victim file, so writing through either one would change its
    // text.
    ASSERT_EQ(symlink((dir / "victim").c_str(), (stamp + "_000001.bz2.tmp").c_str()), 0);
    ASSERT_EQ(symlink((dir / "victim").c_str(), (stamp + "_000002").c_str()), 0);
    WriteFile(stamp + ".bz2", "earlier backup");
    const int id = Create(0, 10);
    LogOutput(id, "INFO", "x.cpp", "f", 1, "one");
    LogOutput(id, "INFO", "x.cpp", "f", 1, "two");
    EXPECT_EQ(ReadFile(dir / "victim"), "victim");
    EXPECT_EQ(ReadFile(stamp + ".bz2"), "earlier backup");
    EXPECT_EQ(Backup("app.log.20250301100000_000001.bz2"), "[INFO] one\n");
    // The link at _000002 occupies the name the log would be moved to, so that number is skipped.
    // The .tmp link does not block _000001.
    EXPECT_EQ(Backup("app.log.20250301100000_000003.bz2"), "[INFO] two\n");
    EXPECT_EQ(ListDir(logs()), (std::vector<std::string>{"app.log.20250301100000.bz2", "app.log.20250301100000_000001.bz2",
                                                         "app.log.20250301100000_000001.bz2.tmp",
                                                         "app.log.20250301100000_000002",
                                                         "app.log.20250301100000_000003.bz2"}));
}

TEST_F(LogRotationTest, UnwritableFolderKeepsTheLogGrowing)
{
    if (geteuid() == 0) {
        GTEST_SKIP() << "root may write into any folder";
    }
    const int id = Create(0, 2);
    // The log has to exist beforehand: a folder without write permission still allows appending to
    // a file in it, but not creating or renaming one.
    WriteFile(logs() + "/app.log", "");
    chmod(logs().c_str(), 0555);
    LogOutput(id, "INFO", "x.cpp", "f", 1, "kept");
    LogOutput(id, "INFO", "x.cpp", "f", 1, "grows");
    // TempDir restores the mode of the top folder only, so without this the files in here could
    // not be removed at the end.
    chmod(logs().c_str(), 0755);
    EXPECT_EQ(Log(), "[INFO] kept\n[INFO] grows\n");
    EXPECT_NE(SelfLog().find("CompressData: rename failed! fileName: " + logs() + "/app.log, tmpFileName: " +
                             logs() + "/app.log.20250301100000, ret=-1, errno=13\n"),
              std::string::npos) << SelfLog();
}

}  // namespace
