// The data-file reader over files made by the seal command and opened by the
// unseal.so stand-in: texts of any size come back whole with the file's stem;
// a wrong key, a changed or a cut file and every missing piece raise; a
// second decode_config redirects the reader; the splitters and the failure
// reports of both programs.
#include "support/FakeInstall.h"
#include "support/RunProgram.h"
#include "support/SpyRecord.h"
#include "tessel/StartUp.h"
#include "tessel/dataparse/DataParse.h"
#include "workbaycommon/Logger.h"
#include "workbaycommon/LoggerHandler.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using tessel::DataParse;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// Binary mode keeps sealed bytes unchanged, and truncation lets a test replace a file by a shorter
// one. The stream is closed on return, so another program can read the file at once.
void spill(const std::string& path, const std::string& content)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// DataParse keeps its paths, IV text and failure report in static state, so each test starts and
// ends with a reset and works in a folder of its own.
class DataFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/ms_dataparse.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        top_ = pattern;
        // Has to come before the report is installed, because reset_state also removes an
        // installed report.
        DataParse::reset_state();
        reports_.clear();
        // The lambda holds a pointer to this fixture; the reset in TearDown takes it out of the
        // static state before the fixture is destroyed.
        DataParse::set_failure_report([this](const std::string& message, const std::string& error) {
            reports_.push_back(message + " | " + error);
        });
    }
    void TearDown() override
    {
        DataParse::reset_state();
        fs::remove_all(top_);
    }

    // A tool folder with the library, a fresh key and IV text.
    std::string tool_folder(const std::string& name, bool with_library = true)
    {
        std::string folder = top_ + "/" + name;
        fs::create_directories(folder + "/config");
        fs::create_directories(folder + "/nhpzwi/qsup");
        if (with_library) {
            // Each folder gets its own copy, so the path of the library in use shows which folder
            // the reader was directed to.
            fs::copy_file(UNSEAL_SO, folder + "/config/unseal.so");
        }
        // A fresh key and IV for each folder: a file sealed for one folder must not open with the
        // key of another.
        auto made = mstest::run_program(SEAL_BIN, {"--new-key", key_of(folder), iv_of(folder)});
        // An ASSERT returns without a value and cannot be used in a function that returns a text,
        // hence EXPECT with the command's error output as the message.
        EXPECT_EQ(made.status, 0) << made.err;
        return folder;
    }
    // The places are taken from DataParse's own constants, so the seal command writes where the
    // reader will look.
    static std::string key_of(const std::string& folder) { return folder + "/" + DataParse::CONFIG_FILE; }
    static std::string iv_of(const std::string& folder) { return folder + "/" + DataParse::ROOT_IV; }

    // Seals `text` with the key and IV of `folder` into `file`.
    std::string seal(const std::string& folder, const std::string& text, const std::string& file)
    {
        // One plain file is reused and overwritten by each call; the result goes to the path the
        // caller names.
        spill(top_ + "/plain", text);
        fs::create_directories(fs::path(file).parent_path());
        auto sealed = mstest::run_program(SEAL_BIN, {key_of(folder), iv_of(folder), top_ + "/plain", file});
        EXPECT_EQ(sealed.status, 0) << sealed.err;
        return file;
    }

    std::string top_;
    std::vector<std::string> reports_;
};

TEST_F(DataFiles, TextsOfAnySizeComeBackWholeWithTheStem)
{
    const std::string folder = tool_folder("tools/cmd");
    DataParse::decode_config(folder);
    EXPECT_EQ(DataParse::decode_config_path(), folder + "/config/unseal.so");
    EXPECT_TRUE(reports_.empty());
    std::string big;
    // Grows past 4 MiB with whole lines; the counter makes the lines differ, so a lost or swapped
    // piece of the text would show.
    for (int i = 0; big.size() < 4 * 1024 * 1024; ++i) {
        big += "k" + std::to_string(i) + ",$(shell uname -m),aarch64\n";
    }
    // The empty text is a case of its own: it has to come back as an empty result and not as an
    // error.
    for (const std::string& text : {std::string(), std::string("x"), std::string("a,b\nc\n"), big}) {
        const std::string file = seal(folder, text, top_ + "/dict/make_shell.csv.bz2.cipher");
        auto [plain, stem] = DataParse::parse_binary(file);
        EXPECT_EQ(plain.size(), text.size());
        // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text; the size
        // check before it already gives a readable hint.
        EXPECT_TRUE(plain == text);
        // The stem ends at the first dot of the file name, so all three endings of
        // "make_shell.csv.bz2.cipher" go.
        EXPECT_EQ(stem, "make_shell");
    }
    // The ending plays no part in opening: a sealed file named just "t.csv" is read the same way.
    EXPECT_EQ(DataParse::str_to_list(DataParse::parse_binary(seal(folder, "a,b\nc\n", top_ + "/t.csv")).first),
              (Rows{{"a", "b"}, {"c"}}));
}

