#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/ChTypeLogger.h"
#include "LogCapture.h"
#include "input/ScannerHandle.h"
#include "input/ScannerOutputBuffer.h"
#include "TempTree.h"

namespace {
const std::string kFixtures = std::string(DIVUVAZOV_FIXTURES) + "/output_buffer/";

// An output buffer over a handle that reads no file, so that lines are
// written without markers or gap filling.
class OutputBufferTest : public testing::Test {
protected:
    void SetUp() override
    {
        ChTypeLogger::Init();
        LogCapture::Clear();
        out.Init(&handle, false);
        ASSERT_TRUE(out.Start(t.Path("out.i")));
    }
    std::string Written()
    {
        outBuffer.reset();  // closes and flushes the file
        return ReadWholeFile(t.Path("out.i"));
    }
    void PutAll(const std::string& bytes)
    {
        for (unsigned char c : bytes) {
            out.Put(c);
        }
    }
    TempTree t;
    ScannerHandle handle;
    std::unique_ptr<ScannerOutputBuffer> outBuffer = std::make_unique<ScannerOutputBuffer>();
    ScannerOutputBuffer& out = *outBuffer;
};

std::vector<unsigned char> Bytes(const std::string& s)
{
    return std::vector<unsigned char>(s.begin(), s.end());
}
}  // namespace

// Separators between words and operator characters, carriage returns and
// placeholders, byte for byte against the fixture.
TEST_F(OutputBufferTest, SeparatorRunsCarriageReturnsAndPlaceholders)
{
    PutAll(ReadWholeFile(kFixtures + "separators.in"));
    out.Finish();
    EXPECT_EQ(Written(), ReadWholeFile(kFixtures + "separators.expected"));
}

TEST_F(OutputBufferTest, LineReachesTheFileWhenTheNextByteArrives)
{
    PutAll("ab\n");
    EXPECT_EQ(std::string(out.GetCache().begin(), out.GetCache().end()), "ab\n");
    out.Put('c');
    EXPECT_EQ(std::string(out.GetCache().begin(), out.GetCache().end()), "c");
    EXPECT_EQ(out.GetLineNum(), 2u);
    // The line feed put by Finish stays in the cache.
    PutAll("\n");
    out.Finish();
    EXPECT_EQ(Written(), "ab\nc\n");
}

TEST_F(OutputBufferTest, SwitchingPopBackAndClearCache)
{
    PutAll("ab");
    out.TurnOff();
    out.TurnOff();
    EXPECT_FALSE(out.IsOutput());
    PutAll("hidden\n");
    out.PopBack();  // ignored while off
    out.TurnOn();
    PutAll("still hidden");
    out.TurnOn();
    EXPECT_TRUE(out.IsOutput());
    out.TurnOn();  // unpaired: must not switch the output off for good
    EXPECT_TRUE(out.IsOutput());
    out.PopBack();
    PutAll("c\n");
    out.TurnOff();
    out.OutputReset();
    EXPECT_TRUE(out.IsOutput());
    PutAll("dropped");
    out.ClearCache();
    PutAll("d\n");
    out.Finish();
    EXPECT_EQ(Written(), "ac\nd\n");
}

// Text put as a whole (a raw string spanning lines) is written whole, and
// every line feed in it counts.
TEST_F(OutputBufferTest, VectorPutIsWrittenWholeAndCounted)
{
    out.Put('x');
    out.Put(Bytes("\nR\"(1\n2\xFC)\" \xFD" "y"));
    out.Put('\n');
    EXPECT_EQ(out.GetLineNum(), 1u);
    out.Put('z');
    EXPECT_EQ(out.GetLineNum(), 4u);
    out.Put(Bytes("\n"));
    out.Put(std::vector<unsigned char>());
    out.TurnOff();
    out.Put(Bytes("off"));
    out.TurnOn();
    out.Finish();
    EXPECT_EQ(Written(), "x\nR\"(1\n2)\" y\nz\n");
}

