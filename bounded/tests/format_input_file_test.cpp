/*
 * fscanf_s and fwscanf_s over files with and without a byte-order mark:
 * the result, the values and where the stream stands after the call; the
 * character-at-a-time sources (pipes, standard input) beside them.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bounded/bounded.h"

using namespace std::string_literals;

namespace {

/* A file with the given bytes, opened for reading; removed at the end. */
class InputFile {
public:
    explicit InputFile(const std::string& bytes)
    {
        // mkstemp writes the chosen name over the XXXXXX, so the template has to be a writable
        // array, and path_ is copied from it only after the call.
        char path[] = "/tmp/fscanf_s_XXXXXX";
        int fd = mkstemp(path);
        if (fd < 0) {
            throw std::runtime_error("mkstemp");
        }
        path_ = path;
        if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            throw std::runtime_error("write");
        }
        // The descriptor only served to fill the file. Opening it again by name gives a stream
        // that starts at offset 0 with nothing buffered.
        close(fd);
        file_ = fopen(path, "rb");
    }
    ~InputFile()
    {
        if (file_ != nullptr) {
            fclose(file_);
        }
        // The name has to last as long as the object: InChildWithStdin has a child open the file
        // by path() while the parent still holds the InputFile.
        unlink(path_.c_str());
    }
    FILE* get() { return file_; }
    const std::string& path() const { return path_; }

    /* Everything from the current position on. */
    std::string Rest()
    {
        std::string rest;
        // c is an int so that a 0xFF byte, as in the byte-order marks, stays distinct from EOF.
        // The loop leaves the stream at its end, so ftell has to be asked before Rest().
        for (int c = fgetc(file_); c != EOF; c = fgetc(file_)) {
            rest.push_back(static_cast<char>(c));
        }
        return rest;
    }

private:
    std::string path_;
    FILE* file_ = nullptr;
};

/* The raw 4-byte characters of a wide text. */
std::string WideBytes(const std::wstring& w)
{
    // The length is passed explicitly because most bytes of such a text are zero; a constructor
    // that looks for a terminator would stop inside the first character.
    return std::string(reinterpret_cast<const char*>(w.data()), w.size() * sizeof(wchar_t));
}

// A number of -1 and an empty word are the values the test sets before the call, so in a row they
// mean that nothing was stored there.
struct NarrowFileCase {
    const char* name;
    std::string content;
    long startAt; /* the position before the call */
    const char* format;
    int result;
    int number;
    const char* word;
    long positionAfter; /* -1: at the end of the file */
};

// Positions count bytes from the start of the file, the mark included: "42 abc" ends at 6, behind
// a three-byte mark at 9, and 3 + 3000 + 2 gives 3005. The overlong word stops at 15, as 16 units
// hold 15 characters and the terminator. An incomplete mark is ordinary input, on which %d fails
// at 0. Literals are split after the mark because a hex escape would otherwise take in the digits
// that follow.
const NarrowFileCase kNarrowFileCases[] = {
    {"plain", "42 abc tail"s, 0, "%d %s", 2, 42, "abc", 6},
    {"utf-8 mark dropped", "\xEF\xBB\xBF" "42 abc tail"s, 0, "%d %s", 2, 42, "abc", 9},
    {"mark only at the start", "xx\xEF\xBB\xBF" "7 q"s, 2, "%d %s", 0, -1, "", 2},
    {"incomplete mark kept", "\xEF\xBB" "5 x"s, 0, "%d %s", 0, -1, "", 0},
    {"stops behind the number", "12 34"s, 0, "%d", 1, 12, "", 2},
    {"stops on a mismatch", "12;34"s, 0, "%d,%s", 1, 12, "", 2},
    {"ends at the end of the file", "42"s, 0, "%d %s", 1, 42, "", -1},
    {"white space only", "   "s, 0, "%d", -1, -1, "", -1},
    {"empty file", ""s, 0, "%d", -1, -1, "", -1},
    {"mark only", "\xEF\xBB\xBF"s, 0, "%d", -1, -1, "", -1},
    {"field across the block boundary", std::string(1020, ' ') + "abcdefghij x", 0, "%s", 1, -1, "abcdefghij", 1030},
    {"many blocks", std::string(3000, 'a') + " 5 rest", 0, "%*s %d", 1, 5, "", 3002},
    {"mark and many blocks", "\xEF\xBB\xBF" + std::string(3000, 'a') + " 5 rest", 0, "%*s %d", 1, 5, "", 3005},
    {"field too long for its destination", "waytoolongforthebuffer 1"s, 0, "%s", 0, -1, "", 15},
    {"started inside the file", "1 2 3"s, 2, "%d", 1, 2, "", 3},
};

