/*
 * Response files and their words: the splitting checked against the GNU
 * tools themselves (nm prints every argument it cannot open, quoted, after
 * expanding @FILE the way the compiler and the linker do), the expansion of
 * @FILE and --via=FILE in an argument vector.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "child_run.h"
#include "parse/zul_response_file.h"
#include "parse_support.h"
#include "util/zul_text_list.h"

namespace {

// Splits a text with zul_buildargv and copies the words out before the vector is freed, so the
// result does not depend on the C memory.
std::vector<std::string> words_of(const std::string& text)
{
    // Starts at -1 so that a count left unset is noticed: the check for a null vector below wants
    // 0, not merely "no words".
    int count = -1;
    char** words = zul_buildargv(text.c_str(), &count);
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i) {
        result.emplace_back(words[i]);
    }
    if (words == nullptr) {
        EXPECT_EQ(count, 0);
    }
    zul_free_argv(words);
    return result;
}

/* The words nm reads from a response file: one line "nm: 'WORD': No such
 * file" per word. */
std::vector<std::string> nm_words(const std::string& file)
{
    // nm reports the words it cannot open on standard error, so that stream is parsed. This works
    // only while no word names an existing file.
    ChildResult r = run_plain({"nm", "@" + file});
    std::vector<std::string> words;
    const std::string head = "nm: '";
    // The whole phrase with its line feed marks the end, not the quote alone, because a word may
    // itself hold an apostrophe (it's.c) or a line feed. An empty word is found too: in "nm: '':
    // No such file" the tail starts 5 characters after the head does, and 5 - 5 leaves a length of
    // 0.
    const std::string tail = "': No such file\n";
    size_t at = 0;
    while ((at = r.err.find(head, at)) != std::string::npos) {
        size_t end = r.err.find(tail, at);
        if (end == std::string::npos) {
            break;
        }
        words.push_back(r.err.substr(at + head.size(), end - at - head.size()));
        at = end + tail.size();
    }
    return words;
}

/* A text and its words, joined by '|'. */
struct SplitCase {
    // Also becomes the test's name through the generator below, so it must be unique and made of
    // letters, digits and underscores.
    const char* name;
    const char* text;
    const char* words;
};

class ZulBuildargv : public ::testing::TestWithParam<SplitCase> {};

