// Sources on which gcc -E fails or warns, beside the host's gcc: a run fails
// where gcc fails, with gcc's message, and names the file and line that
// gcc names; a run that gcc passes with a warning passes with the same
// warning on the same line and gives gcc's text (white space and line
// markers removed).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "HostCommand.h"
#include "cond_run_driver.h"

namespace {

using namespace std::string_view_literals;

struct DiagnosticCase {
    const char* name;
    std::string_view source;  // main.c; may hold a byte 0
    const char* level;        // "error" or "warning", as gcc says it
    const char* message;      // gcc's message, as the log has it
};

// The line of the first of gcc's diagnostics "main.c:LINE:COL: level: message";
// 0 when gcc gave none such.
unsigned GccLineOf(const std::string& diagnostics, const std::string& level, const std::string& message)
{
    const std::string tail = ": " + level + ": " + message + "\n";
    const std::size_t at = diagnostics.find(tail);
    if (at == std::string::npos) {
        return 0;
    }
    const std::size_t lineStart = diagnostics.rfind('\n', at) + 1;  // npos + 1 is 0
    const std::string head = diagnostics.substr(lineStart, at - lineStart);  // main.c:LINE:COL
    if (head.rfind("main.c:", 0) != 0) {
        return 0;
    }
    return static_cast<unsigned>(std::stoul(head.substr(7)));
}

class GccDiagnosticsTest : public ::testing::TestWithParam<DiagnosticCase> {};

TEST_P(GccDiagnosticsTest, SameOutcomeAsGcc)
{
    ASSERT_TRUE(HostGccInstalled()) << "the comparison needs the host's gcc";
    const DiagnosticCase& c = GetParam();
    const std::map<std::string, std::string> files = {{"main.c", std::string(c.source)}};
    TempTree tree;
    const std::string source = tree.Write("main.c", std::string(c.source));
    const HostGccRun gcc = RunHostGccE(tree.Root(), "main.c");
    const unsigned line = GccLineOf(gcc.diagnostics, c.level, c.message);
    ASSERT_NE(line, 0u) << gcc.diagnostics;

    CondRun run = RunCondSource(files);
    const std::string place = "main.c:" + std::to_string(line);
    if (std::string(c.level) == "error") {
        ASSERT_NE(gcc.status, 0);
        EXPECT_EQ(run.rc, -1);
        ASSERT_FALSE(run.errors.empty());
        EXPECT_EQ(run.errors.front(), c.message);
        // The run names where it stopped, as gcc does.
        const std::string stop = run.errors.back();
        const std::string wanted = place + ": " + c.message;
        EXPECT_EQ(stop.rfind("The run stops at ", 0), 0u) << stop;
        EXPECT_TRUE(stop.size() >= wanted.size() &&
                    stop.compare(stop.size() - wanted.size(), wanted.size(), wanted) == 0)
            << stop;
        return;
    }
    ASSERT_EQ(gcc.status, 0) << gcc.diagnostics;
    EXPECT_EQ(run.rc, 0) << ::testing::PrintToString(run.errors);
    bool found = false;
    for (const std::string& w : run.warnings) {
        const std::string prefix = std::string(c.message) + ". In file(";
        const std::string suffix = "main.c), line(" + std::to_string(line) + ").";
        found = found || (w.rfind(prefix, 0) == 0 && w.size() >= prefix.size() + suffix.size() &&
                          w.compare(w.size() - suffix.size(), suffix.size(), suffix) == 0);
    }
    EXPECT_TRUE(found) << "line " << line << ": " << ::testing::PrintToString(run.warnings);
    EXPECT_EQ(SqueezedLines(run.text), SqueezedLines(gcc.text)) << run.text;
}

const DiagnosticCase kCases[] = {
    // A second "#else", or an "#elif" after one, whichever group was taken
    // and in skipped text too.
    {"else_after_else", "#if 1\nint a;\n#else\n#else\n#endif\n", "error", "#else after #else"},
    {"elif_after_else", "#if 0\n#else\n#elif 1\n#endif\n", "error", "#elif after #else"},
    {"elif_after_else_in_skipped_group", "#if 0\n#if 1\n#else\n#elif 1\n#endif\n#endif\n", "error",
     "#elif after #else"},
    // "#line" numbers gcc refuses; the number from a macro is named as
    // the macro gives it.
    {"line_name_not_number", "int a;\n#line x\n", "error", "\"x\" after #line is not a positive integer"},
    {"line_hexadecimal", "#line 0x10\n", "error", "\"0x10\" after #line is not a positive integer"},
    {"line_suffix", "#line 10u\n", "error", "\"10u\" after #line is not a positive integer"},
    {"line_exponent", "#line 1e3\n", "error", "\"1e3\" after #line is not a positive integer"},
    {"line_negative", "#line -1\n", "error", "\"-\" after #line is not a positive integer"},
    {"line_number_from_macro", "#define N 0x10\n#line N\n", "error", "\"0x10\" after #line is not a positive integer"},
    {"line_file_not_string", "#line 5 x\n", "error", "\"x\" is not a valid filename"},
    // gcc wraps a number beyond 32 bits, with its warning.
    {"line_number_wraps", "#line 4294967297\nint l = __LINE__;\n", "warning", "line number out of range"},
    {"line_number_of_twenty_digits", "#line 99999999999999999999\nint l = __LINE__;\n", "warning",
     "line number out of range"},
    // A byte 0 in the file name: the name ends there, as gcc reads it.
    {"line_file_with_nul", "#line 5 \"a\0b.c\"\nconst char* f = __FILE__; int l = __LINE__;\n"sv, "warning",
     "null character(s) preserved in literal"},
    {"string_with_nul", "const char* s = \"x\0y\";\n"sv, "warning", "null character(s) preserved in literal"},
    // Lone quotes: in text, in a skipped group, in "#warning" and "#error"
    // messages; the rest of the line is one token, written as it stands.
    {"apostrophe_in_text", "int a;\nit's here\nint b;\n", "warning", "missing terminating ' character"},
    {"double_quote_in_text", "say \"hi there\nint b;\n", "warning", "missing terminating \" character"},
    {"apostrophe_in_macro_text", "#define MSG don't\nMSG MSG x\n", "warning", "missing terminating ' character"},
    {"apostrophe_in_skipped_group", "#if 0\nwe don't build this\n#endif\nint a;\n", "warning",
     "missing terminating ' character"},
    {"apostrophe_in_warning", "#warning it's done\nint a;\n", "warning", "missing terminating ' character"},
    {"apostrophe_in_skipped_error", "#if 0\n#error it's here\n#endif\nint a;\n", "warning",
     "missing terminating ' character"},
    {"apostrophe_in_macro_argument", "#define F(x) [x]\nF(it's\n)\n", "warning", "missing terminating ' character"},
};

INSTANTIATE_TEST_SUITE_P(Sources, GccDiagnosticsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DiagnosticCase>& info) { return info.param.name; });

}  // namespace
