/*
 * The conformance runner's comparisons and its exemption file: what counts
 * as the same text, what is reported, and which exemption files are refused.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "Compare.h"
#include "Exemptions.h"

namespace {

using namespace Conformance;

// One row of the comparison table. The first five values after the name go to CompareText in this
// order, so swapping engine and gcc would turn round both the drift direction and the report.
struct TextCase {
    const char* name;
    const char* engine;
    const char* gcc;
    bool dropNull;
    // How far an engine number may lie above gcc's; 0 demands equality. With 20, 1976 against 1973
    // passes (3 over), 1999 fails (26 over) and 1970 fails because it lies below. A number that
    // ends an identifier counts too, as in check548 against check545, provided the part before it
    // is the same.
    unsigned drift;
    // Takes \? in an engine literal as a plain ?. Escapes pair up from the left: in a\\? the
    // second backslash belongs to the first, so the text still differs from a\?.
    bool unescape;
    const char* expected; // empty: the texts agree; otherwise a part of the report
};

// Texts are compared token by token, so line breaks, blanks and line markers outside literals
// don't matter, while a reported line number counts in gcc's text. Quoted dates and times such as
// "17:30:59" and "17:31:00" agree by shape, since __DATE__ and __TIME__ change between two
// compiler runs. "17:30" has another shape, and an unquoted 17:30:59 is compared as it stands.
const TextCase TEXT_CASES[] = {
    {"markers_and_blanks", "# 1 \"a.c\"\nint  a ;\n\n# 7 a.c 2\nint b;\n", "int a;\nint b;\n", false, 0, false, ""},
    {"white_space_inside_lines", "f ( x ,y ) ;\n", "f(x, y);\n", false, 0, false, ""},
    // Inside literals white space counts as it stands; digit separators
    // open no literal.
    {"white_space_inside_literals", "s = \"1,2\";\n", "s = \"1, 2\";\n", false, 0, false,
     "gcc line 1"},
    {"white_space_inside_character_literals", "c = ' ';\n", "c = '';\n", false, 0, false, "gcc line 1"},
    {"literals_with_prefixes_and_escapes", "s = L\"a \\\" b\" u8 \"c\" ;\n", "s=L\"a \\\" b\"u8\"c\";\n", false, 0,
     false, ""},
    {"escaped_quote_keeps_the_literal_open", "s = \"a\\\"b c\";\n", "s = \"a\\\"bc\";\n", false, 0, false,
     "gcc line 1"},
    {"digit_separators_open_no_literal", "n = 10'000 + 0x7F'FF, c = 'x' ;\n", "n=10'000+0x7F'FF,c='x';\n", false,
     0, false, ""},
    {"raw_string_over_lines", "r = R\"d(a \" b\n c )d\" ;\n", "r=R\"d(a \" b\n c )d\";\n", false, 0, false, ""},
    {"raw_string_white_space_counts", "r = R\"(a  b)\";\n", "r = R\"(a b)\";\n", false, 0, false, "gcc line 1"},
    {"first_differing_token", "int a;\nlong b;\n", "int a;\nshort b;\n", false, 0, false,
     "gcc line 2: gcc 'short' engine 'long'"},
    {"engine_text_longer", "int a; int b;\n", "int a;\n", false, 0, false, "gcc '<end of text>' engine 'int'"},
    {"null_directive_kept_without_flag", "#\nint a;\n", "int a;\n", false, 0, false, "engine '#'"},
    {"null_directive_dropped", "#  \n  #\nint a;\n", "int a;\n", true, 0, false, ""},
    {"pragma_is_no_null_directive", "#pragma once\nint a;\n", "int a;\n", true, 0, false, "engine '#'"},
    {"line_drift_within_bound", "x(\"f\", 1976);\ncheck548 y;\n", "x(\"f\", 1973);\ncheck545 y;\n", false, 20, false,
     ""},
    {"line_drift_beyond_bound", "x(1999);\n", "x(1973);\n", false, 20, false, "gcc '1973' engine '1999'"},
    {"line_drift_only_upwards", "x(1970);\n", "x(1973);\n", false, 20, false, "gcc '1973' engine '1970'"},
    {"line_drift_not_listed", "x(1974);\n", "x(1973);\n", false, 0, false, "gcc '1973' engine '1974'"},
    {"line_drift_needs_same_prefix", "checkA548 y;\n", "checkB545 y;\n", false, 20, false, "checkB545"},
    {"question_marks_unescaped", "s(\"a\\?b\");\n", "s(\"a?b\");\n", false, 0, true, ""},
    {"question_marks_kept_without_flag", "s(\"a\\?b\");\n", "s(\"a?b\");\n", false, 0, false, "gcc line 1"},
    {"escaped_backslash_before_question_mark", "s(\"a\\\\?\");\n", "s(\"a\\?\");\n", false, 0, true,
     "gcc line 1"},
    {"clock_literals_by_shape", "d = \"Dec  5 2026\", t = \"17:30:59\", s = \"\\\"09:00:00\\\"\";\n",
     "d = \"Dec 16 2026\", t = \"17:31:00\", s = \"\\\"09:00:01\\\"\";\n", false, 0, false, ""},
    {"clock_literal_of_another_shape", "t = \"17:30:59\";\n", "t = \"17:30\";\n", false, 0, false, "gcc line 1"},
    {"clock_shape_only_in_literals", "t = 17:30:59;\n", "t = 17:31:00;\n", false, 0, false, "gcc line 1"},
};

class TextCompare : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextCompare, AgreesOrReportsTheFirstDifference)
{
    const TextCase& c = GetParam();
    std::string report = CompareText(c.engine, c.gcc, c.dropNull, c.drift, c.unescape);
    // Agreement needs its own check: find("") succeeds at position 0 in whatever report comes
    // back, so the search below would pass even for texts that differ.
    if (std::string(c.expected).empty()) {
        EXPECT_EQ(report, "");
    } else {
        EXPECT_NE(report.find(c.expected), std::string::npos) << report;
    }
}

// The row name becomes part of the test name, so googletest needs it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TextCompare, ::testing::ValuesIn(TEXT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Dependencies, ContinuationsEscapedBlanksAndTheSourceLeftOut)
{
    std::string text = "a.o: /tmp/x.c /usr/include/stdio.h \\\n /usr/include/../include/stdlib.h\\\n"
                       " /tmp/with\\ blank.h\n";
    std::set<std::string> files = ReadDependencies(text, "/tmp/x.c");
    EXPECT_EQ(files.count("/tmp/x.c"), 0u);
    EXPECT_EQ(files.count("/usr/include/stdio.h"), 1u);
    EXPECT_EQ(files.count("/usr/include/stdlib.h"), 1u) << "paths are made canonical";
    EXPECT_EQ(files.count("/tmp/with blank.h"), 1u);
    // The exact size shows that neither the target "a.o:" nor a stray backslash was taken for a
    // file.
    EXPECT_EQ(files.size(), 3u);
}

// The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
// before the path is returned. A second call with the same name overwrites the first text.
std::string WriteTemp(const std::string& name, const std::string& text)
{
    std::string path = ::testing::TempDir() + name;
    std::ofstream(path) << text;
    return path;
}

TEST(Blocks, LinesMustHoldTheDirectivesTheJsonNames)
{
    // The line numbers used below: 1 is #ifdef, 2 is "int a;", 3 is #elif, 4 is #else and 5 is
    // #endif.
    std::string source = WriteTemp("conf_blocks.h", "#ifdef __x86_64__\nint a;\n#  elif defined(__arm__)\n"
                                                     "#else\n#endif\n");
    // Builds the JSON for one block with the given directive lines. The path is pasted in
    // unescaped, so it must hold no quote or backslash.
    auto json = [&](int start, int elif, int elseLine, int end) {
        return "{\"blockListInFile\":[{\"blockList\":[{\"archType\":[1],\"blockType\":3,\"elifLine\":[" +
               std::to_string(elif) + "],\"elseLine\":" + std::to_string(elseLine) +
               ",\"elseType\":[],\"endLine\":" + std::to_string(end) + ",\"fileName\":\"" + source +
               "\",\"startLine\":" + std::to_string(start) + "}],\"fileName\":\"" + source +
               "\"}],\"includeFileList\":[\"" + source + "\"],\"usedMacroList\":[]}";
    };
    std::set<std::string> includes;
    EXPECT_EQ(CheckJson(json(1, 3, 4, 5), includes), "");
    EXPECT_EQ(includes.count(Canonical(source)), 1u);
    // Each call moves one number off its directive: start 2 is "int a;", elif 4 is the #else, and
    // end 9 lies past the five lines.
    EXPECT_NE(CheckJson(json(2, 3, 4, 5), includes).find("expected #if"), std::string::npos);
    EXPECT_NE(CheckJson(json(1, 4, 4, 5), includes).find("expected #elif"), std::string::npos);
    EXPECT_NE(CheckJson(json(1, 3, 4, 9), includes).find("no such line"), std::string::npos);
    EXPECT_NE(CheckJson("[1,2]", includes), "");
    // "#elifdef" and "#elifndef" are "#elif" lines.
    std::string elifdef = WriteTemp("conf_elifdef.h", "#ifdef A\n#elifdef B\n#elifndef C\n#endif\n");
    std::string twoElifs = "{\"blockListInFile\":[{\"blockList\":[{\"archType\":[1],\"blockType\":2,"
                           "\"elifLine\":[2,3],\"elseLine\":null,\"elseType\":[],\"endLine\":4,\"fileName\":\"" +
                           elifdef + "\",\"startLine\":1}],\"fileName\":\"" + elifdef +
                           "\"}],\"includeFileList\":[],\"usedMacroList\":[]}";
    // The null elseLine stands for a block without #else, and both elif lines, 2 and 3, must be
    // accepted.
    EXPECT_EQ(CheckJson(twoElifs, includes), "");
    // One header under two spellings of its path.
    const std::string twice = "{\"blockListInFile\":[],\"includeFileList\":[\"/a/x/y.h\",\"/a/b/../x/y.h\"],"
                              "\"usedMacroList\":[]}";
    // Both spellings reduce to /a/x/y.h; the message quotes the second one as it was written.
    EXPECT_NE(CheckJson(twice, includes).find("names /a/b/../x/y.h twice"), std::string::npos);
}

TEST(ExemptionFile, EveryEntryNeedsAKnownKindAValueAndAReason)
{
    struct Case {
        const char* text;
        bool ok;
    };
    // The refused entries, in order: no reason, unknown kind, no value, a section name used twice,
    // unknown language, and a key before the first section. The engine-null-directives entry loads
    // without a value because that kind is a plain switch.
    const Case cases[] = {
        {"[a]\nkind = gcc-define\nvalue = X=1\nreason = why\n", true},
        {"[a]\nkind = gcc-define\nvalue = X=1\n", false},
        {"[a]\nkind = no-such-kind\nvalue = X\nreason = why\n", false},
        {"[a]\nkind = skip-include\nreason = why\n", false},
        {"[a]\nkind = engine-null-directives\nreason = why\n", true},
        {"[a]\nkind = gcc-undef\nvalue = X\nreason = why\n[a]\nkind = gcc-undef\nvalue = Y\nreason = w\n", false},
        {"[a]\nkind = gcc-undef\nlang = fortran\nvalue = X\nreason = why\n", false},
        {"kind = gcc-undef\n", false},
    };
    // Every case gets a fresh object, and its text is loaded before the next case overwrites the
    // shared file.
    for (const Case& c : cases) {
        Exemptions exemptions;
        std::string error;
        EXPECT_EQ(exemptions.Load(WriteTemp("conf_exemptions.txt", c.text), error), c.ok) << c.text << error;
    }
}

TEST(ExemptionFile, MatchingByPartOrByEnd)
{
    Exemptions exemptions;
    std::string error;
    // ASSERT stops the test here, as the lookups below mean nothing without both entries loaded.
    ASSERT_TRUE(exemptions.Load(WriteTemp("conf_match.txt", "[src]\nkind = skip-include\nvalue = *.c\nreason = r\n"
                                                            "[predef]\nkind = skip-include\nlang = c\n"
                                                            "value = /stdc-predef.h\nreason = r\n"),
                                error))
        << error;
    EXPECT_NE(exemptions.Matching("skip-include", "c++", "/src/lib/a.c"), nullptr);
    EXPECT_EQ(exemptions.Matching("skip-include", "c++", "/usr/include/c++/12/cstdio"), nullptr);
    // "*.c" can't match a path ending in .h, so this hit comes from the second entry by its
    // contained text. The same path gives null for c++ because that entry is limited to lang = c.
    EXPECT_NE(exemptions.Matching("skip-include", "c", "/usr/include/stdc-predef.h"), nullptr);
    EXPECT_EQ(exemptions.Matching("skip-include", "c++", "/usr/include/stdc-predef.h"), nullptr);
}

// The listed exemptions of the repository are themselves well formed.
TEST(ExemptionFile, TheRepositoryFileLoads)
{
    Exemptions exemptions;
    std::string error;
    EXPECT_TRUE(exemptions.Load(CONFORMANCE_EXEMPTIONS, error)) << error;
}

} // namespace
