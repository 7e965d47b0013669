// The tool logger's records: line breaks escaped, password fields emptied,
// messages handed to the log library as "%s" arguments; the module's own
// one-line layout of a record.
#include "support/FakeInstall.h"
#include "support/SpyRecord.h"
#include "workbaycommon/AntiCRLFLogRecord.h"
#include "workbaycommon/LogHandler.h"
#include "workbaycommon/Logger.h"
#include "workbaycommon/LoggerHandler.h"
#include "workbaycommon/RuntimeLogConfig.h"
#include "workbaycommon/ToolLogger.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <regex>
#include <unistd.h>

using namespace workbaycommon;

// Without arguments the message is not treated as a format, so "100%d" stays as it is; with
// arguments "%%" becomes "%". Too few or too many arguments, or a "%d" given a text, yield an
// empty message. Escaping also covers line breaks that arrive through an argument, and an escape
// character is written as "\x1b" while a tab stays. The password words are matched in any case and
// after formatting, so "login %s" with "PassWord=x" is emptied too.
TEST(AntiCRLFLogRecord, EscapesLineBreaksAndEmptiesPasswordMessages)
{
    struct Case {
        const char* msg;
        std::vector<std::string> args;
        const char* expected;
    } cases[] = {
        {"a\nb", {}, "a\\nb"},
        {"a\r\nb", {}, "a\\r\\nb"},
        {"a\x1b[2Kb\tc", {}, "a\\x1b[2Kb\tc"},
        {"name %s", {"x\ny"}, "name x\\ny"},
        {"rate 100%d", {}, "rate 100%d"},
        {"value=%s", {"7"}, "value=7"},
        {"100%% of %s", {"x"}, "100% of x"},
        {"%s and %s", {"one"}, ""},
        {"%d", {"1"}, ""},
        {"plain", {"extra"}, ""},
        {"user sql_pwd=1", {}, ""},
        {"check_password failed", {}, ""},
        {"the password is", {}, ""},
        {"PASSWORD", {}, ""},
        {"Sql_Pwd", {}, ""},
        {"Check_Password", {}, ""},
        {"login %s", {"PassWord=x"}, ""},
        {"passw ord", {}, "passw ord"},
    };
    for (const Case& c : cases) {
        AntiCRLFLogRecord record(RuntimeLogConfig::INFO, c.msg, c.args, "f.cpp", "fn", 1);
        EXPECT_EQ(record.getMessage(), c.expected) << c.msg;
    }
}

TEST(LogHandler, FormatsOneEscapedLineCutToTheMaximumSize)
{
    // The process id is known to the test, while time and thread number are matched by shape. The
    // file is expected as "f.cpp" although the record is given a full path.
    const std::string head_pattern = "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\|" +
                                     std::to_string(::getpid()) + "-\\d+\\|f\\.cpp:42\\|fn\\|WARNING\\|";
    AntiCRLFLogRecord plain(RuntimeLogConfig::WARNING, "a\nb %s", {"c\nd"}, "/src/x/f.cpp", "fn", 42);
    const std::string line = LogHandler::format(plain);
    EXPECT_TRUE(std::regex_search(line, std::regex(head_pattern + "a\\\\nb c\\\\nd$"))) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);

    // The length of the part before the message, measured because the digits of the process and
    // thread numbers vary between runs. It holds for the records below, which share level, file,
    // function and line.
    const size_t head = line.size() - std::string("a\\nb c\\nd").size();
    struct Case {
        const char* name;
        // Counted so that head and message together reach 4096 or pass it by one; the limit
        // applies to the whole line and not to the message alone.
        size_t message_size;
        size_t line_size;
    } cases[] = {
        {"FitsExactly", 4096 - head, 4096},
        {"OneOver", 4097 - head, 4096 + 3},
        {"FarOver", 10000, 4096 + 3},
    };
    for (const Case& c : cases) {
        AntiCRLFLogRecord record(RuntimeLogConfig::WARNING, std::string(c.message_size, 'm'), {}, "/src/x/f.cpp",
                                 "fn", 42);
        const std::string formatted = LogHandler::format(record);
        EXPECT_EQ(formatted.size(), c.line_size) << c.name;
        // The three dots come on top of the 4096 characters and appear just when something was
        // cut, so a line of exactly 4096 has none.
        EXPECT_EQ(formatted.size() > 4096, formatted.substr(formatted.size() - 3) == "...") << c.name;
    }
    // 4000 line feeds would fit as they are, but escaping makes them 8000 characters; the cut
    // therefore has to be made after escaping.
    AntiCRLFLogRecord lines(RuntimeLogConfig::ERROR, std::string(4000, '\n'), {}, "f.cpp", "fn", 42);
    const std::string cut = LogHandler::format(lines);
    EXPECT_EQ(cut.size(), 4096u + 3u) << "each line feed counts as its two escape characters";
    EXPECT_EQ(cut.find('\n'), std::string::npos);
}

