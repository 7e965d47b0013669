// The ".json" result's layout, built from constructed block, file and
// macro-use records: exact text, grouping by file, nesting, the else type
// and invalid UTF-8; and its writing through a temporary file.
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/IdentifyInfo.h"
#include "directives/CondMacroBlock.h"
#include "input/FileInputBuffer.h"
#include "input/FileInputBufferLogger.h"
#include "record/JsonFileBuffer.h"
#include "record/MacroPos.h"
#include "TempTree.h"

namespace {

// A line whose condition holds exactly on the platforms of bits, as one of
// whole platforms does (__x86_64__ || __aarch64__); 0: a condition that
// tells no platform apart.
Divuvazov::CondMacroLine Line(std::uint32_t num, std::uint32_t bits, bool taken = false)
{
    Divuvazov::CondMacroLine line;
    line.lineNum = num;
    // Bits 2 gives a condition that can fail on 1 and 4, and that is where the else type [1, 4] in
    // BlocksOfEveryPatternByteForByte comes from. With bits 0 both fields hold every platform, so
    // the line rules none out.
    line.canHold = bits == 0 ? Divuvazov::PLATFORM_ALL : bits;
    line.canFail = bits == 0 ? Divuvazov::PLATFORM_ALL : Divuvazov::PLATFORM_ALL & ~bits;
    line.condResult = taken;
    return line;
}

// A closed block: start line and bits, elif lines and bits, an else line
// (0: none), the end line.
CondMacroBlock Block(const std::string& file, std::uint32_t start, std::uint32_t bits,
                     const std::vector<std::pair<std::uint32_t, std::uint32_t>>& elifs, std::uint32_t elseLine,
                     std::uint32_t end)
{
    CondMacroBlock block;
    // The else platforms follow from the if and elif conditions, so those lines are set before the
    // else line.
    block.SetStartLine(file, Divuvazov::IF_TYPE_IF, Line(start, bits), true);
    for (const auto& [num, platform] : elifs) {
        block.SetElifLine(Line(num, platform));
    }
    if (elseLine != 0) {
        block.SetElseLine(elseLine);
    }
    block.SetEndLine(end);
    return block;
}

// Needs no Init, as DumpText gives the text without a result path. Null sources for include files
// and macro uses are accepted and yield empty arrays.
std::string Dump(const std::vector<CondMacroBlock>& blocks)
{
    JsonFileBuffer json;
    json.GetCondMacroBlocks(&blocks);
    json.GetIncludeFiles(nullptr);
    json.GetUsedMacros(nullptr);
    return json.DumpText();
}

// "fileName:startLine" of every written block, groups separated by "|".
std::string Shape(const std::vector<CondMacroBlock>& blocks)
{
    // Reads the JSON document and not its text, so the grouping cases do not depend on
    // indentation. If no group was written, the result is an empty string.
    JsonFileBuffer json;
    json.GetCondMacroBlocks(&blocks);
    std::string shape;
    for (const auto& group : json.GetDocument()["blockListInFile"]) {
        if (!shape.empty()) {
            shape += "|";
        }
        std::string names;
        for (const auto& block : group["blockList"]) {
            // Each block repeats the file name of its group. Checking it here tests the rule for
            // every case that goes through Shape.
            EXPECT_EQ(block["fileName"], group["fileName"]);
            names += (names.empty() ? "" : ",") + block["fileName"].get<std::string>() + ":" +
                     std::to_string(block["startLine"].get<unsigned>());
        }
        shape += names;
    }
    return shape;
}

// The order is whatever readdir gives, so callers compare folders of at most one entry. A folder
// that cannot be opened yields the same empty list as an empty one.
std::vector<std::string> ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(dir);
    return names;
}

}  // namespace