TEST(FormatInputFile, NarrowResultsValuesAndPosition)
{
    for (const NarrowFileCase& c : kNarrowFileCases) {
        SCOPED_TRACE(c.name);
        InputFile file(c.content);
        ASSERT_NE(file.get(), nullptr);
        ASSERT_EQ(fseek(file.get(), c.startAt, SEEK_SET), 0);
        int number = -1;
        char word[16] = "";
        // The argument list has to match the format, so the format text picks the call. Formats
        // not named here, "%d" and "%*s %d", store one int; a new row with another shape needs its
        // own branch.
        int r = std::string(c.format) == "%d %s" || std::string(c.format) == "%d,%s"
                    ? fscanf_s(file.get(), c.format, &number, word, 16U)
                : std::string(c.format) == "%s" ? fscanf_s(file.get(), c.format, word, 16U)
                                                : fscanf_s(file.get(), c.format, &number);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(number, c.number);
        EXPECT_STREQ(word, c.word);
        long want = c.positionAfter < 0 ? static_cast<long>(c.content.size()) : c.positionAfter;
        // Position and remaining bytes are checked separately: ftell shows the offset reported,
        // Rest() shows that reading really resumes there.
        EXPECT_EQ(ftell(file.get()), want);
        /* The stream goes on right behind the last character consumed. */
        EXPECT_EQ(file.Rest(), c.content.substr(static_cast<size_t>(want)));
    }
}

TEST(FormatInputFile, SuccessiveCallsGoOnWhereTheLastStopped)
{
    InputFile file("\xEF\xBB\xBF" "1 2 3\n4 five"s);
    std::vector<int> got;
    int v = 0;
    // The mark is dropped by the first call only; later calls start inside the file. The loop ends
    // when %d meets "five" and returns 0 without consuming the 'f', which is why the following %s
    // still gets the whole word.
    while (fscanf_s(file.get(), "%d", &v) == 1) {
        got.push_back(v);
    }
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4}));
    char word[8];
    EXPECT_EQ(fscanf_s(file.get(), "%s", word, 8U), 1);
    EXPECT_STREQ(word, "five");
    EXPECT_EQ(fscanf_s(file.get(), "%s", word, 8U), -1);
    EXPECT_TRUE(feof(file.get()));
}

TEST(FormatInputFile, StreamWithoutPositionIsReadCharacterByCharacter)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const char text[] = "12 ab rest";
    ASSERT_EQ(write(fds[1], text, sizeof(text) - 1), static_cast<ssize_t>(sizeof(text) - 1));
    // With the only write end closed, the reader gets an end of file after the ten bytes instead
    // of waiting for more.
    close(fds[1]);
    FILE* in = fdopen(fds[0], "r");
    ASSERT_NE(in, nullptr);
    int number = 0;
    char word[4];
    EXPECT_EQ(fscanf_s(in, "%d %s", &number, word, 4U), 2);
    EXPECT_EQ(number, 12);
    EXPECT_STREQ(word, "ab");
    /* The character that ended the field was handed back. */
    EXPECT_EQ(fgetc(in), ' ');
    fclose(in);
}

struct WideFileCase {
    const char* name;
    std::string content;
    int result;
    int number;
    const wchar_t* word;
    long positionAfter; /* -1: at the end of the file */
};

// Offsets are bytes at four per character: "42 abc" is 6 * 4 = 24, plus 4 or 2 for the mark. FF FE
// counts as a four-byte mark only when 00 00 follows; before "7 z" the next bytes are 37 00, so
// two are dropped and the end is 2 + 3 * 4 = 14. A trailing partial character is consumed, leaving
// the stream at the end of the file.
const WideFileCase kWideFileCases[] = {
    {"plain", WideBytes(L"42 abc tail"), 2, 42, L"abc", 24},
    {"utf-32 little-endian mark drops four bytes", "\xFF\xFE\x00\x00"s + WideBytes(L"42 abc tail"), 2, 42, L"abc",
     28},
    {"FE FF drops two bytes", "\xFE\xFF"s + WideBytes(L"42 abc tail"), 2, 42, L"abc", 26},
    {"FF FE without 00 00 drops two bytes", "\xFF\xFE"s + WideBytes(L"7 z"), 2, 7, L"z", 14},
    {"trailing partial character", WideBytes(L"42") + "\x20\x00"s, 1, 42, L"", -1},
    {"mark only", "\xFF\xFE\x00\x00"s, -1, -1, L"", -1},
    {"characters across blocks", "\xFE\xFF"s + WideBytes(std::wstring(300, L'a') + L" 9 x"), 2, 9,
     L"", 2 + 4 * 302},
};

