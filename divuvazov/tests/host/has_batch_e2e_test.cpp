/*
 * The __has_ questions of a run answered together: the scan of file bytes
 * for candidate questions, batches whose every answer is the one the
 * question alone gets (through a stand-in host that rejects some names and
 * through the machine's gcc), and the host runs that a run then costs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "FakeGcc.h"
#include "HostCommand.h"
#include "SchedHarness.h"
#include "host/HasOperatorBatch.h"
#include "host/HostCompilerAnswers.h"
#include "host/HostQueryCache.h"
#include "macro/HasOperatorNameScan.h"

namespace {

using Divuvazov::HasOperatorQuery;
using Questions = std::vector<HasOperatorQuery>;

std::string Show(const Questions& questions)
{
    std::string text;
    for (const HasOperatorQuery& q : questions) {
        text += std::string(q.op) + "(" + q.name + ") ";
    }
    return text;
}

TEST(HasOperatorScan, FindsTheOperatorsAndTheirWrappers)
{
    struct Case {
        const char* bytes;
        const char* found;
    };
    const Case cases[] = {
        {"#if __has_builtin(__builtin_expect)\n", "__has_builtin(__builtin_expect) "},
        {"#if X || __glibc_has_attribute (__nonnull__)\n", "__has_attribute(__nonnull__) "},
        {"_GLIBCXX_HAS_BUILTIN(__is_same)", "__has_builtin(__is_same) "},
        {"__has_cpp_attribute( gnu :: unused )", "__has_cpp_attribute(gnu::unused) "},
        {"__has_c_attribute(deprecated) __has_attribute(a)__has_attribute(b)",
         "__has_c_attribute(deprecated) __has_attribute(a) __has_attribute(b) "},
        // No host question: the include operators, other words, operands
        // that are no name, an operand list, a cut-off end.
        {"__has_include(<a.h>) __has_include_next(\"b.h\") __has_feature(x)", ""},
        {"__has_builtinx(a) __has_builtin_(a) has_builtin(1a) __has_builtin(a, b)", ""},
        {"__has_attribute(a::b::c) __has_attribute(::a) __has_attribute(a::)", ""},
        {"__has_attribute\n(a) __has_attribute(", ""},
        {"__has_builtin", ""},
    };
    for (const Case& c : cases) {
        Questions found;
        const std::string bytes = c.bytes;
        Divuvazov::ScanHasOperatorQuestions(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                            found);
        EXPECT_EQ(Show(found), c.found) << bytes;
    }
}

// The value of every question asked alone, and the same questions answered
// by batches, as the kept answers of their own commands; with the host runs
// that the batches cost.
struct Answers {
    std::vector<std::int64_t> alone;
    std::vector<std::int64_t> batched;
    std::size_t batchRuns = 0;
};

// The batched answers alone, for questions whose single answers are known.
Answers AskBatched(const Questions& questions, bool isCpp)
{
    Answers answers;
    Divuvazov::HostQueryCache::Reset();
    Divuvazov::HasOperatorBatch::Answer(questions, isCpp);
    answers.batchRuns = Divuvazov::HostQueryCache::CommandsRun();
    for (const HasOperatorQuery& q : questions) {
        Divuvazov::ShellCommandResult run;
        const std::string command =
            Divuvazov::HostCompilerAnswers::HostQuery(Divuvazov::HasOperatorOf(q.op), q.name, isCpp);
        EXPECT_TRUE(Divuvazov::HostQueryCache::Lookup(command, Divuvazov::SHELL_DEFINE_OUTPUT_CAP, run)) << q.name;
        answers.batched.push_back(Divuvazov::HostCompilerAnswers::ParseHostAnswer(run.output));
    }
    return answers;
}

Answers AskBothWays(const Questions& questions, bool isCpp)
{
    std::vector<std::int64_t> alone;
    Divuvazov::HostQueryCache::Reset();
    for (const HasOperatorQuery& q : questions) {
        Divuvazov::ShellCommandResult run;
        const std::string command =
            Divuvazov::HostCompilerAnswers::HostQuery(Divuvazov::HasOperatorOf(q.op), q.name, isCpp);
        EXPECT_TRUE(Divuvazov::HostQueryCache::RunOne(command, Divuvazov::SHELL_DEFINE_OUTPUT_CAP, 30, run));
        alone.push_back(Divuvazov::HostCompilerAnswers::ParseHostAnswer(run.output));
    }
    Answers answers = AskBatched(questions, isCpp);
    answers.alone = std::move(alone);
    return answers;
}

// A stand-in host for the __has_ questions: builtins are 1, attributes 2,
// others 0. A name starting "bad" is rejected as gcc rejects a macro
// operand: alone it prints 7 and fails, in a batch the whole output is
// garbled. A name starting "gap" gives no line (exit 0), as an empty
// expansion would under -P.
const char* const kAnsweringHost =
    "rc=0; out=''; n=0\n"
    "while IFS= read -r line; do\n"
    "  n=$((n+1))\n"
    "  case \"$line\" in\n"
    "    *'(bad'*) rc=1 ;;\n"
    "    *'(gap'*) ;;\n"
    "    __has_builtin*) out=\"$out 1\" ;;\n"
    "    __has_attribute*) out=\"$out 2\" ;;\n"
    "    *) out=\"$out 0\" ;;\n"
    "  esac\n"
    "done\n"
    "if [ $rc -ne 0 ]; then\n"
    "  if [ $n -eq 1 ]; then echo 7; else i=0; while [ $i -lt $n ]; do echo 9; i=$((i+1)); done; fi\n"
    "  exit 1\n"
    "fi\n"
    "for v in $out; do echo $v; done\n"
    "exit 0\n";

TEST(HasOperatorBatch, EveryAnswerIsTheOneQuestionAnswerThroughAStandInHost)
{
    TempTree tree;
    FakeGcc::Write(tree, "fakebin", kAnsweringHost);
    FakeGcc::PutFirstOnPath(tree.Path("fakebin"));
    const Questions good = {
        {"__has_builtin", "__builtin_expect"}, {"__has_attribute", "__nonnull__"},
        {"__has_cpp_attribute", "gnu::unused"}, {"__has_c_attribute", "deprecated"},
        {"__has_builtin", "__builtin_unknown"}, {"__has_attribute", "x"},
    };
    Answers plain = AskBothWays(good, false);
    EXPECT_EQ(plain.batched, plain.alone);
    EXPECT_EQ(plain.alone, (std::vector<std::int64_t>{1, 2, 0, 0, 1, 2}));
    EXPECT_EQ(plain.batchRuns, 1u);

    // One rejected name and one without a line among them: the batch is
    // split down to them, and they alone run their own command.
    Questions mixed = good;
    mixed.insert(mixed.begin() + 2, {"__has_attribute", "bad_macro"});
    mixed.push_back({"__has_builtin", "gap_name"});
    Answers split = AskBothWays(mixed, false);
    EXPECT_EQ(split.batched, split.alone);
    EXPECT_EQ(split.alone[2], 7);
    EXPECT_EQ(split.alone.back(), 0);
    EXPECT_LT(split.batchRuns, 2 * mixed.size());
    FakeGcc::RestorePath();
}

TEST(HasOperatorBatch, EveryAnswerIsTheOneQuestionAnswerThroughGcc)
{
    if (!HostHasGcc()) {
        GTEST_FAIL() << "gcc is needed";
    }
    FakeGcc::RestorePath();
    // Names gcc knows and does not know, attribute spellings, scoped names,
    // and operands gcc rejects: its own macros, an operator, _Pragma.
    const Questions questions = {
        {"__has_builtin", "__builtin_expect"},       {"__has_builtin", "__builtin_no_such"},
        {"__has_attribute", "__nonnull__"},          {"__has_attribute", "nonnull"},
        {"__has_attribute", "gnu::unused"},          {"__has_attribute", "foo::bar"},
        {"__has_cpp_attribute", "nodiscard"},        {"__has_cpp_attribute", "gnu::always_inline"},
        {"__has_c_attribute", "deprecated"},         {"__has_c_attribute", "gnu::unused"},
        {"__has_builtin", "__is_same"},              {"__has_builtin", "__x86_64__"},
        {"__has_attribute", "unix"},                 {"__has_attribute", "__LINE__"},
        {"__has_builtin", "__has_builtin"},          {"__has_builtin", "_Pragma"},
        {"__has_cpp_attribute", "__COUNTER__"},      {"__has_attribute", "defined"},
        {"__has_builtin", "__builtin_ia32_pause"},   {"__has_attribute", "__warn_unused_result__"},
    };
    std::vector<std::int64_t> aloneInC;
    for (bool isCpp : {false, true}) {
        Answers answers = AskBothWays(questions, isCpp);
        EXPECT_EQ(answers.batched, answers.alone) << (isCpp ? "C++" : "C");
        EXPECT_LT(answers.batchRuns, questions.size()) << (isCpp ? "C++" : "C");
        if (!isCpp) {
            aloneInC = answers.alone;
        }
    }
    // Without the rejected names one run answers all (their single answers
    // are those of the run above).
    ASSERT_EQ(aloneInC.size(), questions.size());
    const Questions known(questions.begin(), questions.begin() + 11);
    Answers answers = AskBatched(known, false);
    EXPECT_EQ(answers.batched, std::vector<std::int64_t>(aloneInC.begin(), aloneInC.begin() + 11));
    EXPECT_EQ(answers.batchRuns, 1u);
}

// The __has_ runs of the stand-in host, logged.
std::string InstallLoggedAnsweringHost(const TempTree& tree)
{
    const std::string log = tree.Path("has-runs.log");
    const std::string body = std::string("case \"$*\" in\n"
                                         "  *-v*) printf '#include <...> search starts here:\\nEnd of search "
                                         "list.\\n' >&2; exit 0;;\n"
                                         "  *-dM*) echo '#define __GNUC__ 12'; exit 0;;\n"
                                         "  -dumpmachine|-print-multiarch) exit 0;;\n"
                                         "esac\n"
                                         "echo run >> '") +
                             log + "'\n" + kAnsweringHost;
    FakeGcc::Write(tree, "fakebin", body);
    FakeGcc::PutFirstOnPath(tree.Path("fakebin"));
    return log;
}

std::size_t Lines(const std::string& path)
{
    const std::string text = ReadWholeFile(path);
    return text == "<missing>" ? 0 : static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(HasOperatorBatch, ARunAsksOnceForTheNamesOfTheFilesReadSoFar)
{
    TempTree tree;
    const std::string log = InstallLoggedAnsweringHost(tree);
    // 17 names in the first header, asked through a wrapper as glibc does;
    // two more in a header that is read only after the first question.
    std::string first = "#define my_has_attribute(a) __has_attribute (a)\n";
    std::string expected;
    for (int i = 0; i < 17; ++i) {
        const std::string n = "__attr" + std::to_string(i) + "__";
        first += "#if my_has_attribute (" + n + ") == 2\nhas_" + n + "\n#endif\n";
        expected += "has_" + n + "\n";
    }
    tree.Write("inc/first.h", first);
    tree.Write("inc/later.h", "#if __has_builtin(__builtin_a) && __has_builtin(__builtin_b)\nboth\n#endif\n");
    const std::string source =
        tree.Write("src/main.c", "#include \"../inc/first.h\"\n#include \"../inc/later.h\"\n");
    SchedHarness::Run run = SchedHarness::RunSource(source);
    ASSERT_TRUE(run.Ok());
    EXPECT_EQ(SchedHarness::TextLines(run.output), expected + "both\n");
    EXPECT_EQ(Lines(log), 2u);

    // A source with a name the host rejects gets the one-question answer
    // for it (7) and the batch's for the others.
    const std::string rejected = tree.Write(
        "src/bad.c", "#if __has_attribute(bad_name) == 7 && __has_attribute(ok) == 2 && __has_builtin(b) == 1\n"
                     "right\n#endif\n");
    SchedHarness::Run second = SchedHarness::RunSource(rejected);
    ASSERT_TRUE(second.Ok());
    EXPECT_EQ(SchedHarness::TextLines(second.output), "right\n");
    FakeGcc::RestorePath();
}

// More names than one wave may take along: the next wave still takes the
// rest of them from the files read before it, so they cost one more run,
// not one run each.
TEST(HasOperatorBatch, TheNextWaveTakesTheNamesLeftInTheFilesReadBefore)
{
    TempTree tree;
    const std::string log = InstallLoggedAnsweringHost(tree);
    const std::size_t names = Divuvazov::HostCompilerAnswers::MAX_CANDIDATES + 6;
    std::string text;
    std::string expected;
    for (std::size_t i = 0; i < names; ++i) {
        const std::string n = "__attr" + std::to_string(i) + "__";
        text += "#if __has_attribute(" + n + ") == 2\n" + n + "\n#endif\n";
        expected += n + "\n";
    }
    const std::string source = tree.Write("src/many.c", text);
    SchedHarness::Run run = SchedHarness::RunSource(source);
    ASSERT_TRUE(run.Ok());
    EXPECT_EQ(SchedHarness::TextLines(run.output), expected);
    // The first wave's batches of MAX_QUESTIONS, then one for the last six.
    const std::size_t firstWave =
        Divuvazov::HostCompilerAnswers::MAX_CANDIDATES / Divuvazov::HasOperatorBatch::MAX_QUESTIONS;
    EXPECT_EQ(Lines(log), firstWave + 1);
    FakeGcc::RestorePath();
}

}  // namespace
