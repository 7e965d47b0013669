#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "EchoDriver.h"
#include "input/FileInputBuffer.h"
#include "base/IdentifyInfo.h"
#include "LogCapture.h"
#include "input/ScannerHandle.h"
#include "input/ScannerOutputBuffer.h"
#include "TempTree.h"

namespace {
std::string Text(const std::vector<unsigned char>& v)
{
    return std::string(v.begin(), v.end());
}

// Consumes the rest of the input and returns the characters that became
// current on the way.
std::string Drain(ScannerHandle& h)
{
    std::string seen;
    while (!h.InputBufferQworkEmpty()) {
        seen += static_cast<char>(h.InputBufferQworkFront());
        h.InputBufferQworkPopFront();
    }
    return seen;
}

std::vector<unsigned char> Bytes(const std::string& s)
{
    return std::vector<unsigned char>(s.begin(), s.end());
}

Divuvazov::IdentifyInfo Builtin(std::uint32_t mask)
{
    Divuvazov::IdentifyInfo info;
    info.typeMask = mask;
    return info;
}

class InputLayers : public testing::Test {
protected:
    void SetUp() override
    {
        LogCapture::Clear();
        ScannerHandle::ResetSpecialCyclicInclusionRecordForTest();
    }
    void TearDown() override { ScannerHandle::ResetSpecialCyclicInclusionRecordForTest(); }

    // A driver with src pushed and its first character current.
    std::unique_ptr<EchoDriver> Open(const std::string& bytes, const std::string& name = "main.c")
    {
        auto d = std::make_unique<EchoDriver>();
        EXPECT_EQ(d->Open(t.Write(name, bytes), t.Path(name + ".i")), 0);
        return d;
    }
    std::string Cache(const EchoDriver& d) { return Text(d.out.GetCache()); }
    FileInputBufferLocation& Loc(EchoDriver& d)
    {
        return d.handle.GetCurScannerFileInputBuffer()->GetFileInputBufferLoction();
    }
    TempTree t;
};
}  // namespace

TEST_F(InputLayers, LookAheadEchoesEachCharacterAsItBecomesCurrent)
{
    auto d = Open("ab\nc\n");
    ScannerHandle& h = d->handle;
    EXPECT_EQ(h.InputBufferQworkFront(), 'a');
    EXPECT_EQ(h.GetQworkFront(), 'b');
    EXPECT_EQ(h.GetQworkSize(), 2u);
    EXPECT_EQ(Cache(*d), "a");
    h.InputBufferQworkPopFront();
    EXPECT_EQ(Cache(*d), "ab");
    d->out.TurnOff();
    h.InputBufferQworkPopFront();  // '\n' becomes current without echo
    d->out.TurnOn();
    EXPECT_EQ(h.InputBufferQworkFront(), '\n');
    EXPECT_EQ(h.GetQworkSize(), 0u);
    EXPECT_EQ(Drain(h), "\nc\n");
    EXPECT_TRUE(h.InputBufferQworkEmpty());
    EXPECT_EQ(h.InputBufferQworkFront(), 0);
    h.InputBufferQworkPopFront();  // reading past the end changes nothing
    EXPECT_EQ(h.InputBufferQworkFront(), 0);
    EXPECT_EQ(h.GetCurScannerFileInputBuffer(), nullptr);
}

TEST_F(InputLayers, PushedTextIsReadBeforeTheRestAndUnGetHandsBackOneCharacter)
{
    auto d = Open("ab\n");
    ScannerHandle& h = d->handle;
    h.InputBufferPushText(Bytes("XY"));
    h.InputBufferPushText(static_cast<unsigned char>('Z'));
    EXPECT_EQ(h.InputBufferQworkFront(), 'a');  // current until the next consume
    EXPECT_FALSE(h.IsExpanded());
    h.EnableExpanded();
    EXPECT_TRUE(h.IsExpanded());
    h.InputBufferQworkPopFront();
    EXPECT_EQ(h.InputBufferQworkFront(), 'Z');
    EXPECT_TRUE(h.IsExpanded());
    h.InputBufferQworkPopFront();
    EXPECT_EQ(h.InputBufferQworkFront(), 'X');
    EXPECT_FALSE(h.IsExpanded());

    h.UnGetUchar();
    h.InputBufferQworkPopFront();
    EXPECT_EQ(h.InputBufferQworkFront(), 'X');  // the same character again
    EXPECT_EQ(Drain(h), "XYb\n");
    EXPECT_EQ(Cache(*d), "aZXXYb\n");  // echoed each time it became current
}

