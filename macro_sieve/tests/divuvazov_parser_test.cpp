// The result reader's own logic: which blocks are reminded and where a
// suggestion goes, the code segments found through the ".i" line markers,
// the launcher's arguments, and the output folders of sources that differ
// only in their extension or whose path climbs with "..".
#include "tessel/DivuvazovParser.h"
#include "tessel/KitConfig.h"
#include "workbaycommon/PathUtil.h"

#include <gtest/gtest.h>

using tessel::CodeSegment;
using tessel::DivuvazovParser;
using tessel::MacroBlock;

TEST(DivuvazovParser, RemindsBlocksThatLackAnArmBranch)
{
    struct Case {
        std::vector<int> codes;
        bool reminded;
    } cases[] = {{{1}, true}, {{2}, false}, {{4}, false}, {{1, 4}, true}, {{1, 2}, false}, {{}, true}};
    // A 2 among the codes rules the reminder out, even beside a 1. A 4 does so when it stands
    // alone, but not together with a 1. An empty list is reminded.
    for (const Case& c : cases) {
        EXPECT_EQ(DivuvazovParser::_is_reminded(c.codes), c.reminded) << ::testing::PrintToString(c.codes);
    }

    const nlohmann::json groups = nlohmann::json::parse(R"([
      {"fileName": "/p/a.c", "blockList": [
        {"archType": [1], "blockType": 0, "elifLine": null, "elseLine": null, "endLine": 9, "fileName": "/p/a.c", "startLine": 3},
        {"archType": [2], "blockType": 1, "elifLine": null, "elseLine": 14, "elseType": [], "endLine": 16, "fileName": "/p/a.c", "startLine": 12},
        {"archType": [1], "blockType": 1, "elifLine": null, "elseLine": 22, "elseType": [2], "endLine": 24, "fileName": "/p/a.c", "startLine": 20},
        {"archType": [], "blockType": 0, "elifLine": null, "elseLine": null, "endLine": 31, "fileName": "/p/a.c", "startLine": 30},
        {"archType": [1, 4], "blockType": 1, "elifLine": null, "elseLine": 0, "endLine": 44, "fileName": "/p/a.c", "startLine": 40}]},
      {"fileName": "/p/skip.h", "blockList": [
        {"archType": [1], "blockType": 0, "elifLine": null, "elseLine": null, "endLine": 5, "fileName": "/p/skip.h", "startLine": 1}]}
    ])");
    DivuvazovParser parser("u", "/tmp/none");
    auto blocks = parser.preprocess_for_macro(groups, {"/p/a.c"});
    // The blocks of "/p/skip.h" are left out because that file is not in the list of files of
    // interest.
    ASSERT_EQ(blocks.size(), 1u);
    // Each entry holds start, end, reminder and suggestion line. The suggestion goes one line
    // before the else, so 22 gives 21, or before the end if there is no else, so 9 gives 8. An
    // else line of 0 counts as none: 44 gives 43. The block at 30 has no architecture codes and is
    // missing here, although _is_reminded alone would answer true for an empty list.
    EXPECT_EQ(blocks["/p/a.c"], (std::vector<MacroBlock>{
                                    {3, 9, true, 8}, {12, 16, false, 13}, {20, 24, true, 21}, {40, 44, true, 43}}));
    using Range = std::vector<std::pair<long long, long long>>;
    // Filled by preprocess_for_macro, so it is read after that call. Unlike the block list, it
    // also holds the block from 30 to 31.
    EXPECT_EQ(parser.get_filter_range().at("/p/a.c"), (Range{{3, 9}, {12, 16}, {20, 24}, {30, 31}, {40, 44}}));
    EXPECT_EQ(parser.get_filter_range().count("/p/skip.h"), 0u);
}

TEST(DivuvazovParser, CodeSegmentsFollowTheLineMarkersOfFilesOfInterest)
{
    const std::string text = "# 1 /p/a.c 1\n"
                             "# 1 /p/a.c\n"
                             "int a;\n"
                             "# 1 /usr/include/x.h 1 3\n"
                             "typedef int x;\n"
                             "# 3 /p/a.c 2\n"
                             "__m128 b;\n"
                             "# 4 /p/a.c\n"
                             "__m128 c;\n"
                             "# 20 /p/a.c\n"
                             "int z;\n";
    DivuvazovParser parser("u", "/tmp/none");
    // The parentheses in the pattern decide what block_match holds: the captured digits "128", not
    // the whole "__m128".
    std::vector<CodeSegment> segments = parser.get_code_segment(text, "__m(\\d+)", std::regex::ECMAScript, {"/p/a.c"});
    // Stops here on a wrong count, as the checks below index the segments directly.
    ASSERT_EQ(segments.size(), 3u);
    EXPECT_EQ(segments[0].start_line, -1);
    EXPECT_EQ(segments[0].contents, "\nint a;") << "the source's lines up to the header's marker stay";
    EXPECT_EQ(segments[1].filepath, "/p/a.c");
    EXPECT_EQ(segments[1].start_line, 1) << "the header's lines are dropped";
    EXPECT_EQ(segments[1].contents, "\n__m128 b;\n__m128 c;") << "a marker without a gap continues the segment";
    EXPECT_EQ(segments[1].block_match, (std::vector<std::vector<std::string>>{{"128"}, {"128"}}));
    EXPECT_EQ(segments[2].start_line, 18);
    EXPECT_EQ(segments[2].contents, "\nint z;");
    EXPECT_TRUE(segments[2].block_match.empty());
}