TEST_F(DataFiles, WrongKeyChangedOrCutFilesAndMissingPiecesRaise)
{
    const std::string folder = tool_folder("mine");
    const std::string other = tool_folder("other");
    // No key has been set yet, and the file does not exist either, so the check asks for no
    // particular type of error.
    EXPECT_THROW(DataParse::parse_binary(top_ + "/none.bz2.cipher"), std::exception) << "before decode_config";
    DataParse::decode_config(folder);

    const std::string foreign = seal(other, "rows\n", top_ + "/foreign.bz2.cipher");
    EXPECT_THROW(DataParse::parse_binary(foreign), std::runtime_error) << "sealed with another key";

    const std::string file = seal(folder, "rows\n", top_ + "/mine.bz2.cipher");
    const std::string sealed = mstest::read_file(file);
    // Proves that the unchanged file opens, so the failures after it come from the changed byte
    // and not from the setup. An ASSERT, because the loop would prove nothing otherwise.
    ASSERT_EQ(DataParse::parse_binary(file).first, "rows\n");
    // Places near the front, in the middle and just before the end, so that damage is noticed
    // wherever it lies in the file.
    for (size_t at : {size_t{3}, size_t{12}, sealed.size() / 2, sealed.size() - 2}) {
        // Starts from the intact bytes in each round, so exactly one byte differs at a time.
        std::string changed = sealed;
        // Flipping one bit is certain to change the byte, whatever its value.
        changed[at] ^= 0x40;
        spill(file, changed);
        EXPECT_THROW(DataParse::parse_binary(file), std::runtime_error) << "byte " << at << " changed";
    }
    spill(file, sealed.substr(0, sealed.size() - 5));
    EXPECT_THROW(DataParse::parse_binary(file), std::runtime_error) << "cut";

    try {
        DataParse::parse_binary(top_ + "/missing.bz2.cipher");
        // ADD_FAILURE records the failure without throwing, so the handler below is entered only
        // by an error from parse_binary itself.
        ADD_FAILURE() << "a missing file";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("No such file"), std::string::npos) << error.what();
    }
}

TEST_F(DataFiles, ASecondDecodeConfigRedirectsLibraryAndKey)
{
    const std::string first = tool_folder("first");
    const std::string second = tool_folder("second");
    const std::string file = seal(second, "second's rows\n", top_ + "/make_shell.csv.bz2.cipher");

    DataParse::decode_config(first);
    // The file belongs to the second folder, so the first folder's key has to be refused. This
    // also makes the reader use the first library and key before it is redirected.
    EXPECT_THROW(DataParse::parse_binary(file), std::runtime_error);
    DataParse::decode_config(second);
    // Succeeds only if nothing of the first folder is still in use after the second decode_config.
    EXPECT_EQ(DataParse::parse_binary(file).first, "second's rows\n");
    EXPECT_EQ(DataParse::config_file(), key_of(second));

    // A folder without the library: the loader's text names its path.
    const std::string bare = tool_folder("bare", false);
    // Directing the reader to a folder without the library does not raise; the error appears when
    // a file is parsed.
    DataParse::decode_config(bare);
    try {
        DataParse::parse_binary(file);
        ADD_FAILURE() << "no library";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find(bare + "/config/unseal.so"), std::string::npos) << error.what();
    }
}

TEST_F(DataFiles, AnUnreadableIvIsReportedAndKeepsTheLastText)
{
    const std::string folder = tool_folder("good");
    DataParse::decode_config(folder);
    const auto iv = DataParse::gcm_iv();
    // Kept for the comparison after the failed call; if no IV were loaded here, "unchanged" would
    // mean nothing.
    ASSERT_TRUE(iv);

    // The folder does not exist, yet decode_config returns normally and passes the error to the
    // installed report.
    DataParse::decode_config(top_ + "/nothing");
    // An ASSERT, because the lines below read the first report and need it to exist.
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].substr(0, reports_[0].find(" | ")), "Open file failed.");
    EXPECT_NE(reports_[0].find("No such file or directory: '" + top_ + "/nothing/config/766848.txt'"),
              std::string::npos)
        << reports_[0];
    // A failed read leaves the earlier IV in place instead of clearing it.
    EXPECT_EQ(DataParse::gcm_iv(), iv);

    // Without an installed report the error's text is printed on standard
    // output, as the makefile interpreter reports it.
    DataParse::reset_state();
    ::testing::internal::CaptureStdout();
    // set_path meets the same missing file. With the report removed by the reset, the text goes to
    // standard output with the error number in front.
    DataParse::set_path(top_ + "/nothing");
    std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "[Errno 2] No such file or directory: '" + top_ + "/nothing/config/766848.txt'\n");
    // The reset cleared the IV and the failed read put nothing in its place, so encode_str has
    // nothing to work with and raises.
    EXPECT_FALSE(DataParse::gcm_iv());
    EXPECT_THROW(DataParse::encode_str(1, 2), std::runtime_error);
}