TEST_F(InputLayers, SplicesJoinLinesWhileTheLineCountersMoveOn)
{
    struct SpliceCase {
        const char* bytes;
        const char* logical;  // the characters read
        std::uint32_t line;   // where the first logical line starts
        std::uint32_t modified;
    } cases[] = {
        {"a \\\nb\nz\n", "a b\nz\n", 1, 2},
        {"a \\\r\nb\r\nz\n", "a b\r\nz\n", 1, 2},
        // Blanks between the backslash and the line end: still a splice.
        {"a \\ \nb\n", "a b\n", 1, 2},
        {"a \\ \t\r\nb\n", "a b\n", 1, 2},
        {"a \\x \nb\n", "a \\x \nb\n", 1, 1},
        {"a \\\n\\\nb\n", "a b\n", 1, 3},
        {"x\xFCy\xFD\n", "x\x1F" "4y\x1F" "5\n", 1, 1},
        {"\\\nq", "q\n", 1, 2},
        {"no line feed", "no line feed\n", 1, 1},
        {"", "\n", 1, 1},
        {"tail \\\n", "tail \n", 1, 2},
        // Plain lines around the ones that need joining or escaping.
        {"p\nx\\\n\xFCy\nq\n", "p\nx\x1F" "4y\nq\n", 1, 1},
        {"a\\\nb\nc\n\n", "ab\nc\n\n", 1, 2},
        {"\n\nlast", "\n\nlast\n", 1, 1},
    };
    for (const SpliceCase& c : cases) {
        auto d = Open(c.bytes);
        EXPECT_EQ(Loc(*d).GetOriLineNum(), c.line) << c.bytes;
        EXPECT_EQ(Loc(*d).GetModifiedLineNum(), c.modified) << c.bytes;
        EXPECT_EQ(Drain(d->handle), c.logical) << c.bytes;
    }
}

TEST_F(InputLayers, ZeroByteEndsTheInput)
{
    auto d = Open(std::string("ab\0cd\n", 6));
    EXPECT_EQ(Drain(d->handle), "ab");
}

TEST_F(InputLayers, DynamicBuiltInsFromTheCurrentFile)
{
    auto d = Open("a \\\nb\nc\n");
    ScannerHandle& h = d->handle;
    auto line = Builtin(0x29);
    auto file = Builtin(0x49);
    auto counter = Builtin(0x89);
    ASSERT_EQ(h.PushPredefinedMacro(line), 0);  // the second physical line
    ASSERT_EQ(h.PushPredefinedMacro(file), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(h.PushPredefinedMacro(counter), 0);
    }
    h.InputBufferQworkPopFront();
    std::string expectedFile = "\"" + t.Path("main.c") + "\"";
    EXPECT_EQ(Drain(h).substr(0, expectedFile.size() + 4), "210" + expectedFile + "2");
    EXPECT_EQ(h.GetScannerCounter(), 3u);
    h.ResetScannerHandle();
    EXPECT_EQ(h.GetScannerCounter(), 0u);

    // After "#line" the modified values count.
    auto e = Open("x\ny\n", "other.c");
    Loc(*e).SetModifiedLineNum(99);
    Loc(*e).SetModifiedFileName("renamed.c");
    e->handle.InputBufferQworkPopFront();
    e->handle.InputBufferQworkPopFront();  // line 2: modified 100
    ASSERT_EQ(e->handle.PushPredefinedMacro(line), 0);
    ASSERT_EQ(e->handle.PushPredefinedMacro(file), 0);
    ASSERT_EQ(e->handle.PushPredefinedMacro(counter), 0);
    e->handle.InputBufferQworkPopFront();
    // The value replaces the character that was current ("y").
    EXPECT_EQ(Drain(e->handle), "0\"renamed.c\"100\n");
}

