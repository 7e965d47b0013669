/*
 * The compiler family: the driver's modes and files, the compiler proper's
 * condition for the header pass, the assembler's parent rule, the
 * dependency rule reader, and the header pass run on the real compiler
 * against gcc -M and gcc -MM on a fixture with project and system headers.
 */
#include <gtest/gtest.h>

#include <glob.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_run.h"
#include "classify/zul_parent.h"
#include "parse/zul_dep_file.h"
#include "parse/zul_gcc_parser.h"
#include "parse/zul_header_pass.h"
#include "parse/zul_parsers.h"
#include "parse_support.h"
#include "trace/zul_trace_record.h"

namespace {

using Strings = std::vector<std::string>;

// The pointers lead into the strings of args, so args must outlive the vector and stay unchanged
// while it is used. The closing null is not part of the count that callers pass, which is
// args.size().
std::vector<char*> argv_of(Strings& args)
{
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    return argv;
}

struct ModeCase {
    const char* name;
    const char* command;
    // 0 when an output is named, 1 for -c, 2 for -S, and 3 for -E or a link without -o.
    int mode;
};

class ZulGccMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ZulGccMode, FromTheArguments)
{
    Strings args = split_words(GetParam().command);
    std::vector<char*> argv = argv_of(args);
    EXPECT_EQ(get_gcc_parse_mode(static_cast<int>(args.size()), argv.data()), GetParam().mode);
}