// Empty sources still produce all three keys. The comparison is with the file as written, which
// ends in a newline; the text from DumpText stops at the last brace.
TEST(JsonResultLayout, EmptyResultByteForByte)
{
    TempTree tree;
    const std::string path = tree.Path("a.json");
    JsonFileBuffer json;
    ASSERT_TRUE(json.Init(path));
    std::vector<CondMacroBlock> none;
    FileInputBufferLogger files;
    MacroPos uses("");
    json.GetCondMacroBlocks(&none);
    json.GetIncludeFiles(&files);
    json.GetUsedMacros(&uses);
    ASSERT_TRUE(json.OutputJsonFile());
    EXPECT_EQ(ReadWholeFile(path),
              "{\n"
              "    \"blockListInFile\": [],\n"
              "    \"includeFileList\": [],\n"
              "    \"usedMacroList\": []\n"
              "}\n");
}

// Block type 0 is a lone if, 1 has an else, 2 has an elif, 3 has both. archType joins the
// platforms of all branches, the else included: in the second block the if takes 2 and the else 1
// and 4, giving [1, 2, 4]. The elseType key appears only with an else line, whereas a missing
// elifLine or elseLine is written as null.
TEST(JsonResultLayout, BlocksOfEveryPatternByteForByte)
{
    const std::vector<CondMacroBlock> blocks = {
        Block("/s/a.c", 1, 1, {}, 0, 3),
        Block("/s/a.c", 5, 2, {}, 7, 9),
        Block("/s/a.c", 11, 1, {{13, 2}}, 0, 15),
        Block("/s/a.c", 17, 1, {{19, 2}, {21, 0}}, 23, 25),
    };
    EXPECT_EQ(Dump(blocks),
              R"({
    "blockListInFile": [
        {
            "blockList": [
                {
                    "archType": [
                        1
                    ],
                    "blockType": 0,
                    "elifLine": null,
                    "elseLine": null,
                    "endLine": 3,
                    "fileName": "/s/a.c",
                    "startLine": 1
                },
                {
                    "archType": [
                        1,
                        2,
                        4
                    ],
                    "blockType": 1,
                    "elifLine": null,
                    "elseLine": 7,
                    "elseType": [
                        1,
                        4
                    ],
                    "endLine": 9,
                    "fileName": "/s/a.c",
                    "startLine": 5
                },
                {
                    "archType": [
                        1,
                        2
                    ],
                    "blockType": 2,
                    "elifLine": [
                        13
                    ],
                    "elseLine": null,
                    "endLine": 15,
                    "fileName": "/s/a.c",
                    "startLine": 11
                },
                {
                    "archType": [
                        1,
                        2,
                        4
                    ],
                    "blockType": 3,
                    "elifLine": [
                        19,
                        21
                    ],
                    "elseLine": 23,
                    "elseType": [
                        4
                    ],
                    "endLine": 25,
                    "fileName": "/s/a.c",
                    "startLine": 17
                }
            ],
            "fileName": "/s/a.c"
        }
    ],
    "includeFileList": [],
    "usedMacroList": []
})");
}

// With bits 3 the if can fail only on 4, while the elif on 4 can fail only on 1 and 2, so nothing
// is left for the else. The key must still be written, because its absence means a block without
// an else.
TEST(JsonResultLayout, ElseTypeIsAnEmptyArrayWithoutElseBits)
{
    // A block whose else group no platform takes: x86 and arm take the if
    // group, the other platforms the elif group.
    const std::vector<CondMacroBlock> blocks = {Block("/s/a.c", 1, 3, {{2, 4}}, 3, 4)};
    JsonFileBuffer json;
    json.GetCondMacroBlocks(&blocks);
    const auto& block = json.GetDocument()["blockListInFile"][0]["blockList"][0];
    // Fatal on purpose: block is a const reference, and operator[] of a const nlohmann::json must
    // not be called with a missing key.
    ASSERT_TRUE(block.contains("elseType"));
    EXPECT_TRUE(block["elseType"].is_array());
    EXPECT_TRUE(block["elseType"].empty());
    EXPECT_NE(json.DumpText().find("\"elseType\": [],"), std::string::npos);
}