TEST_F(InputLayers, BuiltInMaskMustNameOneDynamicBuiltIn)
{
    auto d = Open("x\n");
    for (std::uint32_t mask : {0x09u, 0x69u, 0xE9u, 0x10Du}) {
        LogCapture::Clear();
        auto info = Builtin(mask);
        EXPECT_EQ(d->handle.PushPredefinedMacro(info), -1) << mask;
        EXPECT_TRUE(LogCapture::Has("ERROR", "Error IdType Mask")) << mask;
        EXPECT_EQ(LogCapture::Lines().back().file, "ScannerHandle");
    }
    // Without any file location nothing is pushed.
    ScannerHandle fresh;
    fresh.Init();
    auto info = Builtin(0x29);
    EXPECT_EQ(fresh.PushPredefinedMacro(info), 0);
    EXPECT_TRUE(fresh.InputBufferQworkEmpty());
}

// __FILE__ names every path as a valid string literal, escaped the way gcc
// escapes it.
TEST_F(InputLayers, FileNameIsEscapedLikeTheCompilerDoes)
{
    std::string name = "q\"uo\\te.c";
    auto d = Open("x\n", name);
    auto file = Builtin(0x49);
    ASSERT_EQ(d->handle.PushPredefinedMacro(file), 0);
    d->handle.InputBufferQworkPopFront();
    std::string value = Drain(d->handle);
    ASSERT_EQ(value.back(), '\n');  // the rest of the file
    value.pop_back();
    EXPECT_EQ(value, "\"" + t.Path("q\\\"uo\\\\te.c") + "\"");

    // The same text as gcc's __FILE__ for that path.
    std::string src = t.Write(name, "__FILE__\n");
    std::string cmd = "gcc -E -P -x c '" + src + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) {
        GTEST_SKIP() << "gcc not available";
    }
    char buf[4096] = {0};
    std::string gccOut;
    while (fgets(buf, sizeof buf, p) != nullptr) {
        gccOut += buf;
    }
    if (pclose(p) != 0 || gccOut.empty()) {
        GTEST_SKIP() << "gcc not available";
    }
    while (!gccOut.empty() && (gccOut.back() == '\n' || gccOut.back() == ' ')) {
        gccOut.pop_back();
    }
    EXPECT_EQ(value, gccOut);
}

TEST_F(InputLayers, ReadRestOfQworkTakesTheLineWithoutEcho)
{
    auto d = Open("ab c\nd\n");
    std::vector<unsigned char> rest{'>'};
    d->handle.ReadRestOfQwork(rest);
    EXPECT_EQ(Text(rest), ">b c\n");
    EXPECT_EQ(d->handle.InputBufferQworkFront(), '\n');
    EXPECT_EQ(Drain(d->handle), "\nd\n");
    EXPECT_EQ(Cache(*d), "ad\n");
}

TEST_F(InputLayers, SavedLevelsReadApartFromTheInputAround)
{
    auto d = Open("ab\n");
    ScannerHandle& h = d->handle;
    h.ScannerHandleSave();
    EXPECT_TRUE(h.InputBufferQworkEmpty());
    h.InputBufferPushText(Bytes("xy"));
    h.InputBufferQworkPopFront();
    EXPECT_EQ(Drain(h), "xy");  // nothing of the file below
    EXPECT_EQ(h.InputBufferQworkFront(), 0);
    EXPECT_NE(h.GetCurScannerFileInputBuffer(), nullptr);
    h.ScannerHandleRestore();
    EXPECT_EQ(h.InputBufferQworkFront(), 'a');
    EXPECT_EQ(Drain(h), "ab\n");
    h.ScannerHandleRestore();
    h.ScannerHandleRestore();  // nothing left to pop
    EXPECT_TRUE(h.InputBufferStackTraceEmpty());
    EXPECT_EQ(h.GetNestLevel(), -1);
}