TEST(LogHandler, EmitsThroughLogOutputWithTheLoggerHandlerId)
{
    mstest::FakeInstall::Options options;
    options.with_driver = false;
    options.liblog = SPY_LIBLOG_PATH;
    mstest::FakeInstall install(options);
    const std::string record_file = install.top() + "/liblog.calls";
    ::setenv("LIBLOG_SPY_LOG", record_file.c_str(), 1);
    Logger::reset_state();
    Logger::root_dir_path = install.root();
    // The handler finds its number under the logger's full name, so this key has to equal the name
    // given to LogHandler below; the 7 then shows up in each recorded call.
    Logger::logger_name_to_log_handler_id_dict["tessel/tessel.log"] = 7;

    ToolLogger logger("tessel/tessel.log");
    logger.set_level(RuntimeLogConfig::DEBUG);
    logger.add_handler(std::make_unique<LogHandler>("tessel/tessel.log", "tessel"));
    // No arguments are given, so "%d %n" is plain text. It has to reach the C library as the
    // argument of a "%s" format, because used as the format itself it would read arguments that do
    // not exist.
    logger.log(RuntimeLogConfig::WARNING, "a\nb %d %n");
    logger.log(RuntimeLogConfig::ERROR, "sql_pwd=secret");
    logger.log(RuntimeLogConfig::CRITICAL, "count %s", {"3"});

    auto lines = mstest::calls_of(mstest::read_lines(record_file), "LogOutput");
    // Three calls for three messages: the password message loses its text but its record is still
    // written.
    ASSERT_EQ(lines.size(), 3u);
    // TestBody is the method googletest generates for a test, so the function recorded is the one
    // that called log.
    EXPECT_NE(lines[0].find("LogOutput 7 WARNING TestBody "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(" format=%s message=a\\nb %d %n"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("LogOutput 7 ERROR "), std::string::npos) << lines[1];
    // "message=" is eight characters long; finding it at the very end of the line shows that
    // nothing follows it.
    EXPECT_EQ(lines[1].substr(lines[1].size() - 8), "message=") << lines[1];
    EXPECT_NE(lines[2].find("LogOutput 7 CRITICAL "), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("message=count 3"), std::string::npos) << lines[2];
    ::unsetenv("LIBLOG_SPY_LOG");
    Logger::reset_state();
}

TEST(ToolLogger, WritesIntoTheToolLogThroughTheInstalledLogLibrary)
{
    // Both macros name the same file when the real log library is not built. The recording library
    // writes no log file, so there would be nothing to check.
    if (std::string(RUN_LIBLOG_PATH) == SPY_LIBLOG_PATH) {
        GTEST_SKIP() << "the log library is not part of this build";
    }
    mstest::FakeInstall::Options options;
    options.with_driver = false;
    mstest::FakeInstall install(options);
    Logger::reset_state();
    LoggerHandler::reset_state();
    // The root text ends with a slash, which is why the log path further down is joined without
    // one.
    Logger::root_dir_path = install.root();
    ToolLogger* logger = LoggerHandler::logger_create("tessel", "tessel.log", "tessel");
    ASSERT_NE(logger, nullptr);
    logger->log(RuntimeLogConfig::ERROR, "first\nsecond 100%d");
    logger->log(RuntimeLogConfig::WARNING, "check_password=%s", {"x"});
    std::string log = mstest::read_file(install.root() + "logs/tessel/tessel.log");
    // The backslash and n are the escaped break inside the message, while the final line feed is
    // the one that ends the record in the file.
    EXPECT_NE(log.find("first\\nsecond 100%d\n"), std::string::npos) << log;
    EXPECT_NE(log.find("[ERROR]"), std::string::npos) << log;
    // The message is emptied before it reaches the library, so neither the word nor its value gets
    // into the file.
    EXPECT_EQ(log.find("check_password"), std::string::npos) << log;
    Logger::reset_state();
    LoggerHandler::reset_state();
}
