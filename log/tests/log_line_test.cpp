// Log lines: header fields, levels, the message size limit, unknown ids.
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <regex>
#include <string>
#include <thread>

#include "LogClock.h"
#include "LogTestHooks.h"
#include "LogTestSupport.h"
#include "log/LogApi.h"
#include "log/LogHandler.h"
#include "log/LogLineText.h"
#include "log/LogMessage.h"

using namespace LogTest;

namespace {

class LogLineTest : public LogFixture {
protected:
    // A handler for a fresh configuration; returns its id.
    int Create(const Cfg& base)
    {
        Cfg cfg = base;
        if (cfg.logPath.empty()) {
            cfg.logPath = dir.Path();
        }
        WriteCfg(dir / "cfg.json", cfg);
        return LogCreateHandler((dir / "cfg.json").c_str());
    }
    std::string Log() const { return ReadFile(dir / "app.log"); }
};

struct LayoutCase {
    const char* format;
    const char* pattern;  // the whole file after one line "hello"
};

// The format chooses which fields appear, not their order, so the first two cases, one the reverse
// of the other, give the same line. %file opens a bracket that %line closes, hence the unclosed
// one when %file stands alone. A token that is not known drops out and the line is still written.
TEST_F(LogLineTest, HeaderFieldsFollowTheFormatInBitOrder)
{
    const std::string pid = std::to_string(getpid());
    const LayoutCase cases[] = {
        {"%time%level%pid%tid%tname%file%function%line",
         R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[ERROR\] \[ProcessID:PID\] \[ThreadID:\d+\] \[swlog-line\] \[Scheduler:Run:42\] hello\n)"},
        {"%line%function%file%tname%tid%pid%level%time",
         R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[ERROR\] \[ProcessID:PID\] \[ThreadID:\d+\] \[swlog-line\] \[Scheduler:Run:42\] hello\n)"},
        {"%file", R"(\[Scheduler:hello\n)"},
        {"%function%line", R"(Run:42\] hello\n)"},
        {"%level", R"(\[ERROR\] hello\n)"},
        {"%time", R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] hello\n)"},
        {"%pid%tid", R"(\[ProcessID:PID\] \[ThreadID:\d+\] hello\n)"},
        {"%tname", R"(\[swlog-line\] hello\n)"},
        {"  %level%time  ", R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[ERROR\] hello\n)"},
        {"%level%level", R"(\[ERROR\] hello\n)"},
        // A space inside the text spoils the token before it.
        {"%time %level", R"(\[ERROR\] hello\n)"},
        {"%time%bogus", R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] hello\n)"},
        {"level", R"(hello\n)"},
    };
    pthread_setname_np(pthread_self(), "swlog-line");
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.format);
        Logging::ResetRegistryForTest();
        unlink((dir / "app.log").c_str());
        Cfg cfg;
        cfg.logHeaderFormat = c.format;
        const int id = Create(cfg);
        ASSERT_EQ(id, 1);
        LogOutput(id, "ERROR", "/some/where/Scheduler.cpp", "Run", 42, "%s", "hello");
        // PID in a pattern stands for this process's id, known only at run time. The search is
        // case-sensitive, so the word ProcessID is left alone.
        const std::string pattern = std::regex_replace(std::string(c.pattern), std::regex("PID"), pid);
        EXPECT_TRUE(std::regex_match(Log(), std::regex(pattern))) << Log();
    }
}

// A wrong format does not stop the handler from being created. The report names the one unknown
// token or, where the text has no % at all, the whole format.
TEST_F(LogLineTest, HeaderFormatMistakesAreReportedOnTheSelfLog)
{
    UseDefaultCfg();
    Cfg cfg;
    cfg.logHeaderFormat = "%time%bogus";
    ASSERT_EQ(Create(cfg), 1);
    WriteCfg(dir / "cfg2.json", Cfg{dir.Path(), "b.log", "DEBUG", 1000000, 1, false, "level"});
    ASSERT_EQ(LogCreateHandler((dir / "cfg2.json").c_str()), 2);
    EXPECT_EQ(SelfLog(),
              "SetFmtBits: format is wrong! fmt: %bogus\n"
              "SetFmtBits: logFmt is invalid! logFmt: level\n");
}