// The line in the cache is written whole when it holds nothing to drop or
// look at, and byte by byte otherwise: what the cache holds must be known
// after every way a byte goes in or out (taken back, a line put back, text
// put as a whole, a run).
TEST_F(OutputBufferTest, LineContentsAreKnownAfterEveryChange)
{
    PutAll("a\n");
    out.PopBack();  // the line feed taken back: the line goes on
    PutAll("b\xFC\r");
    out.PopBack();
    out.PopBack();  // the marked bytes gone again
    out.PutRun(std::string_view("c\xFD\xFC" "d\n"));
    EXPECT_EQ(std::string(out.GetCache().begin(), out.GetCache().end()), "abc\xFC" "d\n");
    std::vector<unsigned char> line = out.GetCache();
    out.ClearCache();
    PutAll("gone\n");
    out.SetCache(std::move(line));
    out.PutRun(std::string_view("e\n\rf\n"));
    EXPECT_EQ(out.GetLineNum(), 3u);  // two lines written, the third waits
    out.Put('k');  // the waiting line goes, without its carriage return
    EXPECT_EQ(out.GetLineNum(), 4u);
    out.ClearCache();
    out.SetCache(Bytes("g\xFD\n"));
    PutAll("h");
    EXPECT_EQ(out.GetLineNum(), 5u);
    out.ClearCache();
    out.SetCache(Bytes("i\n\n"));
    out.PutRun(std::string_view("j"));
    EXPECT_EQ(out.GetLineNum(), 7u);
    PutAll("\nz");
    EXPECT_EQ(out.GetLineNum(), 8u);
    out.Finish();
    EXPECT_EQ(Written(), "abc d\ne\nf\ng\ni\n\nj\n");
}

struct MarkCase {
    Divuvazov::OutFileStatus status;
    std::uint32_t line;
    bool system;
    const char* expected;
};

TEST_F(OutputBufferTest, LineMarkersWithTheirFlags)
{
    const MarkCase cases[] = {
        {Divuvazov::OUT_FILE_ENTER, 2, false, "# 1 /p/a.h 1\n"},
        {Divuvazov::OUT_FILE_ENTER, 2, true, "# 1 /p/a.h 1 3\n"},
        {Divuvazov::OUT_FILE_RETURN, 8, false, "# 7 /p/a.h 2\n"},
        {Divuvazov::OUT_FILE_RETURN, 8, true, "# 7 /p/a.h 2 3\n"},
        {Divuvazov::OUT_FILE_NONE, 41, false, "# 40 /p/a.h\n"},
        {Divuvazov::OUT_FILE_NONE, 41, true, "# 40 /p/a.h 3\n"},
        {Divuvazov::OUT_FILE_NONE, 0, false, "# 4294967295 /p/a.h\n"},
    };
    std::string expected;
    for (const MarkCase& c : cases) {
        out.SetOutputStatus(c.status);
        out.PutLineMark(c.line, "/p/a.h", c.system);
        EXPECT_EQ(out.GetOutputStatus(), Divuvazov::OUT_FILE_NONE);
        expected += c.expected;
    }
    // An empty name writes nothing and keeps the status.
    out.SetOutputStatus(Divuvazov::OUT_FILE_ENTER);
    out.PutLineMark(5, "", true);
    EXPECT_EQ(out.GetOutputStatus(), Divuvazov::OUT_FILE_ENTER);
    EXPECT_EQ(Written(), expected);
}

TEST_F(OutputBufferTest, LocationNamesAndLinesFollowTheGccSwitch)
{
    FileInputBufferLocation loc;
    loc.SetOriFileName("/p/a.c");
    loc.SetModifiedFileName("x.c");
    loc.SetSlashLineNum(3);
    loc.SetModifiedLineNum(100);
    EXPECT_EQ(out.GetLocFileName(loc), "/p/a.c");
    EXPECT_EQ(out.GetLocFileLine(loc), 3u);
    out.Init(&handle, true);
    EXPECT_EQ(out.GetLocFileName(loc), "x.c");
    EXPECT_EQ(out.GetLocFileLine(loc), 100u);

    loc.SetFirstPrint(true);
    out.SetLastFileLoc(loc);
    EXPECT_FALSE(out.GetLastFileLoc().GetFirstPrint());
    EXPECT_EQ(out.GetLastFileLoc().GetModifiedFileName(), "x.c");
}

TEST(OutputBufferStart, FailsForAnUnwritablePath)
{
    ScannerOutputBuffer out;
    EXPECT_FALSE(out.Start("/nonexistent-folder/x.i"));
    TempTree t;
    EXPECT_TRUE(out.Start(t.Path("x.i")));
    EXPECT_TRUE(out.Start(t.Path("y.i")));  // a second start reopens
}

// A write that stops part way (a full disk; here a file-size limit) makes
// Finish fail instead of passing a cut ".i" off as whole.
TEST_F(OutputBufferTest, CutOutputIsReportedByFinish)
{
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        limit.rlim_cur = 64;
        limit.rlim_max = RLIM_INFINITY;
        setrlimit(RLIMIT_FSIZE, &limit);
        for (int i = 0; i < 2000; ++i) {
            PutAll("int value_" + std::to_string(i) + ";\n");
        }
        _exit(out.Finish() == -1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a cut .i was reported as written";
}

TEST_F(OutputBufferTest, WholeOutputIsReportedByFinish)
{
    PutAll("int a;\n");
    EXPECT_EQ(out.Finish(), 0);
    EXPECT_EQ(Written(), "int a;\n");
}