// A block is left out when an architecture block of the same file encloses it. Plain blocks are
// neither written nor count as cover.
TEST(JsonResultLayout, GroupingAndNesting)
{
    struct Case {
        const char* what;
        std::vector<CondMacroBlock> blocks;  // sorted by file, then start line
        const char* shape;
    };
    const std::vector<Case> cases = {
        {"a nested architecture block is covered by its outer one",
         {Block("/a.c", 1, 1, {}, 0, 9), Block("/a.c", 2, 2, {}, 0, 4), Block("/a.c", 5, 1, {}, 0, 6)}, "/a.c:1"},
        {"nesting at any depth",
         {Block("/a.c", 1, 1, {}, 0, 20), Block("/a.c", 2, 0, {}, 0, 10), Block("/a.c", 3, 2, {}, 0, 5)}, "/a.c:1"},
        {"an architecture block inside a plain block is written",
         {Block("/a.c", 1, 0, {}, 0, 9), Block("/a.c", 2, 2, {}, 0, 4)}, "/a.c:2"},
        {"siblings in start-line order in one group",
         {Block("/a.c", 1, 1, {}, 0, 3), Block("/a.c", 4, 2, {}, 0, 6)}, "/a.c:1,/a.c:4"},
        {"a sibling after a nested block",
         {Block("/a.c", 1, 1, {}, 0, 5), Block("/a.c", 2, 1, {}, 0, 3), Block("/a.c", 7, 4, {}, 0, 8)},
         "/a.c:1,/a.c:7"},
        {"two files, two groups in list order",
         {Block("/a.c", 1, 1, {}, 0, 3), Block("/b.h", 1, 2, {}, 0, 2)}, "/a.c:1|/b.h:1"},
        {"blocks of different files are never nested",
         {Block("/a.c", 1, 1, {}, 0, 99), Block("/b.h", 5, 2, {}, 0, 6)}, "/a.c:1|/b.h:5"},
        {"a file without architecture blocks has no group",
         {Block("/a.c", 1, 1, {}, 0, 3), Block("/b.h", 1, 0, {}, 0, 2), Block("/c.h", 1, 4, {}, 0, 2)},
         "/a.c:1|/c.h:1"},
        {"only plain blocks", {Block("/a.c", 1, 0, {}, 0, 3), Block("/a.c", 4, 0, {}, 0, 5)}, ""},
        {"a plain outer block is no cover even when it is the previous block",
         {Block("/a.c", 1, 0, {}, 0, 9), Block("/a.c", 2, 1, {}, 0, 3), Block("/a.c", 4, 2, {}, 0, 5)},
         "/a.c:2,/a.c:4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Shape(c.blocks), c.shape) << c.what;
    }
}

// The record holds archType as a bit set, the JSON as a list of single bits, lowest first: 5
// becomes [1, 4].
TEST(JsonResultLayout, UsedMacroList)
{
    struct Case {
        Divuvazov::MacroInfo info;
        const char* text;  // the object as written one level down
    };
    const std::vector<Case> cases = {
        {{"__x86_64__", 3, "/s/a.c", 1}, "{\"archType\":[1],\"fileName\":\"/s/a.c\",\"macroLine\":3,\"macroName\":\"__x86_64__\"}"},
        {{"__aarch64__", 10, "/s/b.h", 2}, "{\"archType\":[2],\"fileName\":\"/s/b.h\",\"macroLine\":10,\"macroName\":\"__aarch64__\"}"},
        {{"MIPS", 1, "/s/a.c", 4}, "{\"archType\":[4],\"fileName\":\"/s/a.c\",\"macroLine\":1,\"macroName\":\"MIPS\"}"},
        {{"BOTH", 7, "/s/a.c", 3}, "{\"archType\":[1,2],\"fileName\":\"/s/a.c\",\"macroLine\":7,\"macroName\":\"BOTH\"}"},
        {{"ALL", 8, "/s/a.c", 7}, "{\"archType\":[1,2,4],\"fileName\":\"/s/a.c\",\"macroLine\":8,\"macroName\":\"ALL\"}"},
        {{"ODD", 9, "/s/a.c", 5}, "{\"archType\":[1,4],\"fileName\":\"/s/a.c\",\"macroLine\":9,\"macroName\":\"ODD\"}"},
        // A repeated use is listed again, in recording order.
        {{"__x86_64__", 3, "/s/a.c", 1}, "{\"archType\":[1],\"fileName\":\"/s/a.c\",\"macroLine\":3,\"macroName\":\"__x86_64__\"}"},
    };
    MacroPos uses("");
    for (const Case& c : cases) {
        // The platform type is passed separately and again inside the record; the separate
        // argument decides whether the use is kept.
        uses.AddCondMacroInfo(c.info.archType, false, c.info);
    }
    // Uses in system headers and uses without bits are not recorded.
    uses.AddCondMacroInfo(1, true, {"SYS", 1, "/usr/include/x.h", 1});
    uses.AddCondMacroInfo(0, false, {"PLAIN", 1, "/s/a.c", 0});

    JsonFileBuffer json;
    json.GetUsedMacros(&uses);
    const auto& list = json.GetDocument()["usedMacroList"];
    // Equal sizes show that the two uses above were dropped, and keep the index below within the
    // list.
    ASSERT_EQ(list.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(list[i].dump(), cases[i].text) << i;
    }
}

// A name is listed when its status is FILE_READ or FILE_READ_ONCE, its path is absolute and its
// extension is not one of the source ones used here (.c, .cpp, .cc). The list is sorted by name:
// read.h is recorded first but comes out last.
TEST(JsonResultLayout, IncludeFileSelection)
{
    FileInputBufferLogger files;
    const std::vector<std::pair<std::string, std::uint32_t>> records = {
        {"/inc/read.h", Divuvazov::FILE_READ},
        {"/inc/once.h", Divuvazov::FILE_READ_ONCE},
        {"/inc/missing.h", Divuvazov::FILE_OPEN_FAILED},
        {"/inc/broken.h", Divuvazov::FILE_READ_FAILED},
        {"/inc/never.h", Divuvazov::FILE_NOT_READ},
        {"/src/main.c", Divuvazov::FILE_READ},
        {"/src/other.cpp", Divuvazov::FILE_READ},
        {"/src/unit.cc", Divuvazov::FILE_READ},
        {"relative.h", Divuvazov::FILE_READ},
        {"/inc/a.hpp", Divuvazov::FILE_READ},
        {"/inc/noext", Divuvazov::FILE_READ},
    };
    for (const auto& [name, status] : records) {
        files.CreateFileInputBuffer(name)->SetFileInputBufferStatus(status);
    }
    JsonFileBuffer json;
    json.GetIncludeFiles(&files);
    EXPECT_EQ(json.GetDocument()["includeFileList"].dump(),
              R"(["/inc/a.hpp","/inc/noext","/inc/once.h","/inc/read.h"])");
}

// With its default error handler nlohmann::json throws when it dumps invalid UTF-8, so one odd
// path would cost the whole result. Instead each bad sequence must become U+FFFD, the bytes EF BF
// BD, with the text around it unchanged.
TEST(JsonResultLayout, InvalidUtf8IsReplacedNotFatal)
{
    const std::string badFile = std::string("/s/\xff\xfe") + "x.c";
    // 0xC3 opens a two-byte sequence that the end of the string cuts off, unlike 0xFF and 0xFE
    // above, which can occur nowhere in UTF-8.
    const std::string badName = std::string("M\xc3");
    std::vector<CondMacroBlock> blocks = {Block(badFile, 1, 1, {}, 0, 2)};
    MacroPos uses("");
    uses.AddCondMacroInfo(2, false, {badName, 4, badFile, 2});
    FileInputBufferLogger files;
    files.CreateFileInputBuffer("/inc/\x80.h")->SetFileInputBufferStatus(Divuvazov::FILE_READ);

    TempTree tree;
    const std::string path = tree.Path("bad.json");
    JsonFileBuffer json;
    ASSERT_TRUE(json.Init(path));
    json.GetCondMacroBlocks(&blocks);
    json.GetIncludeFiles(&files);
    json.GetUsedMacros(&uses);
    ASSERT_TRUE(json.OutputJsonFile());
    const std::string text = ReadWholeFile(path);
    EXPECT_NE(text.find("\"/s/\xEF\xBF\xBD\xEF\xBF\xBDx.c\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"M\xEF\xBF\xBD\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"/inc/\xEF\xBF\xBD.h\""), std::string::npos) << text;
    // What is written parses back.
    EXPECT_NO_THROW((void)nlohmann::json::parse(text));
}

TEST(JsonResultWriting, ResultAppearsOnlyWhenWhole)
{
    TempTree tree;
    const std::string path = tree.Path("r.json");
    {
        // The inner scope destroys the object before OutputJsonFile was called, so the cleanup is
        // left to its destructor.
        JsonFileBuffer json;
        ASSERT_TRUE(json.Init(path));
        // Until it is written, nothing lies under the result's name.
        EXPECT_EQ(ReadWholeFile(path), "<missing>");
        // The one entry is the temporary file, which Init has already created beside the result.
        // The shared folder matters because rename does not work across file systems.
        EXPECT_EQ(ListFolder(tree.Root()).size(), 1U);
    }
    // Abandoned: the temporary file is gone too.
    EXPECT_TRUE(ListFolder(tree.Root()).empty());

    JsonFileBuffer json;
    ASSERT_TRUE(json.Init(path));
    json.GetIncludeFiles(nullptr);
    ASSERT_TRUE(json.OutputJsonFile());
    EXPECT_EQ(ListFolder(tree.Root()), std::vector<std::string>{"r.json"});
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The umask can be read only by setting it, so it is set to 0 and put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    // The result has the permissions of a normally created file, not the owner-only ones that
    // mkstemp gives: with a umask of 022 it is 0644.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST(JsonResultWriting, FailuresLeaveNoResult)
{
    TempTree tree;
    // A folder that does not exist.
    JsonFileBuffer missing;
    // Init itself reports the missing folder. OutputJsonFile may still be called afterwards and
    // fails as well.
    EXPECT_FALSE(missing.Init(tree.Path("none/r.json")));
    EXPECT_FALSE(missing.OutputJsonFile());

    // The rename fails: a folder stands under the result's name. The earlier
    // content stays, the temporary file is removed.
    tree.MakeDir("taken.json");
    JsonFileBuffer blocked;
    // Init succeeds because the temporary file has a name of its own; the clash shows only at the
    // rename.
    ASSERT_TRUE(blocked.Init(tree.Path("taken.json")));
    EXPECT_FALSE(blocked.OutputJsonFile());
    EXPECT_EQ(ListFolder(tree.Root()), std::vector<std::string>{"taken.json"});
}

// The limit applies to a whole process, so it is set in a forked child. The parent judges by the
// exit code and by what is left in the folder.
TEST(JsonResultWriting, ShortWriteIsAFailure)
{
    // A file-size limit makes the write stop part way, as a full disk would.
    TempTree tree;
    const std::string path = tree.Path("big.json");
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // Crossing the limit raises SIGXFSZ, which ends the process by default. When it is
        // ignored, the write fails with EFBIG and the error reaches JsonFileBuffer.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        // The 50 names below take 740 characters even without quotes and indentation, so the
        // result cannot fit into 64 bytes.
        limit.rlim_cur = 64;
        limit.rlim_max = RLIM_INFINITY;
        setrlimit(RLIMIT_FSIZE, &limit);
        FileInputBufferLogger files;
        for (int i = 0; i < 50; ++i) {
            files.CreateFileInputBuffer("/inc/header" + std::to_string(i) + ".h")
                ->SetFileInputBufferStatus(Divuvazov::FILE_READ);
        }
        JsonFileBuffer json;
        // Holds the success of Init at first. It ends up true only if Init worked and
        // OutputJsonFile then returned false, so a failed Init gives exit code 1 and cannot pass
        // for the expected write failure.
        bool failed = json.Init(path);
        json.GetIncludeFiles(&files);
        failed = failed && !json.OutputJsonFile();
        // _exit skips exit handlers, local destructors and the remaining tests, so the folder is
        // left as it is for the parent to examine.
        _exit(failed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code, so this must hold before WEXITSTATUS is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a cut result was reported as written";
    // No destructor ran in the child, so an empty folder means that OutputJsonFile removed the
    // temporary file itself.
    EXPECT_TRUE(ListFolder(tree.Root()).empty());
}
