/*
 * Include directives: the search order and the system-header flags compared
 * with gcc -E on the same folders (-I for project folders, -isystem for
 * system folders), the include chain of a missing header, include-once and
 * guard skipping, and the failures of an include line.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "base/Divuvazov.h"
#include "base/PathLookupCache.h"
#include "HostCommand.h"
#include "SchedHarness.h"

namespace {

// A result reduced to what can be compared between two preprocessors. The text also loses its line
// feeds, so a different line layout or blank count makes no difference, while different content or
// a different include order does.
struct Preprocessed {
    std::string text;                    // lines that are not markers, blanks removed
    std::map<std::string, bool> system;  // file of a marker -> flag 3 shown
};

// Splits preprocessor output into its marker lines and the rest. The marker # 1 "/T/s1/a.h" 1 3
// becomes five words, of which words[2] is the quoted file and words[3] onward are the flags; here
// the flag 3 is present, so /T/s1/a.h maps to true.
Preprocessed Parse(const std::string& output)
{
    Preprocessed p;
    std::size_t pos = 0;
    while (pos < output.size()) {
        // A last line without a line feed still counts: end becomes the size, and pos = end + 1
        // then ends the loop.
        std::size_t end = output.find('\n', pos);
        if (end == std::string::npos) {
            end = output.size();
        }
        std::string line = output.substr(pos, end - pos);
        pos = end + 1;
        if (line.size() > 2 && line[0] == '#' && line[1] == ' ' && isdigit(static_cast<unsigned char>(line[2]))) {
            std::vector<std::string> words;
            std::size_t w = 0;
            // Cuts at every blank, also inside quotes, so the paths compared must be free of
            // blanks. Runs of blanks give no empty words, because of the e > w test.
            while (w < line.size()) {
                std::size_t e = line.find(' ', w);
                if (e == std::string::npos) {
                    e = line.size();
                }
                if (e > w) {
                    words.push_back(line.substr(w, e - w));
                }
                w = e + 1;
            }
            std::string file = words.size() > 2 ? words[2] : "";
            if (file.size() >= 2 && file.front() == '"') {
                file = file.substr(1, file.size() - 2);
            }
            if (file.empty() || file[0] != '/') {
                continue;  // <built-in>, <command-line>
            }
            // The two outputs may spell one file differently, as p2/d/../hm2.h and p2/hm2.h. Both
            // need the same key, or the maps would differ although the flags agree.
            std::string canonical;
            Divuvazov::BuildAbsolutePath(canonical, file);
            file = canonical;
            bool sys = false;
            for (std::size_t i = 3; i < words.size(); ++i) {
                sys = sys || words[i] == "3";
            }
            // A file has a marker at each entry and each return to it; the last marker decides the
            // flag kept here.
            p.system[file] = sys;
            continue;
        }
        for (char c : line) {
            if (c != ' ' && c != '\t') {
                p.text += c;
            }
        }
    }
    return p;
}

}  // namespace

TEST(IncludeSearch, OrderAndSystemFlagsMatchGcc)
{
    // The expected result comes from a real gcc, so a host without one skips the test instead of
    // failing it.
    if (std::system(SchedHarness::WithRealPath("gcc --version >/dev/null 2>&1").c_str()) != 0) {
        GTEST_SKIP() << "no gcc on this host";
    }
    TempTree tree;
    SchedHarness::InstallFakeGcc(tree, {});
    // Present in a project and a system folder: <a.h> must take the one in p1, since project
    // folders are searched first.
    tree.Write("p1/a.h", "in_p1_a;\n");
    tree.Write("s1/a.h", "in_s1_a;\n");
    // The quoted include must find this file beside the source, while <local.h> leaves out the
    // source's folder and takes the one in p1.
    tree.Write("src/local.h", "in_src_local;\n");
    tree.Write("p1/local.h", "in_p1_local;\n");
    // The nested quoted include is found beside b.h itself, in a system folder, so b2.h must be
    // flagged as system too.
    tree.Write("s1/b.h", "in_s1_b;\n#include \"b2.h\"\n");
    tree.Write("s1/b2.h", "in_s1_b2;\n");
    // After s1/n.h the search goes on behind s1 and stops at s2/n.h. That header has no
    // #include_next, so in_s3_n must not appear.
    tree.Write("s1/n.h", "in_s1_n;\n#include_next <n.h>\n");
    tree.Write("s2/n.h", "in_s2_n;\n");
    tree.Write("s3/n.h", "in_s3_n;\n");
    // Included in quotes but absent from src, so it comes from the folder list and is a system
    // header. Its folder name begins with "src", which a plain prefix comparison with the source's
    // folder would mistake for a match.
    tree.Write("srcsys/q.h", "in_srcsys_q;\n");
    // The folder pboth is given both as -I and as -isystem. For such a folder gcc ignores the -I,
    // so both.h counts as a system header.
    tree.Write("pboth/both.h", "in_pboth_both;\n");
    tree.Write("p2/hm.h", "in_p2_hm;\n");
    tree.Write("s2/ha.h", "in_s2_ha;\n");
    // The path "../hm2.h" is resolved from p2/d, the folder of the including header, and not from
    // the source's folder or from p2.
    tree.Write("p2/d/deep.h", "in_p2_deep;\n#include \"../hm2.h\"\n");
    tree.Write("p2/hm2.h", "in_p2_hm2;\n");
    // Besides the search cases, the source takes header names from macros in both the quoted and
    // the angle form, and ends with an absolute path that has blanks and a tab around it.
    std::string source = tree.Write("src/main.c",
                                    "#include <a.h>\n"
                                    "#include \"local.h\"\n"
                                    "#include <local.h>\n"
                                    "#include <b.h>\n"
                                    "#include <n.h>\n"
                                    "#include \"q.h\"\n"
                                    "#include <both.h>\n"
                                    "#define HN \"hm.h\"\n"
                                    "#include HN\n"
                                    "#define HA <ha.h>\n"
                                    "#include HA\n"
                                    "#include <d/deep.h>\n"
                                    "#include  \t \"" + tree.Path("p1/a.h") + "\"   \n"
                                    "end_of_main;\n");
    std::vector<std::string> proj = {tree.Path("p1"), tree.Path("p2"), tree.Path("pboth")};
    std::vector<std::string> sys = {tree.Path("s1"), tree.Path("s2"), tree.Path("s3"), tree.Path("srcsys"),
                                    tree.Path("pboth")};
    SchedHarness::Run run = SchedHarness::RunSource(source, proj, sys);
    ASSERT_TRUE(run.Ok()) << run.output;

    // With -nostdinc gcc searches just the folders listed here, as the run above does, so headers
    // of the host cannot enter the comparison.
    std::string command = "gcc -E -nostdinc";
    for (const std::string& f : proj) {
        command += " -I '" + f + "'";
    }
    for (const std::string& f : sys) {
        command += " -isystem '" + f + "'";
    }
    command += " '" + source + "' 2>/dev/null";
    Preprocessed ours = Parse(run.output);
    Preprocessed theirs = Parse(RunCommand(SchedHarness::WithRealPath(command)));
    // The error output of gcc is thrown away, so a failed command shows up as empty text. Stopping
    // here tells that apart from a true difference.
    ASSERT_FALSE(theirs.text.empty());
    EXPECT_EQ(ours.text, theirs.text);
    EXPECT_EQ(ours.system, theirs.system);
    // The case the folder-name test decides: /T/srcsys/q.h is no file of /T/src.
    EXPECT_TRUE(ours.system[tree.Path("srcsys/q.h")]);
    // The subscript yields false for a file without a marker as well; it is the comparison of the
    // two maps that shows local.h was marked as gcc marks it.
    EXPECT_FALSE(ours.system[tree.Path("src/local.h")]);
}

// Unlike gcc, a system header's own includes are searched among the system
// folders only: a header of the project never stands in for a system one.
TEST(IncludeSearch, SystemHeadersSearchSystemFoldersOnly)
{
    TempTree tree;
    SchedHarness::InstallFakeGcc(tree, {});
    tree.Write("s1/sys.h", "#include <x.h>\n");
    tree.Write("p1/x.h", "in_p1_x;\n");
    tree.Write("s2/x.h", "in_s2_x;\n");
    // The same <x.h> is asked for twice: first from inside s1/sys.h, where p1 is passed over and
    // s2/x.h is taken, then from the source, where p1 comes first. Hence the expected order
    // in_s2_x, in_p1_x.
    std::string source = tree.Write("src/main.c", "#include <sys.h>\n#include <x.h>\n");
    SchedHarness::Run run = SchedHarness::RunSource(source, {tree.Path("p1")}, {tree.Path("s1"), tree.Path("s2")});
    ASSERT_TRUE(run.Ok());
    std::string text = SchedHarness::TextLines(run.output);
    EXPECT_EQ(text, "in_s2_x;\nin_p1_x;\n");
}

TEST(IncludeSearch, MissingHeaderReportsTheIncludeChain)
{
    TempTree tree;
    SchedHarness::InstallFakeGcc(tree, {});
    std::string inner = tree.Write("src/inner.h", "int x;\n\n#include \"missing.h\"\n");
    std::string outer = tree.Write("src/outer.h", "#include \"inner.h\"\n");
    std::string source = tree.Write("src/main.c", "int a;\n#include \"outer.h\"\n");
    SchedHarness::Run run = SchedHarness::RunSource(source);
    EXPECT_EQ(run.processResult, -1);
    // The chain runs from the innermost file outward to the source, and just its first entry has
    // the words "In file included from".
    std::vector<std::string> expected = {"In file included from " + inner + ":3", outer + ":1", source + ":2"};
    // Whole lists are compared, so an additional INFO message, or the same ones in another order,
    // fails the test.
    EXPECT_EQ(LogCapture::Texts("INFO"),
              (std::vector<std::string>{"Preprocess file: " + source + ".", expected[0], expected[1], expected[2]}));
    // The run names where it stopped: the include line of the header.
    EXPECT_EQ(LogCapture::Texts("ERROR"),
              (std::vector<std::string>{"Not found a #include file: missing.h",
                                        "The run stops at " + inner + ":3: Not found a #include file: missing.h"}));
}

// The shortest chain: the source itself holds the failing line, so the chain is that one entry.
// With no folders passed in, the angle form has nowhere to find the header.
TEST(IncludeSearch, MissingHeaderOfTheSource)
{
    TempTree tree;
    SchedHarness::InstallFakeGcc(tree, {});
    std::string source = tree.Write("src/main.c", "#include <nothere.h>\n");
    SchedHarness::Run run = SchedHarness::RunSource(source);
    EXPECT_EQ(run.processResult, -1);
    EXPECT_TRUE(LogCapture::Has("INFO", "In file included from " + source + ":1"));
    EXPECT_TRUE(LogCapture::Has("ERROR", "Not found a #include file: nothere.h"));
}

namespace {
// One line, with its line feed, and the error text that the run must log for it.
struct IncludeLineCase {
    const char* line;
    const char* error;
};
// The cases cover a missing name, a token that is no name, a name that is empty or just blanks,
// and text after the name. The #import and #include_next rows show that these directives report
// the same errors as #include.
const IncludeLineCase BAD_LINES[] = {
    {"#include\n", "Can not get a #include file name string!"},
    {"#include 12\n", "Can not get a #include file name string!"},
    {"#include \"  \"\n", "#include filename should not be empty!"},
    {"#include <>\n", "#include filename should not be empty!"},
    {"#include \"a.h\" extra\n", "end of #include macro line should be EOL!"},
    {"#import <a.h> ;\n", "end of #include macro line should be EOL!"},
    {"#include_next\n", "Can not get a #include file name string!"},
};
}  // namespace

TEST(IncludeSearch, BadIncludeLinesFailTheRun)
{
    for (const IncludeLineCase& c : BAD_LINES) {
        TempTree tree;
        SchedHarness::InstallFakeGcc(tree, {});
        // The header exists beside the source, so the quoted case with extra text cannot fail for
        // a missing file instead of for that text.
        tree.Write("src/a.h", "int a;\n");
        // The bad line stands between two valid ones, so the failure comes neither from the start
        // nor from the end of the file.
        std::string source = tree.Write("src/main.c", std::string("int x;\n") + c.line + "int y;\n");
        SchedHarness::Run run = SchedHarness::RunSource(source);
        EXPECT_EQ(run.processResult, -1) << c.line;
        EXPECT_TRUE(LogCapture::Has("ERROR", c.error)) << c.line;
    }
}

namespace {
// The search resumes one character after each hit, so overlapping hits count: "aa" occurs twice in
// "aaa". The word must not be empty, as an empty one is found at every position.
int Count(const std::string& text, const std::string& word)
{
    int n = 0;
    for (std::size_t pos = text.find(word); pos != std::string::npos; pos = text.find(word, pos + 1)) {
        ++n;
    }
    return n;
}
}  // namespace

TEST(IncludeOnce, GuardsPragmaOnceAndImport)
{
    TempTree tree;
    SchedHarness::InstallFakeGcc(tree, {});
    // The comment before #ifndef and the empty line after #endif must not keep the guard from
    // being recognised as enclosing the whole file.
    tree.Write("src/guard.h", "// comment before the guard\n#ifndef GUARD_H\n#define GUARD_H\nin_guard;\n#endif\n\n");
    tree.Write("src/once.h", "#pragma once\nin_once;\n");
    tree.Write("src/imp.h", "in_imp;\n");
    tree.Write("src/plain.h", "in_plain;\n");
    // Twelve lines: guard.h on 1, 2 and 11, once.h on 3 and 4, imp.h on 5 to 7, plain.h on 8 and
    // 9, #undef on 10, and __LINE__ on 12. An include that is skipped must still count as a line,
    // or the last check would see a smaller number.
    std::string source = tree.Write("src/main.c",
                                    "#include \"guard.h\"\n#include \"guard.h\"\n"
                                    "#include \"once.h\"\n#include \"once.h\"\n"
                                    "#import \"imp.h\"\n#include \"imp.h\"\n#import \"imp.h\"\n"
                                    "#include \"plain.h\"\n#include \"plain.h\"\n"
                                    "#undef GUARD_H\n#include \"guard.h\"\n"
                                    "int after = __LINE__;\n");
    SchedHarness::Run run = SchedHarness::RunSource(source, {}, {}, true);
    ASSERT_TRUE(run.Ok());
    // The file table belongs to the scheduler, so it is asked before Close; the output is examined
    // after Close.
    FileInputBuffer* guard = run.scheduler->GetFileTable().FindFileInputBuffer(tree.Path("src/guard.h"));
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->GetIncludeSentry(), "GUARD_H");
    run.Close();
    // The second include is skipped, but the one after #undef GUARD_H is not. A known guard name
    // alone must not skip a header: its macro has to be defined at that moment.
    EXPECT_EQ(Count(run.output, "in_guard;"), 2) << run.output;
    EXPECT_EQ(Count(run.output, "in_once;"), 1);
    // Once #import has read the file, a later plain #include of it brings nothing either.
    EXPECT_EQ(Count(run.output, "in_imp;"), 1);
    EXPECT_EQ(Count(run.output, "in_plain;"), 2);
    EXPECT_NE(run.output.find("int after = 12;"), std::string::npos);
}

// __has_include and __has_include_next answer as an include line of the
// same file would search, without reading the header found.
TEST(HasInclude, AnswersAsTheIncludeSearch)
{
    TempTree tree;
    SchedHarness::InstallFakeGcc(tree, {});
    // Being found in first, this header makes __has_include_next start at second. There x.h
    // exists, which gives next_found, and only_first.h does not, so wrong_next must stay out.
    tree.Write("first/x.h",
               "#if __has_include_next(<x.h>)\nnext_found;\n#endif\n"
               "#if __has_include_next(<only_first.h>)\nwrong_next;\n#endif\n");
    tree.Write("first/only_first.h", "not_read;\n");
    tree.Write("second/x.h", "");
    tree.Write("src/near.h", "");
    // The header near.h lies beside the source and in no listed folder, so the quoted form finds
    // it and the angle form does not. ONLY shows that the operand is macro-expanded before the
    // search.
    std::string source = tree.Write("src/main.c",
                                    "#if __has_include(\"near.h\") && !__has_include(<near.h>)\nquoted_near;\n#endif\n"
                                    "#define ONLY <only_first.h>\n"
                                    "#if __has_include(ONLY) && !__has_include(<no/such.h>)\nin_list;\n#endif\n"
                                    "#include <x.h>\n");
    SchedHarness::Run run = SchedHarness::RunSource(source, {tree.Path("first"), tree.Path("second")}, {}, true);
    ASSERT_TRUE(run.Ok()) << ::testing::PrintToString(LogCapture::Texts("ERROR"));
    const FileInputBuffer* probed = run.scheduler->GetFileTable().FindFileInputBuffer(tree.Path("first/only_first.h"));
    // A probe may enter the header in the file table or leave it out, but must not load its
    // contents.
    EXPECT_TRUE(probed == nullptr || !probed->IsRead());
    run.Close();
    EXPECT_EQ(SchedHarness::TextLines(run.output), "quoted_near;\nin_list;\nnext_found;\n");
}

// A guarded header that its sub-headers include again after its guard's
// #endif (boost/predef/os/bsd.h) comes back into its own chain of includes,
// 26 levels deep here: no cyclic inclusion below gcc's depth limit.
TEST(IncludeOnce, HeaderReenteringItsChainIsNoCyclicInclusion)
{
    TempTree tree;
    SchedHarness::InstallFakeGcc(tree, {});
    std::string subs;
    for (int i = 0; i < 12; ++i) {
        const std::string guard = "SUB" + std::to_string(i);
        tree.Write("src/sub" + std::to_string(i) + ".h",
                   "#ifndef " + guard + "\n#define " + guard + "\n#include \"top.h\"\n#endif\n");
        subs += "#include \"sub" + std::to_string(i) + ".h\"\n";
    }
    // The includes stand after the #endif, so the guard does not enclose the whole file and a
    // re-entered top.h still reaches them. Each re-entry skips the subs already guarded and opens
    // the next: main, top, then twelve pairs of sub and top make 26 levels.
    tree.Write("src/top.h", "#ifndef TOP\n#define TOP\nin_top;\n#endif\n" + subs);
    SchedHarness::Run run = SchedHarness::RunSource(tree.Write("src/main.c", "#include \"top.h\"\nin_main;\n"));
    ASSERT_TRUE(run.Ok()) << ::testing::PrintToString(LogCapture::Texts("ERROR"));
    EXPECT_EQ(Count(run.output, "in_top;"), 1);
    EXPECT_EQ(Count(run.output, "in_main;"), 1);
}

TEST(IncludeOnce, CyclicInclusionFails)
{
    TempTree tree;
    SchedHarness::InstallFakeGcc(tree, {});
    // There is no guard, so the header would include itself without end. The run has to stop with
    // an error, whose wording is left open here.
    tree.Write("src/self.h", "in_self;\n#include \"self.h\"\n");
    std::string source = tree.Write("src/main.c", "#include \"self.h\"\n");
    SchedHarness::Run run = SchedHarness::RunSource(source);
    EXPECT_EQ(run.processResult, -1);
    EXPECT_FALSE(LogCapture::Texts("ERROR").empty());
}

// A system header may redefine a macro, also on its last line; in a user
// header the new definition holds too, with a warning.
TEST(IncludeOnce, RedefinitionInSystemAndUserHeaders)
{
    TempTree tree;
    SchedHarness::InstallFakeGcc(tree, {});
    // The file ends without a line feed, so the second definition is closed by the end of the file
    // and must still take effect: X is 2 in the source.
    tree.Write("sys/s.h", "#define X 1\n#define X 2");
    std::string user = tree.Write("src/u.h", "#define Y 1\nint y;\n#define Y 2");
    std::string ok = tree.Write("src/ok.c", "#include <s.h>\nint x = X;\n");
    SchedHarness::Run run = SchedHarness::RunSource(ok, {}, {tree.Path("sys")});
    ASSERT_TRUE(run.Ok());
    EXPECT_NE(run.output.find("int x = 2;"), std::string::npos) << run.output;

    std::string redefines = tree.Write("src/redefines.c", "#include \"u.h\"\nint z = Y;\n");
    run = SchedHarness::RunSource(redefines, {}, {tree.Path("sys")});
    ASSERT_TRUE(run.Ok());
    EXPECT_NE(run.output.find("int z = 2;"), std::string::npos) << run.output;
    // The warning names the header and the line of the second definition, not the source that
    // includes it.
    EXPECT_TRUE(LogCapture::Has("WARNING", "Redefinition of macro Y. In file(" + user + "), line(3)."));
}

// The run's folder listings never call a path missing that an open finds,
// and call missing those that a listed folder lacks; the canonical paths
// built from the folders' are those that realpath gives, through linked
// folders, linked files, ".." and relative folders.
TEST(PathLookups, AgreeWithTheFileSystem)
{
    TempTree tree;
    tree.Write("inc/a.h", "a;\n");
    tree.Write("inc/sub/b.h", "b;\n");
    // The links cover three kinds: a folder linked by an absolute path, a file linked by a path
    // relative to the link's own folder, and a link whose target does not exist.
    tree.Link(tree.Path("inc"), "linked");
    tree.Link("sub/b.h", "inc/link_b.h");
    tree.Link(tree.Path("nowhere"), "inc/dangling.h");
    struct Case {
        std::string path;
        bool exists;
    };
    const std::string r = tree.Root();
    // Each path is paired with whether it can be opened. Among the missing ones, inc/a.h/x.h uses
    // a file as a folder, and inc/dangling.h has a name in its folder but nothing behind it.
    const std::vector<Case> cases = {
        {r + "/inc/a.h", true},           {r + "/inc/sub/b.h", true},        {r + "/linked/sub/b.h", true},
        {r + "/inc/link_b.h", true},      {r + "/linked/link_b.h", true},    {r + "/inc/sub/../a.h", true},
        {r + "/inc//./a.h", true},        {r + "/inc/missing.h", false},     {r + "/missing/a.h", false},
        {r + "/inc/a.h/x.h", false},      {r + "/inc/dangling.h", false},    {r + "/inc/sub/../none.h", false},
        {r + "/linked/sub/none.h", false}, {r + "/inc/dangling.h/x", false},
    };
    Divuvazov::PathLookupCache lookups;
    for (const Case& c : cases) {
        // Opening the path first checks the table itself against the file system, so a wrong entry
        // is not blamed on the cache.
        std::FILE* file = std::fopen(c.path.c_str(), "r");
        EXPECT_EQ(file != nullptr, c.exists) << c.path;
        if (file != nullptr) {
            std::fclose(file);
            EXPECT_TRUE(lookups.MayExist(c.path)) << c.path;
            std::string expected;
            std::string got;
            Divuvazov::BuildAbsolutePath(expected, c.path);
            lookups.Canonical(got, c.path);
            EXPECT_EQ(got, expected) << c.path;
            // The second request for the same path may be answered from what the first one stored,
            // and must not differ from it.
            lookups.Canonical(got, c.path);
            EXPECT_EQ(got, expected) << c.path << " (kept)";
        } else if (c.path.find("/../") == std::string::npos && c.path.find("dangling.h") == std::string::npos) {
            // MayExist may say true for a file that is missing, but not false for one that opens.
            // Paths with "/../" and the dangling link are therefore left out of this check; for
            // the others a listed folder settles the answer.
            EXPECT_FALSE(lookups.MayExist(c.path)) << c.path;
        }
    }
    // A relative folder, as a -I of the working folder gives it.
    char cwd[4096];
    // The working folder belongs to the whole process, so it is saved here and restored at the
    // end. Between the two chdir calls just EXPECT checks are used after the switch, so a failing
    // one does not skip the restoring.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(r.c_str()), 0);
    // A new cache, so that no listing gathered above through absolute paths can answer for the
    // relative ones.
    Divuvazov::PathLookupCache relative;
    std::string got;
    EXPECT_TRUE(relative.MayExist("linked/sub/b.h"));
    EXPECT_FALSE(relative.MayExist("linked/sub/c.h"));
    relative.Canonical(got, "linked/sub/b.h");
    EXPECT_EQ(got, r + "/inc/sub/b.h");
    // There is no b.h directly in the root, so the result is emptied; the path left in got by the
    // call before must not survive.
    relative.Canonical(got, "b.h");
    EXPECT_EQ(got, "");
    ASSERT_EQ(chdir(cwd), 0);
}

// One header reached through a linked folder and through its own folder is
// one file: "#pragma once" and its include guard hold across both.
TEST(PathLookups, ALinkedFolderLeadsToTheSameFile)
{
    TempTree tree;
    SchedHarness::InstallFakeGcc(tree, {});
    tree.Write("real/once.h", "#pragma once\nin_once;\n");
    tree.Write("real/guard.h", "#ifndef G_H\n#define G_H\nin_guard;\n#endif\n");
    tree.Link(tree.Path("real"), "alias");
    // The path src/../alias/once.h and the one found through the folder list are spelled
    // differently, yet both lead to real/once.h. Comparing the spellings alone would read the
    // header again.
    const std::string source = tree.Write("src/main.c",
                                          "#include <once.h>\n#include \"../alias/once.h\"\n#include <once.h>\n"
                                          "#include \"../alias/guard.h\"\n#include <guard.h>\n");
    SchedHarness::Run run = SchedHarness::RunSource(source, {tree.Path("alias"), tree.Path("real")});
    ASSERT_TRUE(run.Ok());
    EXPECT_EQ(Count(run.output, "in_once;"), 1) << run.output;
    EXPECT_EQ(Count(run.output, "in_guard;"), 1) << run.output;
}
