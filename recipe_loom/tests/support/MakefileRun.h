/*
 * Test support: a makefile tree in a folder read the way a run reads it
 * (include folders, built-in variables and rules, the makefile, VPATH,
 * suffix rules turned into pattern rules, the second expansion), and two
 * views of the result that GNU make also gives:
 *
 *   dry_run    the recipe lines "make -n" prints for the goals; a small
 *              stand-in for the target updating, which remakes every
 *              target whose file is missing or older than a prerequisite
 *              or whose prerequisite is remade, chooses pattern rules for
 *              targets without a recipe, and makes intermediate files
 *              only for a target that is remade
 *   entry      a target's rules as "make -p" prints them:
 *              'target: prerequisites | order-only' and the raw recipe
 *              lines, one block per rule
 *
 * run_gnu_make_in runs GNU make 4.3 in the folder for the comparison.
 */
#ifndef RECIPE_LOOM_TESTS_SUPPORT_MAKEFILE_RUN_H
#define RECIPE_LOOM_TESTS_SUPPORT_MAKEFILE_RUN_H

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "eval/make_context.h"

namespace recipe_loom::testing {

struct ReadSettings {
    // -I folders, before the default ones.
    std::vector<std::string> include_dirs = {};
    bool no_builtin_rules = false;
    bool no_builtin_vars = false;
    std::vector<std::pair<std::string, std::string>> command_line = {};
    std::string makefile = "Makefile";
};

class MakefileRun {
public:
    explicit MakefileRun(std::string work_dir, ReadSettings settings = {});

    // Reads the makefile; the make context's failures pass through.
    void read();

    MakeContext& context() { return *context_; }
    std::string expand(const std::string& text);

    std::string dry_run(const std::vector<std::string>& goals);
    std::string entry(const std::string& target);
    // The pattern rules, as entries, in definition order.
    std::vector<std::string> pattern_rule_entries() const;

private:
    bool visit(const std::string& name, Target* parent, bool as_intermediate, std::string& out);
    bool is_out_of_date(const Rule& rule, std::optional<std::int64_t> before);

    std::string work_dir_;
    ReadSettings settings_;
    std::unique_ptr<MakeContext> context_;
    // Targets updated (whether their recipe was listed), and being visited.
    std::map<std::string, bool> updated_;
    std::set<std::string> visiting_;
};

struct GnuRun {
    int status = -1;
    std::string output;
};

// "make --no-print-directory args..." in the folder, with only PATH in
// the environment.
GnuRun run_gnu_make_in(const std::string& folder, const std::vector<std::string>& args, bool merge_stderr = true);

// make -n output without make's own "make: ..." lines and standard
// error; expect_success
// false for a run that GNU make stops with an error.
std::string gnu_dry_run(const std::string& folder, const std::vector<std::string>& args,
                        bool expect_success = true);

// One block per rule: the header line and the recipe lines (TAB first),
// each ending in a line end.
std::string entry_text(const std::string& header, const std::vector<std::string>& recipe);

}  // namespace recipe_loom::testing

#endif
