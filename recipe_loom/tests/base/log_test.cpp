/*
 * The rotating "makefile.log": the line format, the level filter, the
 * file's folder, rotation at the size limit into zip backups that unzip
 * reads (one deflate entry "makefile.log", two backups kept, each the
 * file byte for byte with its mode), a failed
 * rotation that keeps the log and the older backup, the lock shared with
 * other processes (a busy lock is waited for, a line dropped after the wait
 * is counted in the next one, the last batch waits longer and a loss at
 * close is counted on standard error), four processes writing at once and
 * eight rotating small files together with no line lost, and no writing
 * through a symbolic link; the backup's deflate stream
 * made in pieces on several threads is the file's bytes with their CRC.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <zlib.h>

#include "TestFolder.h"
#include "base/log_backup.h"
#include "base/make_exception.h"
#include "base/make_logger.h"
#include "base/parallel_deflate.h"

namespace recipe_loom::testing {
namespace {

namespace fs = std::filesystem;

class MakeLog : public ::testing::Test {
protected:
    ~MakeLog() override { reset_make_log(); }

    std::string log_path() const { return folder.file("makefile.log"); }
    // The file once the lines logged so far are written.
    std::string log_text() const
    {
        make_log_flush();
        return read_file(log_path());
    }
    void setup(const std::string& level, LogFileSettings settings = {})
    {
        load_make_log_config(level, folder.path(), "make", true, settings);
    }

    TestFolder folder;
};

TEST_F(MakeLog, LineFormat)
{
    setup("DEBUG");
    MAKE_LOG_INFO("Variable assign:%s with:%s", "CC", "gcc");
    std::vector<std::string> lines = split_lines(log_text());
    ASSERT_EQ(lines.size(), 1u);
    std::regex form(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[INFO\] \[processID:(\d+)\] \[MainThread\] )"
                    R"(\[log_test:TestBody:\d+\] Variable assign:CC with:gcc)");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, form)) << lines[0];
    EXPECT_EQ(match[1].str(), std::to_string(::getpid()));
}

// The message of a record is the text printf gives for its format.
TEST_F(MakeLog, MessagesReadAsPrintfWritesThem)
{
    setup("INFO");
    char expected[6][128];
    std::snprintf(expected[0], sizeof expected[0], "a:%s b:%s", "one", "");
    std::snprintf(expected[1], sizeof expected[1], "n=%d m=%d %d%%", -17, 2147483647, 5);
    std::snprintf(expected[2], sizeof expected[2], "[%5s|%-4d|%x]", "ab", 7, 255);
    std::snprintf(expected[3], sizeof expected[3], "%.2s and %%s left", "abcdef");
    std::snprintf(expected[4], sizeof expected[4], "no conversion at all");
    std::snprintf(expected[5], sizeof expected[5], "%s%sdouble", "x", "y");
    MAKE_LOG_INFO("a:%s b:%s", "one", "");
    MAKE_LOG_INFO("n=%d m=%d %d%%", -17, 2147483647, 5);
    MAKE_LOG_INFO("[%5s|%-4d|%x]", "ab", 7, 255);
    MAKE_LOG_INFO("%.2s and %%s left", "abcdef");
    MAKE_LOG_INFO("no conversion at all");
    MAKE_LOG_INFO("%s%sdouble", "x", "y");
    std::vector<std::string> lines = split_lines(log_text());
    ASSERT_EQ(lines.size(), 6u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string message = lines[i].substr(lines[i].find("] ", lines[i].find("[log_test:")) + 2);
        EXPECT_EQ(message, expected[i]);
    }
}

TEST_F(MakeLog, LevelFilter)
{
    setup("WARNING");
    MAKE_LOG_DEBUG("debug line");
    MAKE_LOG_INFO("info line");
    MAKE_LOG_WARNING("warning line");
    MAKE_LOG_ERROR("error line");
    std::string text = log_text();
    EXPECT_EQ(text.find("debug line"), std::string::npos);
    EXPECT_EQ(text.find("info line"), std::string::npos);
    EXPECT_NE(text.find("[WARNING]"), std::string::npos);
    EXPECT_NE(text.find("[ERROR]"), std::string::npos);
}

TEST_F(MakeLog, FolderAndSetupFailures)
{
    EXPECT_EQ(MakeLogger::log_file_path("/x/tessel/cmd/logs/", true), "/x/tessel/cmd/logs/makefile.log");
    EXPECT_EQ(MakeLogger::log_file_path("/x", false), "/x/module_log/makefile.log");
    EXPECT_THROW(load_make_log_config("VERBOSE", folder.path(), "make", true), MakeError);
    EXPECT_THROW(load_make_log_config("INFO", folder.path(), "make", false), MakeError);  // no module_log
    folder.make_folder("module_log");
    EXPECT_NO_THROW(load_make_log_config("INFO", folder.path(), "make", false));
    MAKE_LOG_INFO("here");
    make_log_flush();
    EXPECT_NE(read_file(folder.file("module_log/makefile.log")).find("here"), std::string::npos);
}

std::string zip_listing(const std::string& path)
{
    return run_command({"unzip", "-v", path}, "", true).output;
}

TEST_F(MakeLog, RotationKeepsTwoZipBackups)
{
    setup("INFO", LogFileSettings{2048, 2});
    std::string filler(100, 'x');
    int written = 0;
    for (; written < 80; ++written) {  // about 10 KiB: four or five rotations
        MAKE_LOG_INFO("line %d %s", written, filler.c_str());
    }
    make_log_flush();
    EXPECT_TRUE(fs::exists(folder.file("makefile.log.1.zip")));
    EXPECT_TRUE(fs::exists(folder.file("makefile.log.2.zip")));
    EXPECT_FALSE(fs::exists(folder.file("makefile.log.3.zip")));
    EXPECT_LT(fs::file_size(log_path()), 2048u);
    for (const char* backup : {"makefile.log.1.zip", "makefile.log.2.zip"}) {
        std::string listing = zip_listing(folder.file(backup));
        EXPECT_NE(listing.find(" Defl:"), std::string::npos) << listing;
        EXPECT_NE(listing.find(" makefile.log\n"), std::string::npos) << listing;
        EXPECT_NE(listing.find("1 file"), std::string::npos) << listing;
    }
    // The newest backup ends where the current file starts.
    std::vector<std::string> backup = split_lines(run_command({"unzip", "-p", folder.file("makefile.log.1.zip")}).output);
    std::vector<std::string> current = split_lines(log_text());
    ASSERT_FALSE(backup.empty());
    ASSERT_FALSE(current.empty());
    std::smatch last;
    std::smatch first;
    ASSERT_TRUE(std::regex_search(backup.back(), last, std::regex("line (\\d+)")));
    ASSERT_TRUE(std::regex_search(current.front(), first, std::regex("line (\\d+)")));
    EXPECT_EQ(std::stoi(last[1]) + 1, std::stoi(first[1]));
    EXPECT_EQ(std::stoi(current.size() > 0 ? std::regex_replace(current.back(), std::regex(".*line (\\d+).*"), "$1")
                                           : "0"),
              written - 1);
}

// A backup holds the file byte for byte, whatever its size against the
// pieces it is read in, with the file's mode.
TEST_F(MakeLog, ABackupHoldsTheWholeFileWithItsMode)
{
    std::mt19937 random(7);
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{8191}, std::size_t{3500017}}) {
        std::string text(size, ' ');
        for (char& c : text) {
            c = static_cast<char>(' ' + random() % 95);
        }
        std::string source = folder.write("source.log", text);
        std::string backup = folder.file("backup.zip");
        fs::remove(backup);
        fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        ASSERT_EQ(write_zip_backup(source, "makefile.log", backup), "") << size;
        CommandResult unpacked = run_command({"unzip", "-p", backup});
        ASSERT_EQ(unpacked.output.size(), size);
        EXPECT_TRUE(unpacked.output == text) << size;
        EXPECT_NE(run_command({"zipinfo", backup}).output.find("-rw-r-----"), std::string::npos) << size;
    }
}

// The pieces laid end to end inflate as one stream to the file's bytes,
// whatever the number of pieces and threads; matches reach back across the
// seams (a log's long blank runs) and the stream is not much larger than
// a whole-file compression: each piece adds a block head of its own.
TEST_F(MakeLog, PiecesDeflatedOnSeveralThreadsAreOneStream)
{
    std::mt19937 random(11);
    std::string log_like;
    while (log_like.size() < 600000) {
        log_like += "[2026-12-17 15:38:26] [INFO] [processID:8015] [MainThread] [target_updater:do_update:66]";
        log_like += std::string(random() % 3000, ' ') + ">>update target:t" + std::to_string(random() % 5000) + "\n";
    }
    std::string noise(70001, ' ');
    for (char& c : noise) {
        c = static_cast<char>(random());
    }
    struct Case {
        const std::string* text;
        std::size_t piece_bytes;
        unsigned threads;
    };
    std::string empty;
    for (const Case& c : {Case{&log_like, 4096, 3}, Case{&log_like, 32 * 1024, 1}, Case{&log_like, 100000, 8},
                          Case{&noise, 1000, 4}, Case{&noise, 70001, 2}, Case{&empty, 4096, 4}}) {
        const std::string& text = *c.text;
        std::string path = folder.write("pieces.log", text);
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        DeflatedFile deflated;
        DeflateSettings settings;
        settings.piece_bytes = c.piece_bytes;
        settings.threads = c.threads;
        ASSERT_EQ(deflate_file(fd, text.size(), settings, deflated), "");
        ::close(fd);
        std::string stream;
        for (const auto& piece : deflated.pieces) {
            stream.append(piece.begin(), piece.end());
        }
        EXPECT_EQ(deflated.size, text.size());
        EXPECT_EQ(deflated.deflated, stream.size());
        EXPECT_EQ(deflated.crc, ::crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
        z_stream inflater{};
        ASSERT_EQ(::inflateInit2(&inflater, -MAX_WBITS), Z_OK);
        std::string back(text.size() + 1, '\0');
        inflater.next_in = reinterpret_cast<Bytef*>(stream.data());
        inflater.avail_in = static_cast<uInt>(stream.size());
        inflater.next_out = reinterpret_cast<Bytef*>(back.data());
        inflater.avail_out = static_cast<uInt>(back.size());
        EXPECT_EQ(::inflate(&inflater, Z_FINISH), Z_STREAM_END) << c.piece_bytes;
        EXPECT_EQ(inflater.avail_in, 0u);
        back.resize(back.size() - inflater.avail_out);
        ::inflateEnd(&inflater);
        EXPECT_TRUE(back == text) << c.piece_bytes << " " << c.threads;
        if (c.text == &log_like) {
            uLong whole = ::compressBound(static_cast<uLong>(text.size()));
            std::string one(whole, '\0');
            ASSERT_EQ(::compress2(reinterpret_cast<Bytef*>(one.data()), &whole,
                                  reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 1),
                      Z_OK);
            EXPECT_LT(stream.size(), whole + whole / 10 + 64 * deflated.pieces.size()) << c.piece_bytes;
        }
    }
    // A file shorter than it was said to be is an error, not a short entry.
    std::string path = folder.write("short.log", "only this");
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    DeflatedFile deflated;
    EXPECT_NE(deflate_file(fd, 100000, DeflateSettings{1, 4096, 2}, deflated), "");
    ::close(fd);
}

TEST_F(MakeLog, ALineThatWouldReachTheLimitRotatesFirst)
{
    setup("INFO", LogFileSettings{1000, 2});
    MAKE_LOG_INFO("first");
    make_log_flush();
    std::size_t size = fs::file_size(log_path());
    std::size_t header = size - std::string("first\n").size();
    // Exactly reaching the limit rotates.
    std::string message(1000 - size - header - 1, 'y');
    MAKE_LOG_INFO("%s", message.c_str());
    make_log_flush();
    EXPECT_TRUE(fs::exists(folder.file("makefile.log.1.zip")));
    EXPECT_EQ(log_text().find("first"), std::string::npos);
    EXPECT_NE(run_command({"unzip", "-p", folder.file("makefile.log.1.zip")}).output.find("first"),
              std::string::npos);
}

TEST_F(MakeLog, AFailedRotationKeepsTheLogAndTheOlderBackup)
{
    setup("INFO", LogFileSettings{600, 2});
    std::string filler(100, 'z');
    for (int i = 0; i < 8; ++i) {
        MAKE_LOG_INFO("before %d %s", i, filler.c_str());
    }
    make_log_flush();
    ASSERT_TRUE(fs::exists(folder.file("makefile.log.2.zip")));
    std::string older = read_file(folder.file("makefile.log.1.zip"));
    std::string oldest = read_file(folder.file("makefile.log.2.zip"));
    std::string current = log_text();
    // The new backup cannot be put in place: a folder stands in its way.
    fs::create_directory(folder.file("makefile.log.new.zip"));
    for (int i = 0; i < 8; ++i) {
        MAKE_LOG_INFO("during %d %s", i, filler.c_str());
    }
    make_log_flush();
    EXPECT_EQ(read_file(folder.file("makefile.log.1.zip")), older);
    EXPECT_EQ(read_file(folder.file("makefile.log.2.zip")), oldest);
    std::string grown = log_text();
    EXPECT_EQ(grown.substr(0, current.size()), current);
    EXPECT_NE(grown.find("during 7"), std::string::npos);
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".makefile.log.zip."), std::string::npos)
            << "temporary left behind: " << entry.path();
    }
    fs::remove(folder.file("makefile.log.new.zip"));
    MAKE_LOG_INFO("after %s", filler.c_str());
    make_log_flush();
    EXPECT_EQ(read_file(folder.file("makefile.log.2.zip")), older);
    EXPECT_NE(run_command({"unzip", "-p", folder.file("makefile.log.1.zip")}).output.find("during 7"),
              std::string::npos);
}

// Holds the log's lock as another process would (an open file description
// of its own) until released.
class LockHolder {
public:
    explicit LockHolder(const std::string& path) : fd_(::open(path.c_str(), O_WRONLY | O_CLOEXEC))
    {
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        EXPECT_EQ(fcntl(fd_, F_OFD_SETLK, &lock), 0);
    }
    ~LockHolder() { ::close(fd_); }

private:
    int fd_;
};

TEST_F(MakeLog, ABusyLockIsWaitedForAndAnExpiredWaitIsCounted)
{
    setup("INFO", LogFileSettings{104857600, 2, std::chrono::milliseconds(100)});
    MAKE_LOG_INFO("start");
    make_log_flush();
    {
        LockHolder holder(log_path());
        MAKE_LOG_INFO("lost one");
        MAKE_LOG_INFO("lost two");
        make_log_flush();
    }
    MAKE_LOG_INFO("back");
    std::string text = log_text();
    EXPECT_EQ(text.find("lost"), std::string::npos);
    EXPECT_NE(text.find("back [2 earlier log lines dropped: the log lock stayed busy]"), std::string::npos) << text;

    reset_make_log();
    setup("INFO", LogFileSettings{104857600, 2, std::chrono::milliseconds(2000)});
    auto holder = std::make_unique<LockHolder>(log_path());
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        holder.reset();
    });
    MAKE_LOG_INFO("waited for");
    make_log_flush();
    release.join();
    EXPECT_NE(log_text().find("waited for"), std::string::npos);
}

TEST_F(MakeLog, TheLastBatchWaitsForTheCloseWaitAndALossThenIsReported)
{
    // No line follows the last batch to carry a count: it waits longer, and
    // what is still dropped is counted on standard error.
    LogFileSettings settings{104857600, 2, std::chrono::milliseconds(50), std::chrono::milliseconds(5000)};
    setup("INFO", settings);
    MAKE_LOG_INFO("start");
    make_log_flush();
    auto holder = std::make_unique<LockHolder>(log_path());
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.reset();
    });
    MAKE_LOG_INFO("written at close");
    ::testing::internal::CaptureStderr();
    reset_make_log();
    release.join();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(read_file(log_path()).find("written at close"), std::string::npos);

    settings.close_lock_wait = std::chrono::milliseconds(100);
    setup("INFO", settings);
    {
        LockHolder busy(log_path());
        MAKE_LOG_INFO("lost at close one");
        MAKE_LOG_INFO("lost at close two");
        ::testing::internal::CaptureStderr();
        reset_make_log();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "recipe_loom: 2 log lines dropped from " + log_path() + ": the log lock stayed busy\n");
    }
    EXPECT_EQ(read_file(log_path()).find("lost at close"), std::string::npos);

    // A batch dropped during the run already: the end waits only the lock
    // wait, not the close wait, on a holder that may never let go.
    settings.close_lock_wait = std::chrono::milliseconds(20000);
    setup("INFO", settings);
    {
        LockHolder stuck(log_path());
        MAKE_LOG_INFO("lost in the run");
        make_log_flush();
        MAKE_LOG_INFO("lost at the end");
        auto started = std::chrono::steady_clock::now();
        ::testing::internal::CaptureStderr();
        reset_make_log();
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "recipe_loom: 2 log lines dropped from " + log_path() + ": the log lock stayed busy\n");
    }
}

TEST_F(MakeLog, NoWritingThroughASymbolicLink)
{
    std::string victim = folder.write("victim.txt", "keep\n");
    fs::create_symlink(victim, log_path());
    EXPECT_THROW(setup("INFO"), MakeError);
    EXPECT_EQ(read_file(victim), "keep\n");
}

// Runs `processes` children that each log `lines` lines, and returns every
// line found in the log and its backups.
std::vector<std::string> write_from_processes(const std::string& folder, int processes, int lines,
                                              LogFileSettings settings)
{
    std::vector<pid_t> children;
    for (int p = 0; p < processes; ++p) {
        pid_t pid = ::fork();
        if (pid == 0) {
            load_make_log_config("INFO", folder, "make", true, settings);
            for (int i = 0; i < lines; ++i) {
                MAKE_LOG_INFO("process %d line %d", p, i);
            }
            reset_make_log();
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::string all = read_file(folder + "/makefile.log");
    for (int i = 1; i <= settings.backup_count; ++i) {
        std::string backup = folder + "/makefile.log." + std::to_string(i) + ".zip";
        if (fs::exists(backup)) {
            all += run_command({"unzip", "-p", backup}).output;
        }
    }
    return split_lines(all);
}

void expect_every_line_once(const std::vector<std::string>& lines, int processes, int count)
{
    std::set<std::string> seen;
    std::regex form(R"(\[.*\] \[INFO\] \[processID:\d+\] \[MainThread\] \[log_test:.*\] (process \d+ line \d+))");
    for (const std::string& line : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, form)) << "torn line: " << line;
        EXPECT_TRUE(seen.insert(match[1]).second) << "twice: " << line;
        EXPECT_EQ(line.find("dropped"), std::string::npos) << line;
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(processes * count));
}

TEST_F(MakeLog, FourProcessesAtOnceLoseNoLine)
{
    expect_every_line_once(write_from_processes(folder.path(), 4, 400, LogFileSettings{}), 4, 400);
}

TEST_F(MakeLog, FourProcessesRotatingTogetherLoseNoLine)
{
    // Enough backups to hold everything, so that every line can be found.
    std::vector<std::string> lines = write_from_processes(folder.path(), 4, 400, LogFileSettings{32768, 20});
    EXPECT_TRUE(fs::exists(folder.file("makefile.log.3.zip")));
    expect_every_line_once(lines, 4, 400);
}

TEST_F(MakeLog, EightProcessesRotatingSmallFilesLoseNoLine)
{
    // Small files and small batches: a process often finds the file it has
    // just started rotated away by another one before its lock came back.
    // The wait is long: what is looked at here is the rotation, not a lock
    // that stays busy on a loaded machine.
    LogFileSettings settings{4096, 64, std::chrono::milliseconds(20000)};
    settings.batch_bytes = 1024;
    std::vector<std::string> lines = write_from_processes(folder.path(), 8, 150, settings);
    EXPECT_TRUE(fs::exists(folder.file("makefile.log.20.zip")));
    expect_every_line_once(lines, 8, 150);
}

}  // namespace
}  // namespace recipe_loom::testing