TEST(FormatInputFile, WideResultsValuesAndPosition)
{
    for (const WideFileCase& c : kWideFileCases) {
        SCOPED_TRACE(c.name);
        InputFile file(c.content);
        ASSERT_NE(file.get(), nullptr);
        int number = -1;
        wchar_t word[8] = L"";
        // The row is picked by its name, so renaming it changes the call. Its suppressed field is
        // not counted and the call returns 1; adding 1 fits the 2 in the table, and word stays
        // empty.
        int r = std::string(c.name) == "characters across blocks"
                    ? fwscanf_s(file.get(), L"%*ls %d", &number) + 1
                    : fwscanf_s(file.get(), L"%d %ls", &number, word, 8U);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(number, c.number);
        EXPECT_STREQ(word, c.word);
        long want = c.positionAfter < 0 ? static_cast<long>(c.content.size()) : c.positionAfter;
        EXPECT_EQ(ftell(file.get()), want);
        EXPECT_EQ(file.Rest(), c.content.substr(static_cast<size_t>(want)));
    }
}

/* Runs body in a child whose standard input is a file with input; returns
   what the child wrote to its output file. */
template <typename Body>
std::string InChildWithStdin(const std::string& input, Body body)
{
    InputFile in(input);
    char outPath[] = "/tmp/scanf_s_outXXXXXX";
    int outFd = mkstemp(outPath);
    if (outFd < 0) {
        // ASSERT macros return without a value and cannot be used in a function that returns a
        // string, hence the recorded failure and the empty report.
        ADD_FAILURE() << "mkstemp";
        return {};
    }
    // Flushing before the fork keeps pending output from being copied into the child's stdio
    // buffers.
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (freopen(in.path().c_str(), "r", stdin) == nullptr) {
            _exit(3);
        }
        std::string report = body();
        ssize_t w = write(outFd, report.data(), report.size());
        // _exit skips destructors and exit handlers, so the child neither removes the parent's
        // files nor runs the test program's shutdown. Status 3 means standard input could not be
        // replaced, 4 that the report was not written in full.
        _exit(w == static_cast<ssize_t>(report.size()) ? 0 : 4);
    }
    int status = 0;
    // The output file is complete only once the child has ended, so the wait comes before the
    // read.
    waitpid(pid, &status, 0);
    close(outFd);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream out(outPath);
    std::string report((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
    unlink(outPath);
    return report;
}

TEST(FormatInputFile, StandardInput)
{
    std::string report = InChildWithStdin("12 ab 34 cd\n", [] {
        int a = 0;
        int b = 0;
        char w1[4];
        char w2[4];
        int r1 = scanf_s("%d %s", &a, w1, 4U);
        /* fscanf_s hands standard input to scanf_s. */
        int r2 = fscanf_s(stdin, "%d%s", &b, w2, 4U);
        // The second scan stops behind "cd", so the next character is the newline, reported as 10.
        int next = fgetc(stdin);
        return std::to_string(r1) + " " + std::to_string(a) + " " + w1 + " " + std::to_string(r2) + " " +
               std::to_string(b) + " " + w2 + " " + std::to_string(next);
    });
    EXPECT_EQ(report, "2 12 ab 2 34 cd 10");
}

TEST(FormatInputFile, WideStandardInput)
{
    // The input is plain one-byte text here, unlike the four-byte characters of the wide files.
    // The second call meets 'z', returns 0 and leaves a at 7.
    std::string report = InChildWithStdin("7 xy z", [] {
        int a = 0;
        wchar_t w[4];
        int r = wscanf_s(L"%d %ls", &a, w, 4U);
        int r2 = fwscanf_s(stdin, L"%d", &a);
        char narrow[8] = "";
        wcstombs(narrow, w, sizeof(narrow));
        return std::to_string(r) + " " + std::to_string(a) + " " + narrow + " " + std::to_string(r2);
    });
    EXPECT_EQ(report, "2 7 xy 0");
}

}  // namespace