// Only the last dot ends the stem, so a/b.c.d gives b.c. A name without slash or dot is shown
// whole, and one that ends in a slash gives an empty stem with its colon.
TEST_F(LogLineTest, FileStemIsTheNameBetweenLastSlashAndLastDot)
{
    const struct {
        const char* file;
        const char* shown;
    } cases[] = {
        {"/src/ScanningScheduler.cpp", "[ScanningScheduler:f:1] m\n"},
        {"TokenScanner", "[TokenScanner:f:1] m\n"},
        {"a/b.c.d", "[b.c:f:1] m\n"},
        {"dir/", "[:f:1] m\n"},
    };
    Cfg cfg;
    cfg.logHeaderFormat = "%file%function%line";
    const int id = Create(cfg);
    std::string expected;
    for (const auto& c : cases) {
        LogOutput(id, "INFO", c.file, "f", 1, "m");
        expected += c.shown;
    }
    EXPECT_EQ(Log(), expected);
}

TEST_F(LogLineTest, LevelsPassUpToTheBoundAndUnknownNamesCountAsInfo)
{
    // A configuration's unknown bound is refused (log_cfg_test); a line's
    // unknown level counts as INFO.
    const char* bounds[] = {"CRITICAL", "ERROR", "WARNING", "INFO", "DEBUG"};
    // Ranks of the bounds above, in the same order; a line passes when its rank is not higher.
    // With WARNING, 1, the lines CRITICAL, ERROR and WARNING pass, while the misspelt Warning
    // counts as INFO, 2, and does not.
    const int boundRank[] = {-1, 0, 1, 2, 3};
    const struct {
        const char* level;
        int rank;
        const char* shown;
    } levels[] = {
        {"CRITICAL", -1, "CRITICAL"}, {"ERROR", 0, "ERROR"}, {"WARNING", 1, "WARNING"},
        {"INFO", 2, "INFO"},          {"DEBUG", 3, "DEBUG"}, {"Warning", 2, "INFO"},
        {"", 2, "INFO"},              {"debug", 2, "INFO"},
    };
    for (std::size_t b = 0; b < std::size(bounds); ++b) {
        SCOPED_TRACE(bounds[b]);
        Logging::ResetRegistryForTest();
        unlink((dir / "app.log").c_str());
        Cfg cfg;
        cfg.logLevel = bounds[b];
        const int id = Create(cfg);
        std::string expected;
        for (const auto& l : levels) {
            // The message repeats the level as given, so [INFO] Warning shows both what was passed
            // and what it was taken for.
            LogOutput(id, l.level, "x.cpp", "f", 1, "%s", l.level);
            if (l.rank <= boundRank[b]) {
                expected += std::string("[") + l.shown + "] " + l.level + "\n";
            }
        }
        EXPECT_EQ(Log(), expected);
    }
}

// The limit applies to the formatted message without its header. A longer one is dropped whole,
// header included, instead of being cut, and the line after it comes out unharmed.
TEST_F(LogLineTest, MessageOf1023CharactersIsWrittenAnd1024IsDropped)
{
    UseDefaultCfg();
    Cfg cfg;
    cfg.logHeaderFormat = "%level";
    const int id = Create(cfg);
    const std::string fits(1023, 'a');
    const std::string tooLong(1024, 'b');
    LogOutput(id, "ERROR", "x.cpp", "f", 1, "%s", fits.c_str());
    LogOutput(id, "ERROR", "x.cpp", "f", 1, "%s", tooLong.c_str());
    LogOutput(id, "ERROR", "x.cpp", "f", 1, "%s-%d", "after", 7);
    EXPECT_EQ(Log(), "[ERROR] " + fits + "\n[ERROR] after-7\n");
    EXPECT_EQ(SelfLog(), "Output: Process var args failed!\n");
}

