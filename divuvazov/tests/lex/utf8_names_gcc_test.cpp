// UTF-8 in running text beside gcc -E -P (C, its default mode): for code
// points over the whole range, each in the middle of a name, at its start
// and among a number's letters, the tokenizer's output (names with
// universal character names, other characters as they stand) equals gcc's,
// white space removed. The code points are every one up to U+30FF, where
// the allowed ranges change most, and from there a sample with the
// neighbours of the places where gcc's answer changes further up.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ExpandDriver.h"
#include "HostCommand.h"
#include "lex/StrLiteral.h"
#include "TempTree.h"
#include "TokenDriver.h"

namespace {

std::string Utf8(std::uint32_t codePoint)
{
    std::vector<unsigned char> bytes;
    StrLiteral::UnicodeToUTF8(codePoint, bytes);
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::uint32_t> CodePoints()
{
    std::vector<std::uint32_t> points;
    for (std::uint32_t c = 0xA0; c < 0x3100; ++c) {
        points.push_back(c);
    }
    for (std::uint32_t c = 0x3100; c < 0x110000; c += 251) {
        if (c < 0xD800 || c > 0xDFFF) {
            points.push_back(c);
        }
    }
    // Around the places further up where names' characters begin or end.
    for (std::uint32_t around : {0xD7FFu, 0xF8FFu, 0xFD3Du, 0xFDCFu, 0xFDEFu, 0xFE44u, 0xFE46u, 0xFFFDu}) {
        for (std::uint32_t c = around - 1; c <= around + 2; ++c) {
            if (c < 0xD800 || c > 0xDFFF) {
                points.push_back(c);
            }
        }
    }
    for (std::uint32_t plane = 1; plane <= 16; ++plane) {
        for (std::uint32_t c = plane * 0x10000 - 3; c <= plane * 0x10000 + 1; ++c) {
            points.push_back(c);
        }
    }
    points.push_back(0x10FFFF);
    return points;
}

// The text without line markers and white space.
std::string Squeezed(const std::string& text)
{
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (text[pos] != '#') {
            for (std::size_t i = pos; i < end; ++i) {
                if (text[i] != ' ' && text[i] != '\t') {
                    out.push_back(text[i]);
                }
            }
            out.push_back('\n');
        }
        pos = end + 1;
    }
    return out;
}

}  // namespace

TEST(Utf8NamesGcc, CodePointsInNamesAndOutsideThemAsGccReadsThem)
{
    if (!HostHasGcc()) {
        GTEST_FAIL() << "gcc is needed";
    }
    std::string source;
    for (std::uint32_t c : CodePoints()) {
        const std::string ch = Utf8(c);
        source += "a" + ch + "b " + ch + "x 1" + ch + "\n";
    }
    // gcc fails on the combining marks at the start of a name (it reads
    // them as a name's all the same): only its text counts.
    bool ok = false;
    const std::string gcc = ExpandDriver::Gcc(source, ok);
    ASSERT_FALSE(gcc.empty());

    TempTree tree;
    TokenDriver driver;
    ASSERT_EQ(driver.Run(tree.Write("main.c", source), tree.Path("out.i")), 0);
    const std::string ours = Squeezed(ReadWholeFile(tree.Path("out.i")));
    const std::string theirs = Squeezed(gcc);
    if (ours == theirs) {
        return;
    }
    // The first line that differs.
    std::size_t start = 0;
    std::size_t line = 1;
    for (std::size_t i = 0; i < ours.size() && i < theirs.size() && ours[i] == theirs[i]; ++i) {
        if (ours[i] == '\n') {
            start = i + 1;
            ++line;
        }
    }
    ADD_FAILURE() << "line " << line << ": " << ours.substr(start, ours.find('\n', start) - start) << " where gcc has "
                  << theirs.substr(start, theirs.find('\n', start) - start);
}
