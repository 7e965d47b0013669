/*
 * The variable model where GNU make is no oracle: origin priorities as a
 * table, removal, MAKE that no makefile changes, the definition records of
 * the JSON export, .VARIABLES, the export decision for recipe
 * environments, and secret-looking names kept out of the log.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CaseName.h"
#include "Snippet.h"
#include "TestFolder.h"
#include "file_content_provider/content_provider.h"
#include "log/make_logger.h"
#include "variable/export_environment.h"
#include "variable/variable_parser.h"

namespace recipe_loom::testing {
namespace {

// The two tests on origins loop over this array, so an origin missing here would go untested. The
// priority test pairs each entry with each entry, itself included, which makes 49 pairs.
constexpr Origin kOrigins[] = {Origin::default_, Origin::environment, Origin::file, Origin::environment_override,
                               Origin::command_line, Origin::override_, Origin::automatic};

// For every pair of origins: a later definition takes effect exactly when
// the existing origin does not rank above it.
TEST(Origins, PriorityDecidesWhetherADefinitionTakesEffect)
{
    for (Origin first : kOrigins) {
        for (Origin second : kOrigins) {
            // A fresh snippet for each pair, since a V left over from an earlier pair would decide
            // the outcome instead of `first`.
            Snippet snippet;
            snippet.define("V", "first", first);
            snippet.define("V", "second", second);
            Variable* var = snippet.globals().get_var("V");
            ASSERT_NE(var, nullptr);
            // Equal priorities count as taking effect, so on the pairs where both origins are the
            // same the value must be "second".
            bool takes_effect = origin_priority(first) <= origin_priority(second);
            EXPECT_EQ(var->value(), takes_effect ? "second" : "first")
                << origin_text(first) << " then " << origin_text(second);
            // The recorded origin has to move together with the value; a refused definition leaves
            // both as they were.
            EXPECT_EQ(var->from_origin, takes_effect ? second : first);
        }
    }
}

TEST(Origins, TextsRoundTrip)
{
    for (Origin origin : kOrigins) {
        EXPECT_EQ(origin_from_text(origin_text(origin)), origin);
    }
    // The round trip would also hold for a wrong spelling used in both directions, so one text is
    // pinned literally.
    EXPECT_EQ(origin_text(Origin::environment_override), "environment override");
    EXPECT_FALSE(origin_from_text("nonsense"));
}

TEST(Definitions, UndefineFollowsThePriorities)
{
    Snippet snippet;
    snippet.define("CC", "cc", Origin::default_);
    snippet.define("CMD", "c", Origin::command_line);
    // Both removals come from a makefile. That is enough against the default origin of CC, but CMD
    // from the command line outranks it and stays until `override undefine` is used.
    snippet.read("undefine CC\nundefine CMD");
    EXPECT_EQ(snippet.globals().get_var("CC"), nullptr);
    EXPECT_NE(snippet.globals().get_var("CMD"), nullptr);
    snippet.read("override undefine CMD");
    EXPECT_EQ(snippet.globals().get_var("CMD"), nullptr);
}

TEST(Definitions, MakeNeverChangesButMakeInLowerCaseDoes)
{
    Snippet snippet;
    // MAKE is put into the global list directly, because an assignment read from a makefile would
    // be ignored.
    snippet.globals().add_var(std::make_shared<Variable>("MAKE", "/opt/t/bin/recipe_loom", true, Origin::default_));
    snippet.read("MAKE = make\noverride MAKE = x\nmake = x");
    EXPECT_EQ(snippet.expand_global("$(MAKE)|$(make)"), "/opt/t/bin/recipe_loom|x");
    // Without an existing MAKE there is nothing to outrank the assignment, so the null result
    // shows that the name itself is refused.
    Snippet fresh;
    fresh.read("MAKE = make");
    EXPECT_EQ(fresh.globals().get_var("MAKE"), nullptr);
}

TEST(Definitions, BareNamesCreateEmptyVariablesAndMarkExistingOnes)
{
    Snippet snippet;
    // X already has a value, so `export` only marks it, and the later `unexport` replaces that
    // mark. NEW does not exist yet and is created empty with the export mark.
    snippet.read("X = 1\nexport X NEW\nunexport X");
    Variable* x = snippet.globals().get_var("X");
    Variable* fresh = snippet.globals().get_var("NEW");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(x->value(), "1");
    EXPECT_EQ(x->need_export, ExportMark::no_export);
    EXPECT_EQ(fresh->value(), "");
    EXPECT_EQ(fresh->need_export, ExportMark::do_export);
}

// A provider without lines whose two names differ: get_file_name() gives "temp" while file_name()
// is empty. It serves as the current makefile for the record whose "makefile" must be null.
class EvalText : public ContentProvider {
public:
    std::optional<std::string> get_next_line() override { return std::nullopt; }
    const std::string& get_file_name() const override { return name_; }
    const std::string& file_name() const override { return empty_; }

private:
    std::string name_ = "temp";
    std::string empty_;
};

TEST(Definitions, RecordsForTheExport)
{
    Snippet snippet;
    snippet.define("HOME", "/root", Origin::environment);
    snippet.read("\n\nSRC = a.c\nSRC += b.c");
    EXPECT_EQ(snippet.globals().get_var("SRC")->get_var_dict().dump(),
              R"({"var_name":"SRC","var_val":"a.c b.c","org_value":"a.c b.c","line_num":[3,3],"makefile":""})");
    // A variable from the environment has no makefile position, and its line_num is then an empty
    // text instead of a pair of numbers.
    EXPECT_EQ(snippet.globals().get_var("HOME")->get_var_dict().dump(),
              R"({"var_name":"HOME","var_val":"/root","org_value":"/root","line_num":"","makefile":""})");
    EvalText eval;
    snippet.context().makefile_path = &eval;
    snippet.read("EV = 1");
    // With EvalText as the current makefile the field is a JSON null, not the empty text seen in
    // the records above.
    EXPECT_TRUE(snippet.globals().get_var("EV")->get_var_dict()["makefile"].is_null());
}

TEST(Definitions, VariablesListsTheGlobalNamesInDefinitionOrder)
{
    Snippet snippet;
    // B is defined first but removed and defined again, so it moves behind A. T belongs to the
    // target t and stays out of the list, even though the expansion runs in the rule of t.
    snippet.read("B = 1\nA = 2\nt: T = 3\nundefine B\nB = 4");
    EXPECT_EQ(snippet.expand_in_rule({"t"}, "$(.VARIABLES)"), ".INCLUDE_DIRS A B");
}

// Puts the entries in a fixed order, so that the comparisons do not depend on the order in which
// the environment is built.
Environment sorted(Environment env)
{
    std::sort(env.begin(), env.end());
    return env;
}

TEST(ExportEnvironment, MarksOriginsAndExportAll)
{
    Snippet snippet;
    snippet.define("PATH_LIKE", "/bin", Origin::environment);
    // The value refers to a variable that is only defined by the read below; the expected "f"
    // shows that it is expanded when the environment is computed.
    snippet.define("FROM_CMD", "$(FILE_VAR)", Origin::command_line);
    snippet.globals().add_var(std::make_shared<Variable>("CC", "cc", true, Origin::default_));
    snippet.read("FILE_VAR = f\nSHOWN = $(FILE_VAR)x\nexport SHOWN\nMAKEFILES = m.mk\n"
                 "HIDDEN = h\nPATH_LIKE = $(FILE_VAR)\nunexport PATH_LIKE\n"
                 "t: OWN = o\nt: SHOWN = t-$(FILE_VAR)\nt: export TS = 1");
    Target& t = snippet.target("t");
    VariableList rule_scope(&t.var_list, std::string("t"));
    snippet.context().setup_automatic_variables(Rule{}, t, rule_scope);
    Environment env = compute_export_environment(snippet.context(), rule_scope);
    // The comparison is exact, so HIDDEN and OWN, which carry no mark, and the unexported
    // PATH_LIKE must be absent. MAKEFILES gets in without a mark, and SHOWN, marked globally,
    // takes the value of the target: "t-f", not "fx".
    EXPECT_EQ(sorted(env), (Environment{{"FROM_CMD", "f"}, {"MAKEFILES", "m.mk"}, {"SHOWN", "t-f"}, {"TS", "1"}}));

    // Same variables and same scope, only the switch differs: unmarked names now get in, while an
    // explicit unexport and the default and automatic origins still keep a variable out.
    snippet.context().variables_info.is_export_all_var = ExportAllState::export_;
    Environment all = sorted(compute_export_environment(snippet.context(), rule_scope));
    auto has = [&](const std::string& name) {
        return std::any_of(all.begin(), all.end(), [&](const auto& entry) { return entry.first == name; });
    };
    EXPECT_TRUE(has("HIDDEN"));
    EXPECT_TRUE(has("OWN"));
    EXPECT_FALSE(has("PATH_LIKE"));  // marked not to export
    EXPECT_FALSE(has("CC"));         // default origin
    EXPECT_FALSE(has("@"));          // automatic
}

TEST(ExportEnvironment, EnvironmentValuesPassAsStored)
{
    Snippet snippet;
    snippet.define("E", "$(X)", Origin::environment);
    // X is defined so that an expansion would show up as "expanded"; the text from the environment
    // must keep its "$(X)".
    snippet.read("X = expanded");
    VariableList rule_scope(&snippet.globals());
    EXPECT_EQ(compute_export_environment(snippet.context(), rule_scope), (Environment{{"E", "$(X)"}}));
}

TEST(SecretNames, ValuesOfOutsideOriginAreLoggedByNameOnly)
{
    TestFolder folder;
    load_make_log_config("DEBUG", folder.path(), "make", true);
    Snippet snippet;
    // The three names cover upper, lower and mixed case, and both the environment and the command
    // line as outside origins.
    snippet.define("GITHUB_TOKEN", "tok-123", Origin::environment);
    snippet.define("db_passwd", "pw-456", Origin::command_line);
    snippet.define("ApiKey", "key-789", Origin::environment);
    snippet.define("PLAIN", "visible-1", Origin::environment);
    // The name looks secret too, but the value stands in the makefile itself, so it is expected in
    // the log.
    snippet.read("MY_SECRET = in-the-makefile");
    reset_make_log();
    std::string log = read_file(folder.file("makefile.log"));
    for (const char* hidden : {"tok-123", "pw-456", "key-789"}) {
        EXPECT_EQ(log.find(hidden), std::string::npos) << hidden;
    }
    // An empty log would pass the checks above, so these make sure that the definitions were
    // logged at all and that only the values were held back.
    EXPECT_NE(log.find("GITHUB_TOKEN"), std::string::npos);
    EXPECT_NE(log.find("visible-1"), std::string::npos);
    EXPECT_NE(log.find("in-the-makefile"), std::string::npos);
}

}  // namespace
}  // namespace recipe_loom::testing
