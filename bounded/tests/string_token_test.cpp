/*
 * strtok_s and wcstok_s over tables of inputs, and gets_s on standard input
 * (in a child process, whose standard input is a prepared file).
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "string_test_support.h"

namespace {

struct TokenCase {
    const char* input;
    const char* delimit;
    std::vector<std::string> tokens;
};

// Delimiters at the start, at the end or in a row produce no empty tokens, so ",,a,,b" gives just
// "a" and "b". An empty delimiter set leaves the whole input as one token.
const TokenCase kTokenCases[] = {
    {",,a,,b", ",", {"a", "b"}},
    {"a,b", ",", {"a", "b"}},
    {"a b;c", " ;", {"a", "b", "c"}},
    {",,,", ",", {}},
    {"", ",", {}},
    {"abc", ",", {"abc"}},
    {"abc,", ",", {"abc"}},
    {" a b ", "", {" a b "}},
};

// Splits each input until Tok returns null, then compares the collected tokens with the row. Both
// widths share the table, as Text converts inputs and expectations to CharT.
template <typename CharT>
void RunTokenCases()
{
    for (const TokenCase& c : kTokenCases) {
        SCOPED_TRACE(std::string(c.input) + " / '" + c.delimit + "'");
        std::basic_string<CharT> text = Text<CharT>(c.input);
        std::basic_string<CharT> delimit = Text<CharT>(c.delimit);
        // Tok ends tokens by writing into its input, so it gets a writable copy. The range leaves
        // out the terminator, which is therefore added by hand.
        std::vector<CharT> buf(text.begin(), text.end());
        buf.push_back(CharT(0));
        CharT* context = nullptr;
        std::vector<std::basic_string<CharT>> got;
        CharT* token = StringApi<CharT>::Tok(buf.data(), delimit.c_str(), &context);
        while (token != nullptr) {
            got.emplace_back(token);
            // Stops the loop if Tok keeps returning tokens without moving on; no row expects more
            // than three.
            ASSERT_LE(got.size(), 10U);
            // A null string means to go on from the position saved in context.
            token = StringApi<CharT>::Tok(nullptr, delimit.c_str(), &context);
        }
        ASSERT_EQ(got.size(), c.tokens.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i], Text<CharT>(c.tokens[i].c_str()));
        }
        /* Once the string is used up the context rests on its terminator. */
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(*context, CharT(0));
        // Asking again after the end must keep returning null.
        EXPECT_EQ(StringApi<CharT>::Tok(nullptr, delimit.c_str(), &context), nullptr);
    }
}

TEST(StringToken, TablesNarrow)
{
    RunTokenCases<char>();
}

TEST(StringToken, TablesWide)
{
    RunTokenCases<wchar_t>();
}

TEST(StringToken, ContextAfterEachToken)
{
    char buf[] = "ab,cd";
    char* context = nullptr;
    EXPECT_STREQ(strtok_s(buf, ",", &context), "ab");
    // The comma at index 2 became the terminator of "ab", so the context points behind it, at the
    // 'c'.
    EXPECT_EQ(context, buf + 3);
    EXPECT_STREQ(strtok_s(nullptr, ",", &context), "cd");
    EXPECT_EQ(context, buf + 5);
}

TEST(StringToken, NullArguments)
{
    char buf[] = "a,b";
    // Starts at a known address, so that the check after the failing call can notice a change.
    char* context = buf;
    EXPECT_EQ(strtok_s(buf, ",", nullptr), nullptr);
    EXPECT_EQ(strtok_s(buf, nullptr, &context), nullptr);
    EXPECT_EQ(context, buf); /* untouched */
    EXPECT_STREQ(buf, "a,b");
    context = nullptr;
    // With neither a string nor a saved position there is nothing to continue from, so the result
    // is null.
    EXPECT_EQ(strtok_s(nullptr, ",", &context), nullptr);
    wchar_t* wcontext = nullptr;
    EXPECT_EQ(wcstok_s(nullptr, L",", &wcontext), nullptr);
    EXPECT_EQ(wcstok_s(nullptr, nullptr, &wcontext), nullptr);
}

/* Runs gets_s calls with the given sizes in a child whose standard input
   is a file holding input; returns one line per call ("<null>" for null). */
std::vector<std::string> GetsInChild(const std::string& input, const std::vector<size_t>& sizes)
{
    // mkstemp writes the final name into these arrays, so they must be writable; the child and the
    // clean-up use the changed names.
    char inPath[] = "/tmp/gets_s_inXXXXXX";
    char outPath[] = "/tmp/gets_s_outXXXXXX";
    int inFd = mkstemp(inPath);
    int outFd = mkstemp(outPath);
    if (inFd < 0 || outFd < 0) {
        ADD_FAILURE() << "mkstemp";
        return {};
    }
    if (write(inFd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
        ADD_FAILURE() << "write";
    }
    close(inFd);
    // Empties the stdio buffers before the fork, so the child does not inherit a copy of pending
    // output.
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (freopen(inPath, "r", stdin) == nullptr) {
            // _exit leaves without running the exit handlers and stdio flushing inherited from the
            // test process.
            _exit(3);
        }
        std::string report;
        for (size_t size : sizes) {
            std::vector<char> buf(size + 1, 'z');
            char* r = gets_s(buf.data(), size);
            // A result other than null or buf itself is reported as "<other>", so the returned
            // pointer is checked as well as the text.
            report += r == nullptr ? std::string("<null>") : (r == buf.data() ? std::string(r) : "<other>");
            report += '\n';
        }
        ssize_t w = write(outFd, report.data(), report.size());
        _exit(w == static_cast<ssize_t>(report.size()) ? 0 : 4);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(outFd);
    // Exit codes 3 (freopen failed) and 4 (short report) both end up as a failure here.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream out(outPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(out, line);) {
        lines.push_back(line);
    }
    unlink(inPath);
    unlink(outPath);
    return lines;
}

TEST(StringGets, LinesWithoutTheirEnds)
{
    // All carriage returns before a newline go with it, so "ends\r\r\n" yields "ends". The bare
    // newline yields an empty string, "last" is returned without a newline, and the sixth call
    // meets the end of input.
    std::vector<std::string> got =
        GetsInChild("x\r\nplain\nends\r\r\n\nlast", {10, 10, 10, 10, 10, 10});
    std::vector<std::string> want = {"x", "plain", "ends", "", "last", "<null>"};
    EXPECT_EQ(got, want);
}

TEST(StringGets, LongLineComesInPieces)
{
    /* size 4 takes three characters per call; the rest stays on the stream. */
    std::vector<std::string> got = GetsInChild("abcdefg\n", {4, 4, 4});
    std::vector<std::string> want = {"abc", "def", "g"};
    EXPECT_EQ(got, want);
}

TEST(StringGets, BadArguments)
{
    char buf[4];
    EXPECT_EQ(gets_s(nullptr, 4), nullptr);
    EXPECT_EQ(gets_s(buf, 0), nullptr);
    // One more than StringApi<char>::kLimit.
    EXPECT_EQ(gets_s(buf, 0x80000000UL), nullptr);
}

}  // namespace