TEST_F(LogLineTest, UnknownIdWritesNoLineAndReportsEachLookup)
{
    UseDefaultCfg();
    const int id = Create(Cfg());
    ASSERT_EQ(id, 1);
    // A thread without a line buffer yet.
    std::thread fresh([] { LogOutput(99, "ERROR", "x.cpp", "f", 1, "%s", "lost"); });
    fresh.join();
    // One call looks the id up twice, when the line is begun and when its LogMessage ends, so the
    // report comes twice.
    const std::string lookups99 = "GetLogHandler: No handle id found! id: 99\n";
    EXPECT_EQ(SelfLog(), lookups99 + "PrintLog: handler is NULL.\n" + "AppendBuf: Log buffer is NULL.\n" +
                             lookups99 + "~LogMessage: handler is NULL.\n");

    // A thread that has logged before.
    unlink(SelfLogPath().c_str());
    // Gives this thread its line buffer, so the report of a missing buffer does not come for id 7.
    LogOutput(id, "ERROR", "x.cpp", "f", 1, "%s", "kept");
    LogOutput(7, "ERROR", "x.cpp", "f", 1, "%s", "lost");
    const std::string lookups7 = "GetLogHandler: No handle id found! id: 7\n";
    EXPECT_EQ(SelfLog(), lookups7 + "PrintLog: handler is NULL.\n" + lookups7 + "~LogMessage: handler is NULL.\n");
    EXPECT_EQ(Log(), "[ERROR] kept\n");
}

// A thread keeps its line buffer from one line to the next. Text left behind by lines that are not
// written would pile up, here by 400 bytes a round over 5000 rounds, and come out with the next
// line that is written.
TEST_F(LogLineTest, FilteredAndUnknownLinesLeaveNothingInTheLineBuffer)
{
    Cfg cfg;
    cfg.logLevel = "ERROR";
    const int id = Create(cfg);
    LogOutput(id, "ERROR", "x.cpp", "f", 1, "first");
    std::ostringstream* buf = LogHandler::CreateLogBuf();
    ASSERT_NE(buf, nullptr);
    const std::string text(200, 'z');
    for (int i = 0; i < 5000; ++i) {
        LogOutput(id, "DEBUG", "x.cpp", "f", 1, "%s", text.c_str());
        LogOutput(42, "ERROR", "x.cpp", "f", 1, "%s", text.c_str());
        ASSERT_TRUE(buf->view().empty()) << "after " << i << " lines: " << buf->view().size() << " bytes";
    }
    LogOutput(id, "ERROR", "x.cpp", "f", 1, "last");
    EXPECT_EQ(Log(), "[ERROR] first\n[ERROR] last\n");
}

// Ids -1 and 0 both lead to the default handler, which writes to the self-log. It comes into being
// with the first handler created, provided a default configuration is named by then.
TEST_F(LogLineTest, DefaultHandlerTakesIdMinusOneOnlyWithADefaultConfiguration)
{
    // Before any handler was created nothing is written anywhere.
    UseDefaultCfg();
    LogOutput(-1, "ERROR", "x.cpp", "f", 1, "early");
    EXPECT_FALSE(Exists(SelfLogPath()));

    ASSERT_EQ(Create(Cfg()), 1);
    LogOutput(-1, "ERROR", "x.cpp", "f", 1, "to default");
    LogOutput(0, "INFO", "x.cpp", "f", 1, "also default");
    EXPECT_EQ(SelfLog(), "[ERROR] to default\n[INFO] also default\n");

    // Without a default configuration the same calls write nothing.
    Logging::ResetRegistryForTest();
    // Stands between the reset and the next creation, which is when the default configuration is
    // looked for.
    unsetenv("SHIFTWISE_DEFAULT_LOGCFG");
    unlink(SelfLogPath().c_str());
    ASSERT_EQ(Create(Cfg()), 1);
    LogOutput(-1, "ERROR", "x.cpp", "f", 1, "dropped");
    LogOutput(0, "ERROR", "x.cpp", "f", 1, "dropped");
    EXPECT_FALSE(Exists(SelfLogPath()));
    EXPECT_EQ(Log(), "");
}

// struct tm counts years from 1900 and months from 0, so December 2024 becomes 124 and 11. With
// tm_isdst at -1, mktime itself finds out whether summer time applies.
std::time_t LocalNoonOf(int year, int month, int day)
{
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return mktime(&t);
}

std::time_t g_fixedNow = 0;
std::time_t FixedNow()
{
    return g_fixedNow;
}

