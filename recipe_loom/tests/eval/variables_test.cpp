/*
 * The variable model where GNU make is no oracle: origin priorities as a
 * table, removal, MAKE that no makefile changes, the definition records of
 * the JSON export, .VARIABLES, the export decision for recipe
 * environments, and secret-looking names kept out of the log.
 */
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "CaseName.h"
#include "Snippet.h"
#include "TestFolder.h"
#include "base/content_provider.h"
#include "base/make_logger.h"
#include "eval/export_environment.h"
#include "eval/variable_parser.h"

namespace recipe_loom::testing {
namespace {

// The tests put variables into scopes and check what a lookup, a JSON record, a recipe environment
// or the log makes of them. Most go through a Snippet, where define() sets a value with a chosen
// origin and read() takes makefile lines, which count as file origin unless marked override. The
// export tests add a rule scope on top and compute the environment from there, so that inner
// scopes can hide outer ones. The scope chain tests link bare lists by hand, because they are
// about answers that must stay right while the chain changes.
constexpr Origin kOrigins[] = {Origin::default_, Origin::environment, Origin::file, Origin::environment_override,
                               Origin::command_line, Origin::override_, Origin::automatic};

// For every pair of origins: a later definition takes effect exactly when
// the existing origin does not rank above it.
TEST(Origins, PriorityDecidesWhetherADefinitionTakesEffect)
{
    for (Origin first : kOrigins) {
        for (Origin second : kOrigins) {
            // A new snippet for each pair, so that no definition of an earlier pair takes part.
            Snippet snippet;
            snippet.define("V", "first", first);
            snippet.define("V", "second", second);
            Variable* var = snippet.globals().get_var("V");
            ASSERT_NE(var, nullptr);
            // Equal ranks take effect too: of two file definitions, the later one holds.
            bool takes_effect = origin_priority(first) <= origin_priority(second);
            EXPECT_EQ(var->value(), takes_effect ? "second" : "first")
                << origin_text(first) << " then " << origin_text(second);
            // Value and origin move together; a refused definition leaves both as they were.
            EXPECT_EQ(var->from_origin, takes_effect ? second : first);
        }
    }
}

TEST(Origins, TextsRoundTrip)
{
    for (Origin origin : kOrigins) {
        EXPECT_EQ(origin_from_text(origin_text(origin)), origin);
    }
    // The text has a blank where the enumerator has an underscore.
    EXPECT_EQ(origin_text(Origin::environment_override), "environment override");
    EXPECT_FALSE(origin_from_text("nonsense"));
}

TEST(Definitions, UndefineFollowsThePriorities)
{
    Snippet snippet;
    snippet.define("CC", "cc", Origin::default_);
    snippet.define("CMD", "c", Origin::command_line);
    // A plain undefine has the rank of a file: it removes the default CC but not the CMD of the
    // command line.
    snippet.read("undefine CC\nundefine CMD");
    EXPECT_EQ(snippet.globals().get_var("CC"), nullptr);
    EXPECT_NE(snippet.globals().get_var("CMD"), nullptr);
    snippet.read("override undefine CMD");
    EXPECT_EQ(snippet.globals().get_var("CMD"), nullptr);
}

TEST(Definitions, MakeNeverChangesButMakeInLowerCaseDoes)
{
    Snippet snippet;
    // Put straight into the list, since the point is that makefile lines cannot set this name.
    snippet.globals().add_var(std::make_shared<Variable>("MAKE", "/opt/t/bin/recipe_loom", true, Origin::default_));
    snippet.read("MAKE = make\noverride MAKE = x\nmake = x");
    EXPECT_EQ(snippet.expand_global("$(MAKE)|$(make)"), "/opt/t/bin/recipe_loom|x");
    // Without a MAKE to protect, the assignment is still dropped and creates nothing.
    Snippet fresh;
    fresh.read("MAKE = make");
    EXPECT_EQ(fresh.globals().get_var("MAKE"), nullptr);
}

TEST(Definitions, BareNamesCreateEmptyVariablesAndMarkExistingOnes)
{
    Snippet snippet;
    snippet.read("X = 1\nexport X NEW\nunexport X");
    Variable* x = snippet.globals().get_var("X");
    Variable* fresh = snippet.globals().get_var("NEW");
    ASSERT_NE(x, nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(x->value(), "1");
    // The later unexport replaces the mark set by export and leaves the value alone.
    EXPECT_EQ(x->need_export, ExportMark::no_export);
    EXPECT_EQ(fresh->value(), "");
    EXPECT_EQ(fresh->need_export, ExportMark::do_export);
}

// Serves as the current makefile of the context in the test below. It yields no lines, because the
// text itself comes through snippet.read().
class EvalText : public ContentProvider {
public:
    std::optional<std::string> get_next_line() override { return std::nullopt; }
    const std::string& get_file_name() const override { return name_; }
    const std::string& file_name() const override { return empty_; }

private:
    // Both names are members because the accessors return references to them.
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
    // A variable from the environment has no place in a makefile and writes empty texts for both
    // fields.
    EXPECT_EQ(snippet.globals().get_var("HOME")->get_var_dict().dump(),
              R"({"var_name":"HOME","var_val":"/root","org_value":"/root","line_num":"","makefile":""})");
    EvalText eval;
    snippet.context().makefile_path = &eval;
    snippet.read("EV = 1");
    // A definition read while the eval provider is current writes null, which keeps it apart from
    // the empty text above.
    EXPECT_TRUE(snippet.globals().get_var("EV")->get_var_dict()["makefile"].is_null());
}

TEST(Definitions, VariablesListsTheGlobalNamesInDefinitionOrder)
{
    Snippet snippet;
    snippet.read("B = 1\nA = 2\nt: T = 3\nundefine B\nB = 4");
    // B was removed and defined again, so it comes after A. T is missing because it belongs to the
    // target, even though the text is expanded in the rule of t.
    EXPECT_EQ(snippet.expand_in_rule({"t"}, "$(.VARIABLES)"), ".INCLUDE_DIRS A B");
}

// Works on a copy, so that the tests do not depend on the order in which the environment is built.
Environment sorted(Environment env)
{
    std::sort(env.begin(), env.end());
    return env;
}

TEST(ExportEnvironment, MarksOriginsAndExportAll)
{
    Snippet snippet;
    snippet.define("PATH_LIKE", "/bin", Origin::environment);
    snippet.define("FROM_CMD", "$(FILE_VAR)", Origin::command_line);
    snippet.globals().add_var(std::make_shared<Variable>("CC", "cc", true, Origin::default_));
    snippet.read("FILE_VAR = f\nSHOWN = $(FILE_VAR)x\nexport SHOWN\nMAKEFILES = m.mk\n"
                 "HIDDEN = h\nPATH_LIKE = $(FILE_VAR)\nunexport PATH_LIKE\n"
                 "t: OWN = o\nt: SHOWN = t-$(FILE_VAR)\nt: export TS = 1");
    Target& t = snippet.target("t");
    // The rule scope lies inside the list of the target, so lookups meet the values of t before
    // the global ones.
    VariableList rule_scope(&t.var_list, std::string("t"));
    // Fills in the automatic variables, which gives the check for "@" below something to leave
    // out.
    snippet.context().setup_automatic_variables(Rule{}, t, rule_scope);
    Environment env = compute_export_environment(snippet.context(), rule_scope);
    // SHOWN takes the value of t although only the global line is exported, and expands to "t-f".
    // FROM_CMD is passed for its origin and MAKEFILES for its name, neither having a mark. HIDDEN
    // and OWN are unmarked file variables and stay out, and PATH_LIKE is held back by unexport.
    EXPECT_EQ(sorted(env), (Environment{{"FROM_CMD", "f"}, {"MAKEFILES", "m.mk"}, {"SHOWN", "t-f"}, {"TS", "1"}}));

    // From here on unmarked variables are passed as well, but a mark against export and the
    // origins still count.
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
    snippet.read("X = expanded");
    VariableList rule_scope(&snippet.globals());
    // The value goes out with its reference unexpanded, unlike the command line value in the test
    // above. X itself has no mark and is left out.
    EXPECT_EQ(compute_export_environment(snippet.context(), rule_scope), (Environment{{"E", "$(X)"}}));
}

// The lookup along the chain, scope by scope, as the scopes stand.
const Variable* walk_lookup(const VariableList& from, const std::string& name)
{
    for (const VariableList* scope = &from; scope != nullptr; scope = scope->pre_list()) {
        const Variable* var = scope->own_var(name);
        // A private target-specific variable counts only in the scope directly outside the one
        // asked. Found in the starting scope or further out, it is skipped and the walk goes on,
        // so a variable of the same name beyond it can still be the answer.
        if (var != nullptr && (!var->is_target_specific || !var->config.is_private || scope == from.pre_list())) {
            return var;
        }
    }
    return nullptr;
}

// Scopes that hold nothing are passed over by a kept answer: lookups from
// every scope of a tree of scopes equal the walk over every scope, while
// variables come and go (private ones among them) and scopes are linked
// elsewhere, in a random order of such changes.
TEST(ScopeChain, LookupsPassingOverEmptyScopesEqualTheWalk)
{
    // The fixed seed gives the same changes on every run, so a step named in a failure can be
    // reached again.
    std::mt19937 random(20261217);
    constexpr int kScopes = 40;
    std::vector<std::unique_ptr<VariableList>> scopes;
    scopes.push_back(std::make_unique<VariableList>());
    scopes[0]->add_var(std::make_shared<Variable>("G", "global", false, Origin::file));
    for (int i = 1; i < kScopes; ++i) {
        // Mostly a chain, now and then a branch off an earlier scope.
        int outer = random() % 4 == 0 ? static_cast<int>(random() % i) : i - 1;
        scopes.push_back(std::make_unique<VariableList>(scopes[outer].get()));
    }
    const std::vector<std::string> names = {"G", "A", "B", "C"};
    int checked = 0;
    for (int step = 0; step < 3000; ++step) {
        VariableList& scope = *scopes[random() % kScopes];
        const std::string& name = names[random() % names.size()];
        // Three of the five outcomes change something; the other two fall to the default and
        // compare all lookups.
        switch (random() % 5) {
            case 0: {
                auto var = std::make_shared<Variable>(name, "v" + std::to_string(step), false, Origin::file);
                var->is_target_specific = random() % 3 == 0;
                // Only target-specific variables are made private, as the walk ignores the mark on
                // others.
                var->config.is_private = var->is_target_specific && random() % 2 == 0;
                scope.add_var(var);
                break;
            }
            case 1:
                // The scope often does not hold the name, so removing nothing is tried as well.
                scope.del_var(name);
                break;
            case 2: {
                // Linked to a scope made before it, so that no loop forms.
                std::size_t index = 0;
                // Finds the scope's position by address; the loop ends because scope was taken
                // from this same vector.
                while (scopes[index].get() != &scope) {
                    ++index;
                }
                // The first scope has none made before it and stays the outermost.
                if (index > 0) {
                    scope.set_pre_list(scopes[random() % index].get());
                }
                break;
            }
            default:
                for (const auto& from : scopes) {
                    for (const std::string& looked_up : names) {
                        // Pointers are compared, so an equal value from another scope would not
                        // pass.
                        ASSERT_EQ(from->get_var(looked_up), walk_lookup(*from, looked_up)) << "step " << step;
                        ASSERT_EQ(from->get_var_shared(looked_up).get(), walk_lookup(*from, looked_up));
                        ++checked;
                    }
                }
        }
    }
    // Guards against a run that compares too little. One checking step makes 40 * 4 = 160
    // comparisons, and about 1200 of the 3000 steps are of that kind, near 192000 in all.
    EXPECT_GT(checked, 100000);
}

// A variable that a scope in the middle of a chain gains after the scopes
// below it were looked through reaches their recipes' environment, and
// leaves it again when it is removed.
TEST(ScopeChain, ExportedVariableOfAMiddleScopeReachesTheRuleBelow)
{
    Snippet snippet;
    snippet.read("export TOP = 1");
    std::vector<std::unique_ptr<VariableList>> chain;
    chain.push_back(std::make_unique<VariableList>(&snippet.globals()));
    for (int i = 1; i < 50; ++i) {
        chain.push_back(std::make_unique<VariableList>(chain.back().get()));
    }
    VariableList rule_scope(chain.back().get());
    // This first computation looks through all the empty scopes before one is filled, so an answer
    // kept from it would be out of date at the next check.
    EXPECT_EQ(compute_export_environment(snippet.context(), rule_scope), (Environment{{"TOP", "1"}}));
    auto middle = std::make_shared<Variable>("MID", "2", false, Origin::file);
    middle->need_export = ExportMark::do_export;
    // 29 empty scopes lie between this one and the rule scope.
    chain[20]->add_var(middle);
    EXPECT_EQ(sorted(compute_export_environment(snippet.context(), rule_scope)),
              (Environment{{"MID", "2"}, {"TOP", "1"}}));
    chain[20]->del_var("MID");
    EXPECT_EQ(compute_export_environment(snippet.context(), rule_scope), (Environment{{"TOP", "1"}}));
}

TEST(SecretNames, ValuesOfOutsideOriginAreLoggedByNameOnly)
{
    TestFolder folder;
    // Logging is set up before the first definition, so that all of them are written at the debug
    // level.
    load_make_log_config("DEBUG", folder.path(), "make", true);
    Snippet snippet;
    // The three names to be hidden differ in case and in how their words are joined; PLAIN is the
    // counterpart whose value may show.
    snippet.define("GITHUB_TOKEN", "tok-123", Origin::environment);
    snippet.define("db_passwd", "pw-456", Origin::command_line);
    snippet.define("ApiKey", "key-789", Origin::environment);
    snippet.define("PLAIN", "visible-1", Origin::environment);
    snippet.read("MY_SECRET = in-the-makefile");
    reset_make_log();
    std::string log = read_file(folder.file("makefile.log"));
    for (const char* hidden : {"tok-123", "pw-456", "key-789"}) {
        EXPECT_EQ(log.find(hidden), std::string::npos) << hidden;
    }
    EXPECT_NE(log.find("GITHUB_TOKEN"), std::string::npos);
    EXPECT_NE(log.find("visible-1"), std::string::npos);
    // The name looks secret, but the value comes from the makefile and is logged in full.
    EXPECT_NE(log.find("in-the-makefile"), std::string::npos);
}

}  // namespace
}  // namespace recipe_loom::testing