// The handle keeps the text layers and levels it is done with and hands
// them out again for its next pushes; a kept one reads as a new one would.
TEST_F(InputLayers, KeptLayersAndLevelsStartAfresh)
{
    auto d = Open("ab\n");
    ScannerHandle& h = d->handle;
    h.InputBufferPushText(Bytes("first"));
    ScannerInputBuffer* used = h.InputBufferStackTraceTop()->GetCurInputBuffer().get();
    h.EnableExpanded();
    used->SetIncludeSentry(std::string("GUARD"));
    used->SetIfStackIdx(3);
    used->GetFileInputBufferLoction().SetModifiedLineNum(40);
    EXPECT_EQ(Drain(h), "afirstb\n");
    d->out.TurnOff();

    h.ScannerHandleSave();
    h.InputBufferPushText(Bytes("second"));
    const ScannerHandle::BufferPtr reused = h.InputBufferStackTraceTop()->GetCurInputBuffer();
    ASSERT_EQ(reused.get(), used);  // the kept layer
    EXPECT_FALSE(h.IsExpanded());
    EXPECT_FALSE(reused->IsScannerFileBuffer());
    EXPECT_TRUE(reused->IncludeSentryEmpty());
    EXPECT_EQ(reused->GetIfStackIdx(), 0u);
    EXPECT_EQ(reused->GetFileInputBufferLoction().GetModifiedLineNum(), 0u);
    EXPECT_FALSE(reused->ParenIndexTried());
    EXPECT_EQ(reused->GetQworkSize(), 6u);
    h.InputBufferQworkPopFront();
    EXPECT_EQ(Drain(h), "second");

    // A level still held (as an expansion holds the one it pushed) and a
    // layer still held are not handed out again while they are held.
    const ScannerHandle::LevelPtr held = h.InputBufferStackTraceTop();
    h.ScannerHandleRestore();
    h.ScannerHandleSave();
    EXPECT_NE(h.InputBufferStackTraceTop().get(), held.get());
    h.InputBufferPushText(Bytes("third"));
    EXPECT_NE(h.InputBufferStackTraceTop()->GetCurInputBuffer().get(), reused.get());
    EXPECT_EQ(reused->GetQworkSize(), 0u);
    EXPECT_EQ(held->GetCurInputBuffer(), nullptr);
    h.InputBufferQworkPopFront();
    EXPECT_EQ(Drain(h), "third");
    h.ScannerHandleRestore();
    EXPECT_TRUE(h.InputBufferQworkEmpty());
}

// File layers are never kept: a layer the conditional groups remember by a
// weak reference must not come back as another file's layer.
TEST_F(InputLayers, FileLayersAreNotKept)
{
    auto d = Open("a\n");
    ScannerHandle& h = d->handle;
    FileInputBuffer inc;
    inc.SetFileName("/h/inc.h");
    inc.SetOriginData({'i', '\n'});
    ASSERT_EQ(h.FileInputBufferPush(&inc, Divuvazov::FILE_BUFFER_USER, 0, nullptr), 0);
    std::weak_ptr<ScannerInputBuffer> included = h.GetCurScannerFileInputBuffer();
    EXPECT_EQ(Drain(h), "ai\n\n");
    EXPECT_TRUE(included.expired());
    h.ScannerHandleSave();
    h.InputBufferPushText(Bytes("t"));
    EXPECT_TRUE(included.expired());
}

TEST_F(InputLayers, TextHandleReadsOneQueueWithoutEcho)
{
    ScannerHandle h(Divuvazov::SCANNER_TEXT_HANDLE);
    ScannerOutputBuffer out;
    h.SetScannerOutputBuffer(&out);
    h.Init();
    EXPECT_TRUE(h.InputBufferQworkEmpty());
    EXPECT_EQ(h.InputBufferQworkFront(), 0);
    h.InputBufferPushText(static_cast<unsigned char>('c'));
    h.InputBufferPushText(Bytes("ab"));
    EXPECT_EQ(h.GetQworkSize(), 3u);
    EXPECT_EQ(h.GetQworkFront(), 'a');
    std::vector<unsigned char> copy;
    h.ReadRestOfQwork(copy);
    EXPECT_EQ(Text(copy), "abc");
    EXPECT_EQ(h.GetQworkSize(), 3u);  // copied, not taken
    h.UnGetUchar();                   // does nothing on a text handle
    h.InputBufferQworkPopFront(1);
    EXPECT_EQ(Drain(h), "bc");
    EXPECT_TRUE(out.GetCache().empty());

    h.TextBufferPushBack(Bytes("yz"));
    h.TextBufferPushFront('x');
    h.TextBufferPushFront(Bytes("vw"));
    EXPECT_EQ(h.TextBufferFront(), 'v');
    h.TextBufferPopFront();
    std::vector<unsigned char> rest;
    h.ReadRestOfTextBuffer(rest);
    EXPECT_EQ(Text(rest), "wxyz");
}