// ISO 8601 counts both dates to a week of another year: 30 December 2024 to week 1 of 2025, and 1
// January 2027 to week 53 of 2026. A week-based year in the time format would therefore show 2025
// and 2026.
TEST_F(LogLineTest, TimeFieldShowsTheCalendarYear)
{
    Cfg cfg;
    cfg.logHeaderFormat = "%time";
    const int id = Create(cfg);
    Logging::SetWallClock(&FixedNow);
    g_fixedNow = LocalNoonOf(2024, 12, 30);
    LogOutput(id, "INFO", "x.cpp", "f", 1, "a");
    g_fixedNow = LocalNoonOf(2027, 1, 1);
    LogOutput(id, "INFO", "x.cpp", "f", 1, "b");
    EXPECT_EQ(Log(), "[2024-12-30 12:00:00] a\n[2027-01-01 12:00:00] b\n");
}

TEST_F(LogLineTest, InsertionOperatorsFormatLikeTheStream)
{
    Cfg cfg;
    cfg.logHeaderFormat = "%level";
    const int id = Create(cfg);
    {
        // The line is written when the message goes out of scope, so the block has to end before
        // the log is read. std::hex reaches only the next value, which makes 255 twice come out as
        // ff255, and a null char pointer is written as null.
        LogMessage message(id);
        const char* none = nullptr;
        message.PutLogInfo(Logging::kLevelError, "x.cpp", "f", 1)
            << std::hex << 255 << 255 << " " << none << std::endl
            << 1.5F << " " << static_cast<unsigned short>(7) << " " << true << " "
            << static_cast<signed char>('c');
    }
    EXPECT_EQ(Log(), "[ERROR] ff255 null\n1.5 7 1 c\n");
}

TEST_F(LogLineTest, LogFileThatIsASymbolicLinkIsNotFollowed)
{
    UseDefaultCfg();
    const int id = Create(Cfg());
    // The target exists and is empty, so a line written through the link would show in it.
    WriteFile(dir / "elsewhere", "");
    ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "app.log").c_str()), 0);
    LogOutput(id, "ERROR", "x.cpp", "f", 1, "secret");
    EXPECT_EQ(ReadFile(dir / "elsewhere"), "");
    EXPECT_EQ(SelfLog(), "LogString: Open log file failed! logFile: " + dir / "app.log" + "\n");
}

TEST_F(LogLineTest, RemovedLogFolderLosesTheLineAndSaysSo)
{
    UseDefaultCfg();
    mkdir((dir / "logs").c_str(), 0755);
    Cfg cfg;
    cfg.logPath = dir / "logs";
    const int id = Create(cfg);
    // The folder can go only after the creation, since a configuration with a missing logPath is
    // refused. No line has been logged yet, so it is empty and rmdir succeeds.
    ASSERT_EQ(rmdir((dir / "logs").c_str()), 0);
    LogOutput(id, "ERROR", "x.cpp", "f", 1, "gone");
    EXPECT_EQ(SelfLog(), "Get absolute path failed: " + dir / "logs" + ".\n");
}

// The rule by which callers keep a name on its line: what a reader of the
// log would take for a line break, or for a terminal's command, is written
// as an escape; everything else, UTF-8 included, stays.
TEST(LogLineText, ControlCharactersBecomeEscapes)
{
    // The nul case states its length, 5, because a plain literal would end at the zero byte. Tab,
    // backslash and the three bytes of the line separator U+2028 stay as they are.
    const struct {
        std::string text;
        std::string written;
    } cases[] = {
        {"src/a.c", "src/a.c"},
        {"a.c\n2026-12-18 10:00:00 [ERROR] forged", "a.c\\n2026-12-18 10:00:00 [ERROR] forged"},
        {"a\r\nb", "a\\r\\nb"},
        {"tab\tstays", "tab\tstays"},
        {"\x1b[2K\x0b\x0c\x7f", "\\x1b[2K\\x0b\\x0c\\x7f"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"\xc3\xbc\xe2\x80\xa8", "\xc3\xbc\xe2\x80\xa8"},
        {"back\\slash", "back\\slash"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Logging::EscapeLineText(c.text), c.written) << c.text;
        // The check must say yes for exactly those texts that escaping changes.
        EXPECT_EQ(Logging::NeedsLineEscape(c.text), c.text != c.written) << c.text;
    }
}

}  // namespace
