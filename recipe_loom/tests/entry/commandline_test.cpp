/*
 * The command line of recipe_loom: the option parser (groups, attached and
 * separate values, abbreviations, unknown options kept as words, the
 * rejected forms), the command-line words as variables and goals, the
 * MAKEFLAGS and MFLAGS texts written for sub-makes and read back, and
 * command-line variables that reach a sub-make whole (blanks, quotes,
 * backslashes and "$" in their values), as GNU make passes them.
 */
#include <gtest/gtest.h>

#include "CaseName.h"
#include "TestFolder.h"
#include "base/constant.h"
#include "entry/commandline.h"
#include "entry/make_flags.h"
#include "eval/expand.h"
#include "eval/make_context.h"
#include "eval/variable_parser.h"

namespace recipe_loom::testing {
namespace {

using Words = std::vector<std::string>;

// Parses the words with a fresh CommandLine, so no option carries over between calls. The second
// part holds the words that are not options, in their order.
std::pair<MakeOptions, Words> parse(const Words& words) { return CommandLine(words).get_options(); }

// One long line mixes the forms, so a value taken by the wrong option would shift the words after
// it. "--just" and "--source" are abbreviations. "-j" stands before "-l4" and must not take it as
// its count; the later "--jobs=8" then sets the count. List options gather their values in order.
TEST(CommandLine, OptionsStandAnywhereInEveryForm)
{
    auto [options, arguments] = parse({"CC=gcc", "-k", "--just", "all", "-Iinc", "-I", "inc2", "--include-dir=inc3",
                                       "-C", "/w", "--dump-json", "--dump-json-dir", "/out", "--source=/src",
                                       "-fsub.mk", "--makefile", "other.mk", "-j", "-l4", "--jobs=8", "clean",
                                       "--log-level", "DEBUG", "--unknown-thing", "-x", "--", "-n"});
    EXPECT_TRUE(options.keep_going);
    EXPECT_TRUE(options.just_print);
    EXPECT_EQ(options.include_dirs, (Words{"inc", "inc2", "inc3"}));
    EXPECT_EQ(options.work_dir, "/w");
    EXPECT_TRUE(options.dump_json);
    EXPECT_EQ(options.dump_json_dir, Words{"/out"});
    EXPECT_EQ(options.source_dir, Words{"/src"});
    EXPECT_EQ(options.makefiles, (Words{"sub.mk", "other.mk"}));
    EXPECT_EQ(options.job_count, 8);
    EXPECT_EQ(options.load_avg, 4);
    EXPECT_EQ(options.log_level, "DEBUG");
    // Unknown options stay among the words in their places. "--" ends the options and is itself
    // dropped, so the "-n" after it is a plain word.
    EXPECT_EQ(arguments, (Words{"CC=gcc", "all", "clean", "--unknown-thing", "-x", "-n"}));
}

TEST(CommandLine, SwitchesInteract)
{
    EXPECT_TRUE(parse({"-R"}).first.disable_builtin_rules);
    // Of -k and -S the later one wins, whichever it is.
    EXPECT_FALSE(parse({"-k", "-S"}).first.keep_going);
    EXPECT_TRUE(parse({"-S", "-k"}).first.keep_going);
    EXPECT_FALSE(parse({"-k", "--stop"}).first.keep_going);
    EXPECT_TRUE(parse({"--no-print-directory"}).first.print_dir);
    EXPECT_EQ(parse({"-j"}).first.job_count, 1);
    // A bare -j counts as 1, and an option after it is still read as an option of its own.
    EXPECT_EQ(parse({"-j", "-k"}).first.job_count, 1);
    EXPECT_TRUE(parse({"-j", "-k"}).first.keep_going);
    EXPECT_TRUE(parse({}).first.warn_undefined_variables);
    EXPECT_EQ(parse({}).first.log_level, "INFO");
}

TEST(CommandLine, RejectedForms)
{
    // The forms are counts that are not whole numbers, options that lack their value at the end of
    // the line, a switch given a value, and abbreviations that do not settle on one option.
    // "--dump" begins both "--dump-json" and "--dump-json-dir", whereas the full "--dump-json" is
    // accepted although it also begins the longer name.
    for (const Words& words : {Words{"-j", "many"}, Words{"--jobs=x"}, Words{"-l", "1.5"}, Words{"-f"},
                               Words{"--directory"}, Words{"--dump"}, Words{"--assume"}, Words{"--keep-going=1"}}) {
        EXPECT_THROW(parse(words), CommandLineError) << words.front();
    }
}

TEST(CommandLine, SecretAssignmentsAreLoggedByNameOnly)
{
    EXPECT_EQ(loggable_word("DB_PASSWORD=hunter2"), "DB_PASSWORD=<withheld>");
    // The name ends at the first "=", so the whole of "a=b" is withheld and no part of the value
    // gets into the log.
    EXPECT_EQ(loggable_word("api_token=a=b"), "api_token=<withheld>");
    EXPECT_EQ(loggable_word("CC=gcc"), "CC=gcc");
    EXPECT_EQ(loggable_word("all"), "all");
}

// A make context of its own for each test, working in a temporary folder. The folder is declared
// first, so it is destroyed after the context that names it.
struct Context {
    Context()
    {
        context.file_search_info.work_dir = folder.path();
    }
    std::string value(std::string_view name)
    {
        Variable* variable = context.global_variables().get_var(name);
        return variable == nullptr ? "<none>" : variable->value();
    }
    // Null when the variable is undefined; a test that follows the pointer relies on the
    // definition being there.
    Variable* variable(std::string_view name) { return context.global_variables().get_var(name); }
    // The text a recipe's environment gets for MAKEFLAGS.
    std::string exported_make_flags()
    {
        // The stored value still holds references such as $(MAKEOVERRIDES); expanding it in the
        // global scope puts their text in, so the variables they name must be defined before this
        // call.
        return expand(variable(kMakeFlags)->value(), context.global_variables(), context);
    }
    TestFolder folder;
    MakeContext context;
};

TEST(MakeFlags, WordsOfTheCommandLineAreVariablesAndGoals)
{
    Context c;
    Words goals;
    // A word with an assignment in it is a variable even with blanks around the operator; the
    // remaining word is a goal. The second CC replaces the first.
    get_variables_from_commandline(c.context, {"CC=gcc", "all", "X := 1", "CC=clang", "Y+=2"}, &goals);
    EXPECT_EQ(goals, (Words{"all"}));
    ASSERT_NE(c.variable("CC"), nullptr);
    EXPECT_EQ(c.value("CC"), "clang");
    EXPECT_EQ(c.variable("CC")->from_origin, Origin::command_line);
    EXPECT_FALSE(c.variable("X")->is_recursive);
    Words names;
    for (const auto& var : c.context.variables_info.commandline_vars) {
        names.push_back(var->name());
    }
    // New names go to the front of the list and a repeated one keeps its place. CC, X, CC, Y
    // therefore gives Y, X, CC; had the second CC moved to the front, the result would be Y, CC,
    // X.
    EXPECT_EQ(names, (Words{"Y", "X", "CC"}));
    // With no goal list the word "goal" is accepted and dropped, and the assignment beside it
    // still takes effect.
    get_variables_from_commandline(c.context, {"goal", "Z=1"}, nullptr);
    EXPECT_EQ(goals.size(), 1U);
    EXPECT_EQ(c.value("Z"), "1");
}

struct FlagsCase {
    std::string name;
    Words command_line;
    // When false, list options are left out: "-n -Iinc" then gives the letter n without " -Iinc".
    bool include_command_var;
    // When true, q and t are left out: "-q -t -e" gives "e" instead of "eqt".
    bool for_makefile;
    // The text before expansion. Letters come first, sorted and without a dash, so "-n -k" gives
    // "kn". In a list value a blank gets a backslash and "$" is doubled, so that expansion gives
    // back a single one.
    std::string make_flags;
    // The same flags after a dash, without the references. With no letters the dash stands alone
    // before the list options, and with no flags at all the text is empty.
    std::string mflags;
    // This program's own options: never in MAKEFLAGS, handed to sub-makes
    // apart.
    std::string own_flags = {};
};

// GoogleTest finds this through the parameter's namespace and prints the case name in place of the
// object's raw bytes.
void PrintTo(const FlagsCase& c, std::ostream* out) { *out << c.name; }

class MakeFlagsText : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(MakeFlagsText, IsWritten)
{
    Context c;
    auto [options, arguments] = parse(GetParam().command_line);
    // The assignments go into the context before the flags are written, because define_make_flags
    // gets the context and not the words: V=1 is what adds "-- $(MAKEOVERRIDES)".
    get_variables_from_commandline(c.context, arguments, nullptr);
    define_make_flags(c.context, options, GetParam().include_command_var, GetParam().for_makefile);
    EXPECT_EQ(c.value(kMakeFlags), GetParam().make_flags);
    EXPECT_EQ(c.value(kMFlags), GetParam().mflags);
    EXPECT_EQ(c.context.make_config.own_flags, GetParam().own_flags);
    EXPECT_EQ(c.variable(kMakeFlags)->need_export, ExportMark::do_export);
    // With -e the variable takes the stronger origin, so the expected one depends on the parsed
    // options.
    EXPECT_EQ(c.variable(kMakeFlags)->from_origin, options.env_override ? Origin::environment_override : Origin::file);
    EXPECT_EQ(c.variable(kMFlags)->from_origin, Origin::environment);
}

INSTANTIATE_TEST_SUITE_P(
    Options, MakeFlagsText,
    ::testing::Values(
        FlagsCase{"no option", {}, true, false, "$(COMMNAD_EVALS)", ""},
        FlagsCase{"no print directory", {"--no-print-directory"}, true, false, "w$(COMMNAD_EVALS)", "-w"},
        FlagsCase{"escaped include folder", {"-I", "a b$c"}, true, false, " -Ia\\ b$$c$(COMMNAD_EVALS)",
                  "- -Ia\\ b$$c"},
        FlagsCase{"list options left out before reading", {"-n", "-Iinc"}, false, false, "n$(COMMNAD_EVALS)", "-n"},
        FlagsCase{"the whole set",
                  {"-n", "-k", "-Iinc", "--dump-json", "--dump-json-dir", "/out", "--source-dir", "/src", "V=1"},
                  true,
                  false,
                  "kn -Iinc$(COMMNAD_EVALS) -- $(MAKEOVERRIDES)",
                  "-kn -Iinc",
                  "--dump-json-dir /out --source-dir /src --dump-json"},
        FlagsCase{"question and touch only outside the makefile", {"-q", "-t", "-e"}, true, false,
                  "eqt$(COMMNAD_EVALS)", "-eqt"},
        FlagsCase{"the makefile's letter set", {"-q", "-t", "-e"}, true, true, "e$(COMMNAD_EVALS)", "-e"}),
    [](const ::testing::TestParamInfo<FlagsCase>& info) { return case_name(info.param.name); });

// A sub-make takes its own options back from their text, and nothing else.
TEST(MakeFlags, OwnOptionsAreReadBackApart)
{
    MakeOptions options;
    parse_own_flags(options, "--dump-json-dir /o\\ x --source-dir /src --dump-json -k -Iinc");
    EXPECT_EQ(options.dump_json_dir, (Words{"/o x"}));
    EXPECT_EQ(options.source_dir, (Words{"/src"}));
    EXPECT_TRUE(options.dump_json);
    EXPECT_FALSE(options.keep_going);
    EXPECT_TRUE(options.include_dirs.empty());
}

TEST(MakeFlags, AreReadBackFromTheEnvironment)
{
    Context c;
    // Defines a variable with the origin it would have if inherited from the parent process.
    auto define_env = [&](const char* name, const char* value) {
        VariableContext definition;
        definition.name = name;
        definition.value = value;
        definition.export_context.from_origin = Origin::environment;
        VariableParser::process_var_define(c.context, definition);
    };
    // The first word is a group of letters without a dash; what follows "--" is an assignment,
    // which counts as given on the command line.
    define_env("MAKEFLAGS", "k -- X=1");
    // The option's value starts after the first "=", so the eval text is "A:=1" with its own "="
    // kept.
    define_env("GNUMAKEFLAGS", "-Iinc --eval=A:=1");
    MakeOptions options;
    parse_make_flags(c.context, options);
    EXPECT_TRUE(options.keep_going);
    EXPECT_EQ(options.include_dirs, Words{"inc"});
    EXPECT_EQ(options.eval_string, Words{"A:=1"});
    EXPECT_EQ(c.value("X"), "1");
    EXPECT_EQ(c.variable("X")->from_origin, Origin::command_line);
    // GNUMAKEFLAGS is emptied once read, so its flags are not passed on a second time beside
    // MAKEFLAGS.
    EXPECT_EQ(c.value(kGnuMakeFlags), "");
    EXPECT_EQ(c.variable(kGnuMakeFlags)->from_origin, Origin::override_);
    // Merging keeps what the options held and adds only new list values.
    parse_make_flags(c.context, options);
    // GNUMAKEFLAGS is empty by this second call, so "inc" is not read from it again; the list has
    // to have kept it.
    EXPECT_EQ(options.include_dirs, Words{"inc"});
}

// Carries values through a whole round trip: stored in one context, written to MAKEFLAGS, expanded
// as for a recipe, then defined and parsed in a second context. Each step adds or removes one
// layer of quoting, so a mismatch between any two shows up as a changed value.
TEST(MakeFlags, CommandLineVariablesReachTheSubMakeWhole)
{
    Context top;
    Words goals;
    get_variables_from_commandline(top.context,
                                   {"CFLAGS=-O2 -g", "Q=say \"hi\" 'there'", "B=a\\b", "T=x\ty", "R=$(HOME)/x",
                                    "D=cost $$5"},
                                   &goals);
    auto [options, arguments] = parse({"-n"});
    // MAKEFLAGS only refers to the overrides, so they have to be defined before the text is
    // expanded below.
    define_make_override(top.context);
    define_make_flags(top.context, options, true, false);
    std::string exported = top.exported_make_flags();

    Context sub;
    VariableContext env;
    env.name = "MAKEFLAGS";
    env.value = exported;
    env.export_context.from_origin = Origin::environment;
    VariableParser::process_var_define(sub.context, env);
    MakeOptions sub_options;
    parse_make_flags(sub.context, sub_options);
    EXPECT_TRUE(sub_options.just_print);
    for (const char* name : {"CFLAGS", "Q", "B", "T", "R", "D"}) {
        ASSERT_NE(sub.variable(name), nullptr) << name << " from " << exported;
        // The stored texts are compared unexpanded: $(HOME) and "$$" must arrive as written, for
        // the sub-make to expand itself.
        EXPECT_EQ(sub.value(name), top.value(name)) << name << " from " << exported;
        EXPECT_EQ(sub.variable(name)->from_origin, Origin::command_line) << name;
    }
    // Fixed texts besides the comparison above, which would also hold if both contexts had stored
    // the same wrong value.
    EXPECT_EQ(sub.value("CFLAGS"), "-O2 -g");
    EXPECT_EQ(sub.value("R"), "$(HOME)/x");
}

TEST(MakeFlags, EvalTextsTravelEscaped)
{
    Context c;
    auto [options, arguments] = parse({"--eval", "X := a b"});
    define_evals_var(c.context, options);
    // Blanks are escaped so that the whole text reads back as one value of --eval, and the leading
    // blank parts it from flags written before it.
    EXPECT_EQ(c.value(kCommandEvals), " --eval X\\ :=\\ a\\ b");
    EXPECT_EQ(c.variable(kCommandEvals)->from_origin, Origin::automatic);
}

}  // namespace
}  // namespace recipe_loom::testing
