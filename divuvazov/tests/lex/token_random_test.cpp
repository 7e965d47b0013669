// Random sources through the tokenizer under the sanitizers: whatever the
// bytes, a run ends (with 0 or -1), the output is switched on again and no
// macro is left marked as being expanded.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "LogCapture.h"
#include "TempTree.h"
#include "TokenDriver.h"

namespace {

// Pieces that reach every branch of the tokenizer.
const char* const kPieces[] = {
    "F", "G", "O", "E", "SELF", "PAIR", "x", "R", "u8", "L", "U", "u", "ERR", "__LINE__", "__COUNTER__",
    "_Pragma", "(", ")", ",", " ", "\t", "\n", "\\\n", "/*", "*/", "//", "/", "\"", "'", "R\"(", ")\"",
    "0", "10'000", "0x1F", "1.5", ".", "...", "+", "-", "->", "<", ">", "<<=", "=", "!", "&", "|", "#",
    "##", "#define X 1\n", "#undef O\n", "\xFB", "\xFC", "\xFD", std::string("\0", 1).c_str(), "`", "\\",
    "\xFE", "@", "$", "?", ":", ";", "[", "]", "{", "}",
};

std::string Piece(std::size_t i)
{
    // The byte 0 piece is a C string of length 0: spell it out.
    const char* p = kPieces[i];
    return *p == '\0' ? std::string(1, '\0') : std::string(p);
}

TEST(TokenRandom, AnySourceEndsWithTheStateRestored)
{
    std::mt19937 random(20261215);
    const std::size_t pieceCount = sizeof kPieces / sizeof kPieces[0];
    std::uniform_int_distribution<std::size_t> pick(0, pieceCount - 1);
    std::uniform_int_distribution<int> length(1, 60);
    TempTree t;
    int succeeded = 0;
    int failed = 0;
    for (int round = 0; round < 400; ++round) {
        std::string source;
        for (int n = length(random); n > 0; --n) {
            source += Piece(pick(random));
        }
        SCOPED_TRACE(testing::PrintToString(source));
        LogCapture::Clear();
        TokenDriver driver;
        for (const char* d : {"F(x) [x]", "G F", "O one", "E", "SELF SELF + 1", "PAIR(a, ...) a __VA_ARGS__"}) {
            ASSERT_EQ(driver.Define(d), 0);
        }
        ASSERT_EQ(driver.Open(t.Write("main.c", source), t.Path("out.i")), 0);
        const int rc = driver.Process();
        EXPECT_TRUE(rc == 0 || rc == -1);
        (rc == 0 ? succeeded : failed)++;
        if (rc == -1) {
            EXPECT_FALSE(LogCapture::Texts("ERROR").empty());
        }
        EXPECT_TRUE(driver.out.IsOutput());
        for (const auto& [name, info] : driver.table.GetIdentifies()) {
            EXPECT_EQ(info.typeMask & Divuvazov::IDENTIFY_EXPANDING, 0u) << name;
        }
    }
    // The pieces reach both ends of a run.
    EXPECT_GT(succeeded, 40);
    EXPECT_GT(failed, 40);
}

}  // namespace