// The separator keeps an empty word visible between two others: a '' b is expected as "a||b", not
// "a|b".
TEST_P(ZulBuildargv, SplitsAsTheToolsDo)
{
    std::string joined;
    for (const std::string& word : words_of(GetParam().text)) {
        joined += (joined.empty() ? "" : "|") + word;
    }
    EXPECT_EQ(joined, GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Words, ZulBuildargv,
    ::testing::Values(
        SplitCase{"blanks_tabs_and_lines", " a\tb\r\nc  \n", "a|b|c"},
        SplitCase{"single_quotes_keep_blanks", "'my file.c' x", "my file.c|x"},
        SplitCase{"double_quotes_keep_apostrophes", "\"it's.c\"", "it's.c"},
        SplitCase{"backslash_escapes_a_blank", "a\\ b.c", "a b.c"},
        SplitCase{"escaped_quotes_stay", "-DX=\\\"y\\\"", "-DX=\"y\""},
        SplitCase{"quotes_inside_a_word", "mid\"dle q\"x", "middle qx"},
        SplitCase{"empty_quotes_are_a_word", "a '' b", "a||b"},
        SplitCase{"backslash_inside_quotes", "'in\\'side'", "in'side"},
        SplitCase{"unterminated_quote_takes_the_rest", "a 'b c", "a|b c"},
        SplitCase{"line_feed_inside_quotes", "\"x\ny\"", "x\ny"},
        SplitCase{"nothing", " \n\t ", ""}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

// One text mixes the quoting rules, and nm's own reading is the expected value. The count of 11 is
// asserted first, so a missing nm or a changed message cannot pass as two empty lists. The
// unterminated quote has to stay last, since it takes everything after it.
TEST(ZulResponseFile, WordsMatchTheGnuTools)
{
    ScratchDir dir("zul_words");
    const std::string text =
        "'my file.c' \"it's.c\" a\\ b.c Q=\\\"y\\\" mid\"dle q\"x '' e\\'f 'in\\'side' tab\\\tname "
        "\"two\nlines\" 'unterm rest";
    dir.write("opts", text);
    std::vector<std::string> expected = nm_words("opts");
    ASSERT_EQ(expected.size(), 11u) << "nm did not read the response file";
    EXPECT_EQ(words_of(text), expected);
}

class ZulExpandArgv : public ::testing::Test {
protected:
    // Runs the expansion on a null-terminated vector that points into args, which therefore has to
    // live until the words are copied. A result at the same address means that nothing was
    // expanded.
    std::vector<std::string> expand(std::vector<std::string> args, bool* expanded = nullptr)
    {
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        int count = 0;
        char** result = zul_expand_argv(static_cast<int>(args.size()), argv.data(), &count);
        std::vector<std::string> words(result, result + count);
        if (expanded != nullptr) {
            *expanded = result != argv.data();
        }
        // Only a new vector is freed, and it must end in a null pointer just past its count. The
        // given one belongs to the local std::vector and its strings.
        if (result != argv.data()) {
            EXPECT_EQ(result[count], nullptr);
            zul_free_argv(result);
        }
        return words;
    }

    ScratchDir dir_{"zul_expand"};
};

// Words from a file go in at the position of the argument that named it, so -g still follows them.
// An unreadable or empty file adds no words here because @opts beside it was read.
TEST_F(ZulExpandArgv, FilesTakeThePlaceOfTheirArguments)
{
    dir_.write("opts", "-c 'my file.c'\n-o \"it's.o\"\n");
    dir_.write("via", "--cpu=x @opts");
    dir_.write("empty", "");
    bool expanded = false;
    EXPECT_EQ(expand({"gcc", "-O2", "@opts", "-g"}, &expanded),
              (std::vector<std::string>{"gcc", "-O2", "-c", "my file.c", "-o", "it's.o", "-g"}));
    EXPECT_TRUE(expanded);
    // --via= is @; a file named inside a file is expanded in turn.
    EXPECT_EQ(expand({"armcc", "--via=via"}),
              (std::vector<std::string>{"armcc", "--cpu=x", "-c", "my file.c", "-o", "it's.o"}));
    // A file that cannot be read, or holds nothing, drops its argument.
    EXPECT_EQ(expand({"gcc", "@missing", "@empty", "@opts"}),
              (std::vector<std::string>{"gcc", "-c", "my file.c", "-o", "it's.o"}));
}

// When no file could be read at all, the caller gets its own vector back, @missing included,
// whereas beside a readable file @missing is dropped.
TEST_F(ZulExpandArgv, VectorsWithoutFilesStayAsGiven)
{
    // Starts as true so that the first false below must come from the call.
    bool expanded = true;
    EXPECT_EQ(expand({"gcc", "-c", "a.c"}, &expanded), (std::vector<std::string>{"gcc", "-c", "a.c"}));
    EXPECT_FALSE(expanded);
    // Nothing was read: the vector is kept, its @ arguments too.
    EXPECT_EQ(expand({"gcc", "@missing"}, &expanded), (std::vector<std::string>{"gcc", "@missing"}));
    EXPECT_FALSE(expanded);
    // The program name is never a response file.
    dir_.write("opts", "-c");
    EXPECT_EQ(expand({"@opts"}, &expanded), (std::vector<std::string>{"@opts"}));
    EXPECT_FALSE(expanded);
}

// Each round turns @loop into "x @loop", and the expansion gives up after 16 rounds with the last
// @loop left as a plain word: gcc, 16 times x and @loop make 2 + 16 = 18 words.
TEST_F(ZulExpandArgv, AFileNamingItselfStops)
{
    dir_.write("loop", "x @loop");
    std::vector<std::string> words = expand({"gcc", "@loop"});
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words.front(), "gcc");
    EXPECT_EQ(words.back(), "@loop");
    EXPECT_EQ(words.size(), 2u + 16u);
}

// The content comes back as a terminated string that the caller releases with free. Null stands
// for an empty file as well as a missing one, so callers cannot tell the two apart. Folders and
// devices are refused; /dev/zero would never reach an end.
TEST(ZulFileContent, WholeRegularFilesOnly)
{
    ScratchDir dir("zul_content");
    dir.write("a", "one\ntwo");
    char* text = zul_get_file_content("a");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "one\ntwo");
    free(text);
    dir.write("empty", "");
    dir.mkdir("folder");
    EXPECT_EQ(zul_get_file_content("empty"), nullptr);
    EXPECT_EQ(zul_get_file_content("missing"), nullptr);
    EXPECT_EQ(zul_get_file_content("folder"), nullptr);
    EXPECT_EQ(zul_get_file_content("/dev/zero"), nullptr);
}

}  // namespace