TEST_F(InputLayers, HandleStateAccessors)
{
    ScannerHandle h;
    EXPECT_EQ(h.GetScannerHandleType(), Divuvazov::SCANNER_FILE_HANDLE);
    EXPECT_EQ(h.GetArgsParser(), nullptr);
    h.IfStackPush(5);
    h.IfStackPush(7);
    EXPECT_EQ(h.IfStackTop(), 7u);
    h.IfStackPop();
    EXPECT_EQ(h.IfStackTop(), 5u);
    EXPECT_EQ(h.IfStackSize(), 1u);
    h.SetScannerErrCode(3);
    h.SetScannerCounter(9);
    h.ResetScannerHandle();
    EXPECT_EQ(h.IfStackSize(), 0u);
    EXPECT_EQ(h.GetScannerErrCode(), 0);
    EXPECT_EQ(h.GetScannerCounter(), 0u);
    h.IfStackPop();  // empty: nothing

    FileInputBufferLocation a;
    a.SetOriFileName("/a.c");
    a.SetFirstPrint(true);
    h.SetLastFileBufferLoc(a);
    EXPECT_FALSE(h.GetLastFileBufferLoc().GetFirstPrint());
    h.EnableLastFileBufferLoc();
    EXPECT_TRUE(h.IsLastFileBufferLocEnabled());
    h.ResetLastFileBufferLoc();
    EXPECT_FALSE(h.IsLastFileBufferLocEnabled());
    EXPECT_EQ(h.GetLastFileBufferLoc().GetOriFileName(), "");
    h.SetCoveredFileBufferLoc(a);
    EXPECT_EQ(h.GetCoveredFileBufferLoc().GetOriFileName(), "/a.c");

    // The trace lists the include lines from the innermost outwards.
    FileInputBufferLocation src;
    src.SetOriFileName("/src.c");
    FileInputBufferLocation hdr;
    hdr.SetOriFileName("/h.h");
    auto outer = std::make_shared<FileInputBufferSmartLocNode>(src, nullptr);
    auto inner = std::make_shared<FileInputBufferSmartLocNode>(hdr, outer);
    h.SetCoveredIncludeTrace(inner);
    ASSERT_FALSE(h.IncludeTraceEmpty());
    EXPECT_EQ(h.IncludeTraceTop()->GetOriFileName(), "/h.h");
    h.IncludeTracePop();
    EXPECT_EQ(h.IncludeTraceTop()->GetOriFileName(), "/src.c");
    h.IncludeTracePop();
    EXPECT_TRUE(h.IncludeTraceEmpty());
    h.IncludeTracePush(&a);
    EXPECT_EQ(h.IncludeTraceTop(), &a);
}

// A file whose whole text lay inside its include guard gets the guard name
// recorded when it ends; a file with other text does not.
TEST_F(InputLayers, IncludeGuardIsRecordedWhenTheFileEnds)
{
    t.Write("guarded.h", "#sentry GUARDED_H\nx\n");
    t.Write("open.h", "#sentry OPEN_H\n#tokens\nx\n");
    EchoDriver d;
    ASSERT_EQ(d.Run(t.Write("main.c", "#include \"guarded.h\"\n#include \"open.h\"\ny\n"), t.Path("out.i")), 0);
    EXPECT_EQ(d.files.FindFileInputBuffer(t.Path("guarded.h"))->GetIncludeSentry(), "GUARDED_H");
    EXPECT_EQ(d.files.FindFileInputBuffer(t.Path("open.h"))->GetIncludeSentry(), "");
}

// gcc's limit: a chain of includes holds at most 200 files.
TEST_F(InputLayers, SelfInclusionIsRefusedAtTheDepthLimit)
{
    std::string header = t.Write("self.h", "s\n#include \"self.h\"\nt\n");
    {
        EchoDriver d;
        EXPECT_EQ(d.Run(t.Write("main.c", "#include \"self.h\"\nm\n"), t.Path("out.i")), -1);
        // 199 copies and the source lie under the texts pushed for the next request.
        EXPECT_EQ(d.handle.GetNestLevel(), 199 + 1);
    }
    auto errors = LogCapture::Texts("ERROR");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "\nFile " + header + " cyclic inclusion in:\n\t" + header + ":2\n");
    EXPECT_EQ(LogCapture::Lines().back().file, "ScannerHandle");

    std::string out = ReadWholeFile(t.Path("out.i"));
    std::string entered = "# 1 " + header + " 1\n";
    int opened = 0;
    for (auto at = out.find(entered); at != std::string::npos; at = out.find(entered, at + 1)) {
        ++opened;
    }
    EXPECT_EQ(opened, 199);
}