TEST(DivuvazovParser, OutputFoldersKeepTheExtensionAndResultFilesDropIt)
{
    DivuvazovParser parser("u", "/out");
    const std::string space = "/W/workspace/u/tessel";
    // The scan folder's prefix is removed and the rest is placed under the output root. The
    // extension stays in the folder name, since a.c and a.cpp both give a.json and would otherwise
    // write to one file.
    EXPECT_EQ(parser.output_folder(space, "scan", space + "/scan/x/a.c"), "/out/x/a.c");
    EXPECT_EQ(parser.output_folder(space, "scan", space + "/scan/x/a.cpp"), "/out/x/a.cpp");
    // A source outside the scan folder keeps its full path below the root.
    EXPECT_EQ(parser.output_folder(space, "scan", "/elsewhere/b.c"), "/out/elsewhere/b.c");
    // "/scanner" merely begins like "/scan"; the prefix is compared by whole components, so
    // nothing is removed.
    EXPECT_EQ(parser.output_folder(space, "scan", space + "/scanner/c.c"), "/out" + space + "/scanner/c.c");
    EXPECT_EQ(DivuvazovParser::get_i_file("/out/x/a.c", "/s/x/a.c"), "/out/x/a.c/a.i");
    EXPECT_EQ(DivuvazovParser::get_json_file("/out/x/a.cpp", "/s/x/a.cpp"), "/out/x/a.cpp/a.json");
    // Just the last extension is replaced, so "lib.tar.gz" becomes "lib.tar.i".
    EXPECT_EQ(DivuvazovParser::get_i_file("/o", "/s/lib.tar.gz"), "/o/lib.tar.i");
}

// Dots are resolved before the scan prefix is compared. In the first row four ".." leave scan,
// tessel, u and workspace, so "/W/etc/cron.d/a.c" remains. An absolute path cannot climb above
// "/", while a relative one that climbs above its start has no folder and raises; "x/../a.c" never
// does and stays valid. A trailing slash or a "." as root adds nothing to the result.
TEST(DivuvazovParser, OutputFoldersStayUnderTheOutputRoot)
{
    const std::string space = "/W/workspace/u/tessel";
    struct Case {
        const char* root;
        std::string source;
        const char* folder;  // empty: the source has no folder under the root
    } cases[] = {
        {"/out", space + "/scan/../../../../etc/cron.d/a.c", "/out/W/etc/cron.d/a.c"},
        {"/out", space + "/scan/x/../../scan/y/./a.c", "/out/y/a.c"},
        {"/out", space + "/scan/../scan2/a.c", "/out/W/workspace/u/tessel/scan2/a.c"},
        {"/out", "/../../etc/a.c", "/out/etc/a.c"},
        {"/out/", "x//a.c", "/out/x/a.c"},
        {"/out", "../../etc/cron.d/a.c", ""},
        {"/out", "x/../../a.c", ""},
        {"out", "../a.c", ""},
        {"out", "x/../a.c", "out/a.c"},
        {".", "../a.c", ""},
        {".", "x/a.c", "x/a.c"},
    };
    for (const Case& c : cases) {
        // The output root is a constructor argument, so each row needs its own parser.
        DivuvazovParser parser("u", c.root);
        if (*c.folder == '\0') {
            EXPECT_THROW(parser.output_folder(space, "scan", c.source), std::runtime_error) << c.source;
        } else {
            EXPECT_EQ(parser.output_folder(space, "scan", c.source), c.folder) << c.source;
        }
    }
    EXPECT_EQ(DivuvazovParser::get_divuvazov_return_code("", "a.c"), -1) << "no folder, no results";
}

TEST(DivuvazovParser, LauncherArgumentsAreOneTextPerOption)
{
    workbaycommon::PathUtil::set_root_dir_path("/opt/Workbay/");
    // Root folder and launcher path are static, so both are emptied again at the end of the test.
    tessel::KitConfig::CHANGE_USER_BIN = "/opt/Workbay/tools/seatswap";
    DivuvazovParser parser("alice", "/out");
    const std::string space = "/opt/Workbay/workspace/alice/tessel";
    // The launcher comes first, and each option shares one text with its value, as in "-t
    // divuvazov"; splitting them would change the number of arguments. The -s value lists two
    // folders joined by a comma, and the -k path lies beside the divuvazov folder, not inside it.
    EXPECT_EQ(parser.get_divuvazov_parameters("worker", space + "/tools/scan/divuvazov", "scan"),
              (std::vector<std::string>{"/opt/Workbay/tools/seatswap", "-t divuvazov",
                                        "-b " + space + "/tools/scan/divuvazov/macro_sieve", "-w worker",
                                        "-s " + space + "/scan," + space + "/tools",
                                        "-k " + space + "/tools/scan/abort_task", "-m " + space}));
    workbaycommon::PathUtil::set_root_dir_path("");
    tessel::KitConfig::CHANGE_USER_BIN.clear();
}
