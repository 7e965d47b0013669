/*
 * Target: one entry of the target table, its rules, its own variable list
 * (whose enclosing scope is the global one at creation, re-pointed to the
 * depending target's list while it is updated), its configuration marks and
 * its update state (recorded file path, modification times in nanoseconds,
 * stem).
 */
#ifndef RECIPE_LOOM_RULES_TARGET_H
#define RECIPE_LOOM_RULES_TARGET_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "eval/variable_list.h"
#include "rules/rule.h"

namespace recipe_loom {

struct TargetCfgInfo {
    bool is_makefile = false;
    bool is_ignorable = false;
    bool is_phony = false;
    bool is_double_colon = false;
};

struct TargetContext {
    bool is_changed = false;
    bool is_updated = false;
    // The result of its update once updated, 0 for success: a later rule
    // that names a target that failed (under -k) fails too.
    int update_result = 0;
    // Under -n, a recipe line that is neither a sub-make line nor a "+"
    // line was only listed: as make -n, the target counts as remade and
    // newer than every file for the targets that need it.
    bool is_assumed_new = false;
    // Named as a target of a rule, made by a pattern rule, or given a rule list.
    bool is_explicit_target = false;
    std::optional<std::int64_t> modify_time_before_update;
    std::optional<std::int64_t> modify_time;
    // The file path recorded for the target by the file search.
    std::optional<std::string> vpath;
    std::string stem;
};

class Target {
public:
    Target(std::string name, std::optional<std::string> makefile_name, VariableList* global_scope);
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    // The table keys by a view of the name: it never changes.
    const std::string name;
    std::optional<std::string> makefile_name;
    std::vector<std::shared_ptr<Rule>> rules;
    std::string archive_member;
    VariableList var_list;
    TargetCfgInfo target_cfg;
    TargetContext target_context;

    // The recorded path when there is one, else the name.
    const std::string& found_path() const
    {
        return target_context.vpath ? *target_context.vpath : name;
    }

    // The modification time as local time "%Y-%m-%d %H:%M:%S %f", or "None".
    std::string get_modify_time_str() const;
};

}  // namespace recipe_loom

#endif