TEST_F(DataFiles, NumbersRoundTripThroughTheSetPathLibrary)
{
    const std::string folder = tool_folder("numbers");
    EXPECT_THROW(DataParse::encode_str(1, 2), std::runtime_error) << "before set_path";
    DataParse::set_path(folder);
    // The second number does not fit into 32 bits, so the round trip also shows that the full
    // 64-bit width is kept.
    std::string cipher = DataParse::encode_str(7, 1234567890123ull);
    EXPECT_NE(cipher, "7 1234567890123");
    EXPECT_EQ(DataParse::decode_str(cipher), std::make_pair(std::uint64_t{7}, std::uint64_t{1234567890123ull}));
    // Two malformed inputs: one has two parts with a first part that cannot be read, the other has
    // a single part. Both raise instead of returning numbers.
    EXPECT_THROW(DataParse::decode_str("zz 12"), std::runtime_error);
    EXPECT_THROW(DataParse::decode_str("12"), std::runtime_error);
}

// The line feed at the end adds no row, while a blank line gives a row with one empty field. An
// empty text gives no rows. Quotes do not protect a comma, so "q,r" in quotes becomes two fields,
// and a line starting with "#" is kept as data.
TEST(DataParseText, ListsSplitLinesAndCommas)
{
    struct Case {
        const char* text;
        Rows rows;
    } cases[] = {
        {"a,b\nc\n", {{"a", "b"}, {"c"}}},
        {"a\n\n", {{"a"}, {""}}},
        {"", {}},
        {"x,,y", {{"x", "", "y"}}},
        {"#c,$(shell uname -m),aarch64\nk,\"q,r\"\n", {{"#c", "$(shell uname -m)", "aarch64"}, {"k", "\"q", "r\""}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DataParse::str_to_list(c.text), c.rows) << c.text;
    }
}

TEST(DataParseText, DictsTakeTheTextBetweenTheFirstTwoColonsAndLogMalformedLines)
{
    mstest::FakeInstall::Options options;
    options.with_driver = false;
    options.liblog = SPY_LIBLOG_PATH;
    mstest::FakeInstall install(options);
    const std::string calls = install.top() + "/liblog.calls";
    ::setenv("LIBLOG_SPY_LOG", calls.c_str(), 1);
    // Loggers left over from an earlier test would keep their old root folder, so both are cleared
    // before the new root is set and the logger is made.
    workbaycommon::Logger::reset_state();
    workbaycommon::LoggerHandler::reset_state();
    workbaycommon::Logger::root_dir_path = install.root();
    ASSERT_NE(workbaycommon::LoggerHandler::logger_create("tessel", "tessel.log", "tessel"), nullptr);
    DataParse::reset_state();
    // Installed after the reset, which would remove it again. It leads malformed lines into the
    // tool's log.
    DataParse::set_failure_report(&tessel::StartUp::data_parse_report);

    auto dict = DataParse::str_to_dict("k:v:w\nx\n  sp : 1 \nk2:\nk:again\n");
    // "k:v:w" first gives "v", dropping what follows the second colon, and the later "k:again"
    // replaces it. Blanks at the ends of a line go, but those around the colon stay, hence the key
    // "sp " and the value " 1".
    EXPECT_EQ(dict, (std::map<std::string, std::string>{{"k", "again"}, {"sp ", " 1"}, {"k2", ""}}));
    auto lines = mstest::calls_of(mstest::read_lines(calls), "LogOutput");
    // One record for the line "x", which has no colon. "k2:" has an empty value and is not
    // malformed.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" ERROR "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("message=Get dict value failed."), std::string::npos) << lines[0];

    ::unsetenv("LIBLOG_SPY_LOG");
    // The report, the loggers and the root folder are static and would otherwise carry over into
    // later tests.
    DataParse::reset_state();
    workbaycommon::Logger::reset_state();
    workbaycommon::LoggerHandler::reset_state();
}

}  // namespace