TEST_F(InputLayers, CyclicInclusionCountsOnlyTheSamePathIndex)
{
    FileInputBuffer f;
    f.SetFileName("/h/f.h");
    f.SetOriginData({'x', '\n'});
    ScannerHandle h;
    h.Init();
    for (int i = 0; i < 200; ++i) {
        // Alternating path indexes, up to the depth limit.
        ScannerHandle::ResetSpecialCyclicInclusionRecordForTest();
        ASSERT_EQ(h.FileInputBufferPush(&f, Divuvazov::FILE_BUFFER_USER, i % 2, nullptr), 0) << i;
    }
    // At the limit, the file at a search position of its own is no repeat.
    ScannerHandle::ResetSpecialCyclicInclusionRecordForTest();
    EXPECT_EQ(h.FileInputBufferPush(&f, Divuvazov::FILE_BUFFER_USER, 2, nullptr), 0);
    ScannerHandle::ResetSpecialCyclicInclusionRecordForTest();
    h.SetCurScannerFileInputBuffer(nullptr);
    EXPECT_EQ(h.FileInputBufferPush(&f, Divuvazov::FILE_BUFFER_USER, 0, nullptr), -1);
    EXPECT_TRUE(LogCapture::Has("ERROR", "Header file /h/f.h cyclic inclusion."));
    // Without a level nothing is pushed, and that is no failure.
    ScannerHandle none;
    EXPECT_EQ(none.FileInputBufferPush(&f, Divuvazov::FILE_BUFFER_USER, 0, nullptr), 0);
}

// The repeated-request record outlives handles: more than 201 requests in
// a row for the same file from the same line (as far as the depth limit
// lets a file include itself) fail, even from as many runs.
TEST_F(InputLayers, RepeatedRequestsFailBeyondTheLimitAcrossRuns)
{
    std::string header = t.Write("config.h", "c\n");
    std::string src = t.Write("main.c", "#include \"config.h\"\nm\n");
    for (int run = 1; run <= 202; ++run) {
        EchoDriver d;
        int rc = d.Run(src, t.Path("out.i"));
        ASSERT_EQ(rc, run < 202 ? 0 : -1) << run;
    }
    EXPECT_TRUE(LogCapture::Has("ERROR", "Special header file " + header + " cyclic inclusion in: " + src + ":1"));

    // Any other request in between starts the count again.
    ScannerHandle::ResetSpecialCyclicInclusionRecordForTest();
    FileInputBuffer a;
    a.SetFileName("/a.h");
    FileInputBuffer b;
    b.SetFileName("/b.h");
    ScannerHandle h;  // no file layer: the names alone decide
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(h.CheckSpecialCyclicInclusionHeaderFile(i % 2 ? &a : &b), 0) << i;
    }
    LogCapture::Clear();
    ScannerHandle::ResetSpecialCyclicInclusionRecordForTest();
    for (int i = 0; i < 203; ++i) {
        ASSERT_EQ(h.CheckSpecialCyclicInclusionHeaderFile(&a), i < 201 ? 0 : -1) << i;
    }
    EXPECT_TRUE(LogCapture::Has("ERROR", "Special header file /a.h cyclic inclusion."));
}

// Pushing a run's source file is no include request: the same source can be
// preprocessed again and again in one process.
TEST_F(InputLayers, RepeatedRunsOfOneSourceAreNoCyclicInclusion)
{
    std::string src = t.Write("main.c", "m\n");
    for (int run = 1; run <= 8; ++run) {
        EchoDriver d;
        EXPECT_EQ(d.Run(src, t.Path("out.i")), 0) << run;
    }
    EXPECT_TRUE(LogCapture::Texts("ERROR").empty());

    // A source that ends in an include reaches the header with no file
    // layer left: such runs in a row fail beyond the limit.
    std::string header = t.Write("last.h", "l\n");
    std::string endsInInclude = t.Write("tail.c", "#include \"last.h\"\n");
    for (int run = 1; run <= 202; ++run) {
        EchoDriver d;
        ASSERT_EQ(d.Run(endsInInclude, t.Path("out.i")), run < 202 ? 0 : -1) << run;
    }
    EXPECT_TRUE(LogCapture::Has("ERROR", "Special header file " + header + " cyclic inclusion."));
}
