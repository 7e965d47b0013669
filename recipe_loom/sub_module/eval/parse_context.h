/*
 * The state of one makefile reader: what the makefile is (MakefileConfig),
 * where reading stands (ParseContext), and the rule being read
 * (RuleContext with the raw texts of its line, RuleRawInfo) until the next
 * line that is not one of its recipe lines completes it.
 */
#ifndef RECIPE_LOOM_EVAL_PARSE_CONTEXT_H
#define RECIPE_LOOM_EVAL_PARSE_CONTEXT_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "eval/command.h"
#include "eval/variable_context.h"
#include "read/line.h"

namespace recipe_loom {

class ContentProvider;

struct MakefileConfig {
    // The makefile's name as a target, backslashes turned into "/".
    std::string makefile_target_name;
    bool is_makefile_ignorable = false;
    // A built-in text: origin "default", no makefile target, no
    // MAKEFILE_LIST entry, no default goal.
    bool is_builtin = false;
    // Named by MAKEFILES: its targets never become the default goal.
    bool from_env = false;
    // False for $(eval) texts.
    bool add_makefile_target = true;
    // The name that messages give the makefile ('file:line') where it is
    // not the target name: one included by an absolute path, as make
    // names it.
    std::string place_name = {};
};

// The texts of a rule line as written, before expansion.
struct RuleRawInfo {
    std::optional<std::string> target_str;
    std::optional<std::string> prerequisite_str;
    std::optional<std::string> order_only_prerequisite_str;
    std::optional<std::string> static_target_pattern;
};

struct RuleContext {
    std::vector<std::string> target_names;
    std::vector<std::string> prerequisite_names;
    std::vector<std::string> order_only_prerequisite_names;
    bool is_double_colon = false;
    std::vector<std::shared_ptr<Command>> commands;
    RuleRawInfo raw_info;
    bool is_need_second_expand = false;
    // Where the rule line stands.
    Location location;
};

// A define whose body is being collected.
struct MultiLineVarContext {
    VariableContext definition;
    int define_nest_depth = 1;
    std::string body;
    // The physical line of "define".
    int define_line = 0;
};

struct ParseContext {
    ContentProvider* file_content_provider = nullptr;
    int cur_line_index = 0;
    int cur_line_no = 0;
    std::optional<RuleContext> cur_rule_context;
    int cur_rule_last_line = 0;
    std::optional<MultiLineVarContext> cur_multi_line_var_context;
};

}  // namespace recipe_loom

#endif
