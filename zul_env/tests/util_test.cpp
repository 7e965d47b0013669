/*
 * The shared utilities: text and list functions at their edges, the tests
 * of the files command lines name, the program search of PATH, and the
 * /proc reads (against the test process's own ids), and the command text
 * that the shell splits back into the words (sh as the oracle).
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "child_run.h"
#include "record/zul_db_command.h"
#include "util/zul_path.h"
#include "util/zul_proc.h"
#include "util/zul_text.h"

namespace {

// Takes ownership of a malloc'd result: the text is copied and freed here, so a failing
// expectation leaks nothing. A null becomes "(null)", which lets a test expect failure with the
// same string comparison and avoids building a std::string from null.
std::string take(char* text)
{
    std::string copy = text != nullptr ? text : "(null)";
    free(text);
    return copy;
}

TEST(ZulText, ChangeSuffixKeepsTheBaseName)
{
    EXPECT_EQ(take(zul_change_filename_suffix("src/a.c", ".o")), "a.o");
    EXPECT_EQ(take(zul_change_filename_suffix("x.tar.gz", ".s")), "x.tar.s");
    // The only dot is in a folder name, so the base name "x" has no suffix to change and the
    // result is null, as for "plain".
    EXPECT_EQ(take(zul_change_filename_suffix("out/obj.d/x", ".o")), "(null)");
    EXPECT_EQ(take(zul_change_filename_suffix("plain", ".o")), "(null)");
    EXPECT_EQ(take(zul_append_filename_suffix("x.h", ".gch")), "x.h.gch");
}

TEST(ZulText, StripRemovesOneFinalLineFeedAndOuterBlanks)
{
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"  name  ", "name"},
        {"name\n", "name"},
        {"name  \n", "name  "},  // blanks before the final line feed stay
        {"\tname\n\n", "name\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // The function gets writable text, so each literal is copied first. The returned pointer
        // is compared while this copy is still alive.
        std::string text = c.in;
        EXPECT_STREQ(zul_strstrip(text.data(), text.size()), c.out) << '"' << c.in << '"';
    }
}

TEST(ZulText, SpaceRunsBecomeOneBlank)
{
    // An array, not a pointer to a literal, because the text is rewritten in place. Outer runs
    // shrink to one blank but are not removed: the two final blanks leave one.
    char text[] = " a \t\n b\r\fc  ";
    zul_del_extra_space_char(text);
    EXPECT_STREQ(text, " a b c ");
}

struct CommandTextCase {
    const char* title;
    std::vector<std::string> words;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Failures then show the title.
void PrintTo(const CommandTextCase& c, std::ostream* os) { *os << c.title; }

class ZulCommandText : public ::testing::TestWithParam<CommandTextCase> {};

// Checks each case twice: the exact text, then the round trip through a real shell, which shows
// that the quoting means what was intended.
TEST_P(ZulCommandText, ShellSplitsTheTextBackIntoTheWords)
{
    const CommandTextCase& c = GetParam();
    std::vector<char*> argv;
    for (const std::string& word : c.words) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    // The terminating null is not part of the count passed below, which is c.words.size().
    argv.push_back(nullptr);
    const std::string text = take(zul_get_cmd_log(static_cast<int>(c.words.size()), argv.data()));
    EXPECT_EQ(text, c.text);
    // printf repeats its format for each argument, so every word comes back followed by a NUL.
    // Words here contain blanks and line feeds, so neither could separate them.
    ChildResult split = run_plain({"sh", "-c", "printf '%s\\0' " + text});
    ASSERT_EQ(split.status, 0) << split.err;
    std::vector<std::string> words;
    // Each NUL ends one word, and two in a row give an empty word: "cc\0\0" yields "cc" and "".
    for (size_t from = 0, end; (end = split.out.find('\0', from)) != std::string::npos; from = end + 1) {
        words.push_back(split.out.substr(from, end - from));
    }
    EXPECT_EQ(words, c.words);
}

// Titles become test names, so they must be unique and hold only letters and digits. In "it's.c"
// the quoted part is closed, an escaped quote follows and a new part opens: 'it'\''s.c'. A '#'
// needs quotes only at the start of a word, so a#b stays plain.
const CommandTextCase kCommandTextCases[] = {
    {"PlainWordsStayAsTheyAre", {"gcc", "-c", "-DNAME=1", "-Wl,--as-needed", "a+b%c.c", "-o", "x/y.o"},
     "gcc -c -DNAME=1 -Wl,--as-needed a+b%c.c -o x/y.o"},
    {"Blank", {"gcc", "-c", "a b.c", "-o", "a b.o"}, "gcc -c 'a b.c' -o 'a b.o'"},
    {"Quotes", {"gcc", "-DS=\"x\"", "it's.c"}, "gcc '-DS=\"x\"' 'it'\\''s.c'"},
    {"ShellCharacters", {"cc", "a;b", "$HOME", "*.c", "x|y", "(z)", "`w`", "a\\b", "a&b", "<in", "{a,b}", "!x"},
     "cc 'a;b' '$HOME' '*.c' 'x|y' '(z)' '`w`' 'a\\b' 'a&b' '<in' '{a,b}' '!x'"},
    {"CommentAndTildeAtTheStart", {"cc", "#x", "~y", "a#b"}, "cc '#x' '~y' a#b"},
    {"EmptyWordAndLineFeed", {"cc", "", "a\nb", "\t"}, "cc '' 'a\nb' '\t'"},
};

INSTANTIATE_TEST_SUITE_P(Words, ZulCommandText, ::testing::ValuesIn(kCommandTextCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(ZulText, ListsAreCopiedAndMatchedExactly)
{
    const char* argv[] = {"gcc", "-c", "a b.c", nullptr};
    char** copy = zul_copy_str_list(const_cast<char* const*>(argv), 3);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy[2], "a b.c");
    EXPECT_EQ(copy[3], nullptr);
    EXPECT_EQ(zul_match_namelist(3, copy, "-c"), 1);
    EXPECT_EQ(zul_match_namelist(3, copy, "-"), 0);
    // This releases the strings but not the array that holds them, hence the separate free.
    zul_free_str_list(copy);
    free(copy);
    EXPECT_EQ(zul_malloc_and_init(0), nullptr);
    EXPECT_EQ(zul_malloc_and_init(-5), nullptr);
    EXPECT_EQ(zul_copy_string(nullptr), nullptr);
}

class ZulFileTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = make_temp_dir("zul_util");
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    }
    void TearDown() override
    {
        // Tests may have moved into dir_, so the old directory is restored before the tree is
        // removed.
        ASSERT_EQ(chdir(cwd_), 0);
        remove_tree(dir_);
    }
    std::string file(const std::string& name, mode_t mode = 0644)
    {
        std::string path = dir_ + "/" + name;
        std::ofstream(path) << "x\n";
        // A new file gets no execute bits and is subject to the umask; chmod sets exactly the
        // requested mode.
        chmod(path.c_str(), mode);
        return path;
    }

    std::string dir_;
    char cwd_[4096];
};

TEST_F(ZulFileTests, ValidInputsAreExistingRegularFiles)
{
    std::string plain = file("a.c");
    std::string link = dir_ + "/link.c";
    ASSERT_EQ(symlink(plain.c_str(), link.c_str()), 0);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    file("@opts");
    file("-x");
    EXPECT_EQ(zul_check_input_valid(plain.c_str()), 1);
    EXPECT_EQ(zul_check_input_valid(link.c_str()), 1);
    EXPECT_EQ(zul_check_input_valid("@opts"), 0);  // exists, but names a response file
    EXPECT_EQ(zul_check_input_valid("-x"), 0);
    EXPECT_EQ(zul_check_input_valid(dir_.c_str()), 0);
    EXPECT_EQ(zul_check_input_valid("missing.c"), 0);
    EXPECT_EQ(zul_check_input_valid(nullptr), -1);
    // The directory check answers 0 for yes and -1 for no, unlike the input check, where 1 is yes.
    EXPECT_EQ(zul_check_dir_exist(dir_.c_str()), 0);
    EXPECT_EQ(zul_check_dir_exist(plain.c_str()), -1);
}

TEST_F(ZulFileTests, ProgramsAreFoundAsInvoked)
{
    std::string tool = file("mytool", 0755);
    char found[4096];
    // Absolute: copied as it is.
    ASSERT_EQ(zul_get_absolute_path(tool.c_str(), tool.size(), found, sizeof found), 0);
    EXPECT_EQ(std::string(found), tool);
    // With a '/': resolved from the current directory.
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    ASSERT_EQ(zul_get_absolute_path("./mytool", 8, found, sizeof found), 0);
    // The temporary path may itself contain symbolic links, so the expected value is resolved too.
    char real[4096];
    ASSERT_NE(realpath(tool.c_str(), real), nullptr);
    EXPECT_STREQ(found, real);
    // Bare: the first folder of PATH holding it; an empty folder is ".".
    std::string saved = getenv("PATH");
    // PATH belongs to the whole process, so results are collected first and checked only after it
    // is restored. The "::" holds the empty folder, which is dir_ after the chdir.
    setenv("PATH", "/nonexistent::/usr/bin", 1);
    int status = zul_get_absolute_path("mytool", 6, found, sizeof found);
    std::string from_empty = found;
    int sh_status = zul_get_absolute_path("shxyz", 2, found, sizeof found);  // "sh", by length
    std::string sh = found;
    int missing = zul_get_absolute_path("no-such-tool-here", 17, found, sizeof found);
    // Four bytes cannot hold the path: the call must fail, not cut it short.
    int small = zul_get_absolute_path("mytool", 6, found, 4);
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(from_empty, real);
    EXPECT_EQ(sh_status, 0);
    EXPECT_EQ(sh, "/usr/bin/sh");
    EXPECT_EQ(missing, -1);
    EXPECT_EQ(small, -1);
}

TEST(ZulProc, ReadsTheTestProcessItself)
{
    EXPECT_EQ(zul_get_ppid_by_proc(getpid()), getppid());
    char exe[4096];
    char expected[4096];
    ASSERT_NE(zul_get_proc_exec(getpid(), exe, sizeof exe), nullptr);
    ssize_t n = readlink("/proc/self/exe", expected, sizeof expected - 1);
    ASSERT_GT(n, 0);
    // readlink writes no terminator, which is why one byte was held back.
    expected[n] = '\0';
    EXPECT_STREQ(exe, expected);
    char comm[64] = {};
    long got = zul_get_proc_info(getpid(), "comm", comm, sizeof comm - 1);
    ASSERT_GT(got, 0);
    EXPECT_EQ(std::string(comm, static_cast<size_t>(got)).back(), '\n');
    EXPECT_EQ(zul_get_proc_info(getpid(), "no-such-entry", comm, sizeof comm), -1);
    EXPECT_EQ(zul_get_ppid_by_proc(999999999), 0);
}

// Whole entries, also those far larger than the first block the reader
// takes: the environment of a child started with a variable of 100 kB.
TEST(ZulProc, WholeEntriesAreReadWithATerminator)
{
    const std::string big = "BIG=" + std::string(100000, 'x');
    const std::string expected = big + '\0' + "OTHER=1" + '\0';
    std::string big_copy = big;
    std::string other = "OTHER=1";
    char* const child_env[] = {&big_copy[0], &other[0], nullptr};
    char sleep_name[] = "sleep";
    char seconds[] = "30";
    char* const child_argv[] = {sleep_name, seconds, nullptr};
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Reached only if execve fails. _exit skips the exit handlers and stdio buffers inherited
        // from the test process.
        execve("/bin/sleep", child_argv, child_env);
        _exit(127);
    }
    std::string cmdline;
    // Until execve takes effect, the child still shows the test's own command line, so poll for
    // sleep's. The literal is split because "\030" would be one octal escape; the length 9 keeps
    // both NULs.
    for (int tries = 0; tries < 1000 && cmdline != std::string("sleep\0" "30\0", 9); ++tries) {
        size_t length = 0;
        char* text = zul_read_proc_entry(child, "cmdline", &length);
        cmdline = text != nullptr ? std::string(text, length) : "";
        free(text);
        usleep(1000);
    }
    size_t length = 0;
    char* text = zul_read_proc_entry(child, "environ", &length);
    // The child is killed and reaped before any assertion can leave the test early.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(cmdline, std::string("sleep\0" "30\0", 9));
    ASSERT_NE(text, nullptr);
    // The length leaves out the added terminator: 100004 + 1 + 7 + 1 = 100013 bytes.
    EXPECT_EQ(length, expected.size());
    EXPECT_EQ(std::string(text, length), expected);
    EXPECT_EQ(text[length], '\0');
    free(text);
    EXPECT_EQ(zul_read_proc_entry(getpid(), "no-such-entry", &length), nullptr);
}

TEST(ZulProc, StatFieldsCountFromTheLastParenthesis)
{
    EXPECT_EQ(zul_ppid_from_stat_text("42 (cc1) R 17 42 42 0"), 17);
    EXPECT_EQ(zul_ppid_from_stat_text("42 (a b) S 18 1"), 18);
    // The name itself contains ") ". Counting from the first parenthesis would take "y)" as the
    // state and "S" as the parent.
    EXPECT_EQ(zul_ppid_from_stat_text("42 (x) y) S 19 1"), 19);
    EXPECT_EQ(zul_ppid_from_stat_text("42 no name"), 0);
    EXPECT_EQ(zul_ppid_from_stat_text("42 (x) S"), 0);
}

}  // namespace