// A named output decides before the other options, even glued on: -E with -oa.i gives 0, not 3.
// Without one, -E outranks -S and -c wherever it stands.
INSTANTIATE_TEST_SUITE_P(
    Modes, ZulGccMode,
    ::testing::Values(ModeCase{"output_named", "gcc -c a.c -o a.o", 0},
                      ModeCase{"glued_output", "gcc -E a.c -oa.i", 0},
                      ModeCase{"compile", "gcc -c a.c", 1},
                      ModeCase{"assembly", "gcc -S a.c", 2},
                      ModeCase{"preprocess_wins", "gcc -S -c -E a.c", 3},
                      ModeCase{"link_default_output", "gcc a.c", 3}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

class ZulGccParser : public ::testing::Test {
protected:
    // Runs the parser through the shared helper and returns what it recorded: pairs as
    // "source>output" when the output name is derived, separate inputs and outputs when it is
    // named, and made as false when there is no record.
    RecordDump parse(const Strings& args) { return run_parser(zul_parse_gcc_cmd, args, "gcc"); }
    ScratchDir dir_{"zul_gcc"};
};

TEST_F(ZulGccParser, CompileModesPairEachSourceWithItsOutput)
{
    dir_.write("a.c");
    dir_.write("b.c");
    dir_.write("dir/x.c");
    dir_.write("x.h");
    dir_.write("noext");
    RecordDump two = parse({"gcc", "-c", "a.c", "b.c", "-I", "dir", "-DX=1"});
    EXPECT_EQ(two.pairs, (Strings{"a.c>a.o", "b.c>b.o"})) << two;
    EXPECT_TRUE(two.outputs.empty());
    EXPECT_EQ(parse({"gcc", "-S", "dir/x.c"}).pairs, (Strings{"dir/x.c>x.s"}));
    EXPECT_EQ(parse({"gcc", "-c", "x.h"}).pairs, (Strings{"x.h>x.h.gch"}));
    EXPECT_EQ(parse({"gcc", "-c", "noext", "-x", "c"}).pairs, (Strings{"noext>-"}));
}

// Inputs hold sources only, so main.o is missing from the link's list although it exists and is
// linked.
TEST_F(ZulGccParser, NamedOutputsLeaveObjectsOut)
{
    dir_.write("main.o");
    dir_.write("util.c");
    RecordDump link = parse({"gcc", "-o", "prog", "main.o", "util.c"});
    EXPECT_EQ(link.outputs, Strings{"prog"}) << link;
    EXPECT_EQ(link.inputs, Strings{"util.c"});
    // Compares the masked value with the whole constant, which stays correct even if the flag has
    // more than one bit.
    EXPECT_EQ(link.flags & ZUL_TRACE_COMPILER_OUT, ZUL_TRACE_COMPILER_OUT);
    EXPECT_EQ(parse({"gcc", "-c", "util.c", "-outil.o"}).outputs, Strings{"util.o"});
    // Options with a value skip it; -MD takes none, so the source after it
    // is still an input.
    dir_.write("inc.h");
    // inc.h exists on disk, so it would show up among the inputs if the value of -include were
    // read as a source.
    RecordDump deps = parse({"gcc", "-include", "inc.h", "-MD", "util.c", "-MF", "main.o", "-c", "-o", "u.o"});
    EXPECT_EQ(deps.inputs, Strings{"util.c"}) << deps;
}

// No record is made when the result goes to standard output or /dev/null, nor for a link that
// relies on the default output name. That last case is mode 3, the same as preprocessing.
TEST_F(ZulGccParser, NothingForStandardOutputOrPreprocessing)
{
    dir_.write("a.c");
    EXPECT_FALSE(parse({"gcc", "-E", "a.c"}).made);
    EXPECT_FALSE(parse({"gcc", "a.c"}).made);
    EXPECT_FALSE(parse({"gcc", "-c", "a.c", "-o", "/dev/null"}).made);
    EXPECT_FALSE(parse({"gcc", "-E", "a.c", "-o", "-"}).made);
}

TEST_F(ZulGccParser, ResponseFilesAndAwkwardNames)
{
    dir_.write("my file.c");
    dir_.write("it's.c");
    dir_.write("opts", "-c 'my file.c'\n\"it's.c\"\n");
    RecordDump expanded = parse({"gcc", "@opts", "-O2"});
    EXPECT_EQ(expanded.pairs, (Strings{"my file.c>my file.o", "it's.c>it's.o"})) << expanded;
    // In the file this reads 'it'\''s prog', the shell's way of putting an apostrophe into quotes:
    // three adjoining pieces that form the single word "it's prog".
    dir_.write("via", "-o 'it'\\''s prog' 'my file.c'");
    RecordDump via = parse({"gcc", "--via=via"});
    EXPECT_EQ(via.outputs, Strings{"it's prog"}) << via;
    EXPECT_EQ(via.inputs, Strings{"my file.c"});
}

TEST(ZulGccLibPath, ReadableFoldersOfTheLOptions)
{
    ScratchDir dir("zul_libpath");
    dir.mkdir("l1");
    dir.mkdir("l2");
    // Covers the glued and the separate form, a folder that does not exist, and a last -L with no
    // value, which must not make the parser read beyond the vector.
    Strings args = {"gcc", "-Ll1", "-L", "l2", "-Lmissing", "-L"};
    std::vector<char*> argv = argv_of(args);
    // The caller owns the returned list, so the paths are copied before it is freed. Folders come
    // in the order of the options.
    struct zul_trace_file* folders = zul_get_gcc_lib_path(static_cast<int>(args.size()), argv.data());
    Strings found;
    for (struct zul_trace_file* f = folders; f != nullptr; f = f->next) {
        found.emplace_back(f->path);
    }
    zul_free_trace_file(folders);
    EXPECT_EQ(found, (Strings{"l1", "l2"}));
}

struct WantedCase {
    const char* name;
    const char* command;
    bool wanted;
};

class ZulHeaderPassWanted : public ::testing::TestWithParam<WantedCase> {};

TEST_P(ZulHeaderPassWanted, ByTheCompilerPropersArguments)
{
    Strings args = split_words(GetParam().command);
    std::vector<char*> argv = argv_of(args);
    EXPECT_EQ(zul_header_pass_wanted(static_cast<int>(args.size()), argv.data()), GetParam().wanted);
}

// The pass is wanted only if the compile leaves a result. With several -o options the last one
// counts, so /dev/null followed by x.s is still wanted; input that is already preprocessed is not.
INSTANTIATE_TEST_SUITE_P(
    Cc1, ZulHeaderPassWanted,
    ::testing::Values(WantedCase{"compile", "cc1 a.c -o /tmp/x.s", true},
                      WantedCase{"last_output_counts", "cc1 a.c -o /dev/null -o x.s", true},
                      WantedCase{"thrown_away", "cc1 a.c -o /dev/null", false},
                      WantedCase{"preprocessed", "cc1 -fpreprocessed a.i -o a.s", false},
                      WantedCase{"no_output", "cc1 a.c", false}),
    [](const ::testing::TestParamInfo<WantedCase>& info) { return info.param.name; });

// Scripts are known by their ending (build.sh, gen.py) and some tools with a suffix (python3,
// rpm-tmp.1234), but a known name inside a longer word is not enough: mymake and shell are
// refused. The compiler's own programs are refused too, so gcc does not count as a parent of this
// kind.
TEST(ZulValidParent, BuildSystemsShellsAndScripts)
{
    for (const char* name : {"make", "gmake", "bash", "sh", "ninja", "configure", "perl", "gdb", "ccache", "bazel",
                             "build.sh", "gen.py", "python3", "rpm-tmp.1234"}) {
        EXPECT_TRUE(zul_is_valid_parent_name(name)) << name;
    }
    for (const char* name : {"gcc", "collect2", "cc1", "", "mymake", "shell"}) {
        EXPECT_FALSE(zul_is_valid_parent_name(name)) << name;
    }
    // This test runs under a test driver, not a build system.
    EXPECT_EQ(zul_is_valid_parent(getpid()), 0);
}

/* A rule's text and what it gives: the source and the headers joined by
 * '|'. */
struct RuleCase {
    const char* name;
    const char* text;
    // 0 when a rule with a source was read, otherwise -1; the source is then null and the header
    // list empty.
    int result;
    const char* source;
    const char* headers;
};

class ZulDepRule : public ::testing::TestWithParam<RuleCase> {};

// Both results start as null, so the comparison and the clean-up also work when the reader sets
// neither. EXPECT_STREQ treats two null pointers as equal, which the failing rules rely on.
TEST_P(ZulDepRule, ReadsTheFirstRule)
{
    char* source = nullptr;
    struct zul_trace_file* headers = nullptr;
    EXPECT_EQ(zul_parse_dep_rule(GetParam().text, &source, &headers), GetParam().result);
    EXPECT_STREQ(source, GetParam().source);
    std::string found;
    for (struct zul_trace_file* h = headers; h != nullptr; h = h->next) {
        found += (found.empty() ? "" : "|") + std::string(h->path);
    }
    EXPECT_EQ(found, GetParam().headers);
    free(source);
    zul_free_trace_file(headers);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ZulDepRule,
    ::testing::Values(
        RuleCase{"continued_lines", "m.o: m.c a.h \\\n b.h \\\n  /usr/include/c.h\n", 0, "m.c",
                 "a.h|b.h|/usr/include/c.h"},
        RuleCase{"phony_targets_are_not_headers", "m.o: m.c a.h\na.h:\n", 0, "m.c", "a.h"},
        RuleCase{"duplicates_dropped", "m.o: m.c a.h a.h\n", 0, "m.c", "a.h"},
        RuleCase{"escaped_names", "my\\ file.o: my\\ file.c it's.h \\#x.h $$y.h a\\\\\\ b.h c\\d.h\n", 0,
                 "my file.c", "it's.h|#x.h|$y.h|a\\ b.h|c\\d.h"},
        RuleCase{"several_targets", "a.o b.o: s.c\n", 0, "s.c", ""},
        RuleCase{"source_on_the_next_line", "m.o: \\\n m.c \\\n h.h\n", 0, "m.c", "h.h"},
        RuleCase{"carriage_returns", "m.o: m.c \\\r\n h.h\r\n", 0, "m.c", "h.h"},
        RuleCase{"standard_input", "-: a.h\n", -1, nullptr, ""},
        RuleCase{"no_rule", "nothing here\n", -1, nullptr, ""},
        RuleCase{"no_source", "m.o:\n", -1, nullptr, ""}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

/* The header pass on the real compiler, against gcc -M and gcc -MM. */
class ZulHeaderPass : public ::testing::Test {
protected:
    // Builds a small include tree. main.c includes local.h, which brings in stdio.h, and proj.h,
    // which is found only through -Iinclude and brings in sub/inner.h and stddef.h. System headers
    // are thus reached only by way of project headers, and the two modes must give different
    // lists.
    void SetUp() override
    {
        dir_.write("include/proj.h", "#include \"sub/inner.h\"\n#include <stddef.h>\n");
        dir_.write("include/sub/inner.h", "#define INNER 1\n");
        dir_.write("local.h", "#include <stdio.h>\n");
        dir_.write("main.c", "#include \"local.h\"\n#include \"proj.h\"\nint main(void){return INNER;}\n");
        cc1_ = cc1_command({"-Iinclude", "-c", "main.c", "-o", "main.o"});
        // The tests index cc1_[0], so an empty vector has to stop them here.
        ASSERT_GE(cc1_.size(), 3u) << "no cc1 line in gcc -###";
    }

    /* The compiler proper's argument vector, as the driver starts it. */
    static Strings cc1_command(const Strings& args)
    {
        // With -### the driver prints the commands it would start, without running them, and does
        // so on standard error; that is why r.err is read. The first line whose program path
        // contains /cc1 is taken, and an empty vector is returned if there is none.
        Strings cmd = {"gcc", "-###"};
        cmd.insert(cmd.end(), args.begin(), args.end());
        ChildResult r = run_plain(cmd);
        std::istringstream lines(r.err);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            Strings argv;
            std::string word;
            while (words >> word) {
                // The driver puts quotes around some arguments, and they are not part of the
                // value. Splitting at blanks is enough because the fixture's arguments contain
                // none.
                if (word.size() >= 2 && word.front() == '"' && word.back() == '"') {
                    word = word.substr(1, word.size() - 2);
                }
                argv.push_back(word);
            }
            if (!argv.empty() && argv[0].find("/cc1") != std::string::npos) {
                return argv;
            }
        }
        return {};
    }

    /* The headers gcc lists for the flag (-M or -MM), in order. */
    static Strings gcc_headers(const char* flag)
    {
        ChildResult r = run_plain({"gcc", flag, "-Iinclude", "main.c"});
        std::istringstream words(r.out);
        Strings found;
        std::string word;
        int position = 0;
        while (words >> word) {
            // The continuation backslash is tested first, so it does not advance position. In
            // "main.o: main.c local.h \" the first two real words are skipped and local.h is the
            // first one kept.
            if (word == "\\" || position++ < 2) {
                continue;  // the target and the source
            }
            // Keeps the first occurrence only, so that the order can be compared with the pass's
            // list, from which the rule reader also drops repeats.
            if (std::find(found.begin(), found.end(), word) == found.end()) {
                found.push_back(word);
            }
        }
        return found;
    }

    // Works on its own copy of args, since the vector points into it. program is the image to run
    // and is passed apart from args[0]. Found headers are appended to the caller's list, never
    // cleared, and both C results are released here.
    int collect(Strings args, const char* program, int mode, std::string* source, Strings* headers)
    {
        std::vector<char*> argv = argv_of(args);
        char* found = nullptr;
        struct zul_trace_file* list = nullptr;
        int result = zul_collect_headers(static_cast<int>(args.size()), argv.data(), program, mode, &found, &list);
        *source = found != nullptr ? found : "";
        for (struct zul_trace_file* h = list; h != nullptr; h = h->next) {
            headers->emplace_back(h->path);
        }
        free(found);
        zul_free_trace_file(list);
        return result;
    }

    /* The pass's own files of this process left in the temporary folder. */
    static size_t leftovers()
    {
        glob_t found = {};
        // The process id in the pattern limits the count to files of this test process, so test
        // programs running at the same time do not disturb each other.
        std::string pattern = "/tmp/zul_hdeps.*/zul_trace" + std::to_string(getpid()) + ".*";
        // The return value is not needed: without a match the zeroed structure still holds a count
        // of 0, and globfree accepts it.
        glob(pattern.c_str(), 0, nullptr, &found);
        size_t count = found.gl_pathc;
        globfree(&found);
        return count;
    }

    ScratchDir dir_{"zul_hpass"};
    Strings cc1_;
};

// gcc itself supplies the expected list for each mode, and the order must agree as well as the
// names.
TEST_F(ZulHeaderPass, ListsWhatGccMLists)
{
    for (int mode : {ZUL_HDEPS_ALL, ZUL_HDEPS_PROJECT}) {
        std::string source;
        Strings headers;
        ASSERT_EQ(collect(cc1_, cc1_[0].c_str(), mode, &source, &headers), 0) << mode;
        EXPECT_EQ(source, "main.c");
        Strings expected = gcc_headers(mode == ZUL_HDEPS_ALL ? "-M" : "-MM");
        EXPECT_EQ(headers, expected) << "mode " << mode;
        // Guards the comparison above: names under /usr/ must appear in the full mode and be
        // absent from the project mode, so two equally wrong lists would not pass. rfind with
        // position 0 matches at the start of the name only.
        const bool system_listed = std::any_of(headers.begin(), headers.end(),
                                               [](const std::string& h) { return h.rfind("/usr/", 0) == 0; });
        EXPECT_EQ(system_listed, mode == ZUL_HDEPS_ALL);
    }
    EXPECT_EQ(leftovers(), 0u);
    // Nothing is written beside the build's own files.
    struct stat st;
    // The arguments describe a compile to main.o, yet the pass may leave neither that object nor
    // its own dependency file in the working folder.
    EXPECT_NE(stat("main.o", &st), 0);
    EXPECT_NE(stat(("zul_trace" + std::to_string(getpid()) + ".d").c_str(), &st), 0);
}

TEST_F(ZulHeaderPass, RunsTheGivenImageNotANameInTheWorkingFolder)
{
    // A program called like the compiler in the working folder must not run.
    dir_.write("cc1", "#!/bin/sh\ntouch ran-local-cc1\n");
    // The decoy must be executable; otherwise it could not run in any case and the missing marker
    // file would prove nothing.
    chmod("cc1", 0755);
    Strings args = cc1_;
    // Copied before args[0] is replaced, because the full path is still needed as the image. From
    // then on the vector carries the bare name cc1, which a search in the working folder would
    // resolve to the decoy.
    const std::string program = args[0];
    args[0] = "cc1";
    std::string source;
    Strings headers;
    ASSERT_EQ(collect(args, program.c_str(), ZUL_HDEPS_PROJECT, &source, &headers), 0);
    EXPECT_EQ(headers, gcc_headers("-MM"));
    struct stat st;
    EXPECT_NE(stat("ran-local-cc1", &st), 0);
}

TEST_F(ZulHeaderPass, NoPassForStandardInputOrAFailedCompile)
{
    std::string source;
    Strings headers;
    Strings from_stdin = cc1_;
    // Replaces each argument that is exactly "main.c", so the command reads standard input while
    // the rest stays as the driver wrote it.
    std::replace(from_stdin.begin(), from_stdin.end(), std::string("main.c"), std::string("-"));
    EXPECT_EQ(collect(from_stdin, cc1_[0].c_str(), ZUL_HDEPS_ALL, &source, &headers), -1);
    // Overwrites the fixture's source so that the preprocessor fails on a header that does not
    // exist; a partial list must not be returned.
    dir_.write("main.c", "#include \"missing.h\"\n");
    EXPECT_EQ(collect(cc1_, cc1_[0].c_str(), ZUL_HDEPS_ALL, &source, &headers), -1);
    EXPECT_EQ(collect(cc1_, "/nonexistent/cc1", ZUL_HDEPS_ALL, &source, &headers), -1);
    // collect appends to the same list in all three calls, so one check at the end covers each of
    // them. The temporary files must be gone after failures too.
    EXPECT_TRUE(headers.empty());
    EXPECT_EQ(leftovers(), 0u);
}

}  // namespace
