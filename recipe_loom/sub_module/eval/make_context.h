/*
 * MakeContext: everything one reading and updating pass of recipe_loom
 * knows: the target table, the file search settings (vpath entries, VPATH,
 * GPATH, include folders, work folder), the global variables with the
 * run's variable settings, the pattern rules, the options copied for the
 * pass, the makefile being read, the function table, the settings for starting children, the nesting
 * counter of the run's own calls, and the makefile line that is being read
 * or whose recipe line is being expanded (PlaceScope sets it), for the
 * places that definitions and messages name.
 *
 * A context is made once per start or restart of a run and is never copied
 * or moved: scopes and targets point into it.
 *
 *   setup_automatic_variables / add_one_auto_var_set   automatic variables of a rule
 *   search_target_in_vpath / is_need_ignore_vpath      vpath lookups of a name
 *   set_shell_status                                  .SHELLSTATUS
 *   fail_at_current_place                             make's error message, the run ends
 *   add_prerequisite_to_target_list                   a target for a prerequisite name
 */
#ifndef RECIPE_LOOM_EVAL_MAKE_CONTEXT_H
#define RECIPE_LOOM_EVAL_MAKE_CONTEXT_H

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/content_provider.h"
#include "base/nesting_guard.h"
#include "eval/export_all.h"
#include "eval/function_table.h"
#include "eval/makefile_place.h"
#include "eval/run_settings.h"
#include "eval/secret_names.h"
#include "eval/target_info.h"
#include "eval/variable_list.h"
#include "rules/pattern_rule.h"
#include "rules/vpath.h"

namespace recipe_loom {

struct FileSearchInfo {
    std::vector<VPath> vpaths;
    std::optional<VPath> general_vpath;
    std::vector<std::string> gpath;
    std::vector<std::string> include_dirs;
    // The run's work folder (the -C folder), absolute: every relative file
    // and archive name is taken against it, never against the process's
    // current folder, which does not change.
    std::string work_dir;
    // The folder part of the makefile name, possibly empty.
    std::string make_file_path;
};

struct VariablesInfo {
    VariableList variables;
    // -e: environment variables override makefile definitions.
    bool is_environment_var_override = false;
    ExportAllState is_export_all_var = ExportAllState::not_specify;
    bool is_need_second_expand = false;
    // The command-line variables, newest first.
    std::vector<std::shared_ptr<Variable>> commandline_vars;
};

struct MakeConfig {
    bool no_builtin_vars = false;
    bool no_builtin_rules = false;
    bool is_just_print = false;
    bool is_always_make = false;
    bool is_check_symbol_link = false;
    int make_level = 0;
    bool is_dump_json = false;
    bool is_keep_going = false;
    // The text of RECIPE_LOOM_FLAGS that the recipes get (empty: none).
    std::string own_flags;
};

class MakeContext {
public:
    // Defines .INCLUDE_DIRS as the include folders joined by single blanks.
    explicit MakeContext(std::vector<std::string> include_dirs = {});
    MakeContext(const MakeContext&) = delete;
    MakeContext& operator=(const MakeContext&) = delete;

    VariableList& global_variables() { return variables_info.variables; }
    const std::string& work_dir() const { return file_search_info.work_dir; }

    // The automatic variables of the rule of the target, stored in scope
    // (origin "automatic"), with their D and F forms.
    void setup_automatic_variables(const Rule& rule, const Target& target, VariableList& scope);
    // The variable name = words joined by blanks, and nameD and nameF.
    void add_one_auto_var_set(std::string_view name, const std::vector<std::string>& words,
                              VariableList& scope);

    // The vpath entries in order, then the general VPATH entry: the first
    // hit gives 'folder/name'.
    std::optional<std::string> search_target_in_vpath(std::string_view name) const;
    // True when some GPATH folder joined with the target's name equals the
    // target's recorded path.
    bool is_need_ignore_vpath(const Target& target) const;

    // The global .SHELLSTATUS: the status of the last $(shell) command or
    // recipe sub-line.
    void set_shell_status(int status);

    // A fault in the makefiles that make reports as an error ends the run
    // with make's message at the line being read or expanded:
    // 'file:line: *** text.  Stop.' ('*** text.  Stop.' where no line is
    // known). The text is logged as an error first.
    [[noreturn]] void fail_at_current_place(std::string_view text) const;

    // The cause of a failed update in make's words; the first one noted is
    // the run's.
    void note_failure(std::string cause);

    // The target of that name, created (not explicit, attributed to the
    // makefile) and added when missing.
    Target* add_prerequisite_to_target_list(std::string_view name,
                                            std::optional<std::string> makefile_name = std::nullopt);

    TargetInfo target_info;
    FileSearchInfo file_search_info;
    VariablesInfo variables_info;
    PatternRuleMgr pattern_rule_mgr;
    MakeConfig make_config;
    // The content source of the makefile being read, or null.
    ContentProvider* makefile_path = nullptr;
    // The built-in functions, or null before they are installed.
    const FunctionTable* functions = nullptr;
    // The program folder and the children's time-outs.
    RunSettings run_settings;
    // How deeply the run's own calls nest now (base/nesting_guard.h).
    NestingState nesting;
    // The makefile line being read, or the recipe line being expanded;
    // unknown outside both.
    MakefilePlace current_place;
    // The place of the innermost variable being expanded that has one, or
    // null.
    const MakefilePlace* expanding_place = nullptr;
    // While a $(call) body is expanded: the highest argument number its
    // scope defines (those of the calls around it masked); -1 outside
    // every call.
    int call_arguments = -1;
    // The cause of the first failed update of the pass, or empty.
    std::string failure_cause;
    // The values of secrets that any expansion of the run used, so that
    // the JSON masks them wherever they went (a variable that copied one,
    // a recipe line).
    WithheldValues secrets_used{&variables_info.commandline_vars};
    // Where the expansions note the secrets they use: secrets_used, or
    // while a recipe line, a $(shell) command or a simple variable's value
    // is expanded, that expansion's own (WithheldScope).
    WithheldValues* withheld_values = &secrets_used;
};

// Notes the values of secrets that the expansions inside the scope use,
// and masks them in the log meanwhile, with those noted before it; the
// enclosing scope gets them too (a $(shell) inside a recipe line, and in
// the end the run's secrets_used).
class WithheldScope {
public:
    explicit WithheldScope(MakeContext& context)
        : context_(context), values_(&context.variables_info.commandline_vars), outer_(context.withheld_values),
          outer_mask_(set_make_log_mask(&values_))
    {
        if (outer_ != nullptr) {
            values_.merge(*outer_);
        }
        context_.withheld_values = &values_;
    }
    ~WithheldScope()
    {
        context_.withheld_values = outer_;
        set_make_log_mask(outer_mask_);
        if (outer_ != nullptr) {
            outer_->merge(values_);
        }
    }
    WithheldScope(const WithheldScope&) = delete;
    WithheldScope& operator=(const WithheldScope&) = delete;

    const WithheldValues& values() const { return values_; }

private:
    MakeContext& context_;
    WithheldValues values_;
    WithheldValues* outer_;
    const LogMask* outer_mask_;
};

// Makes a place the context's current place for the scope's lifetime.
class PlaceScope {
public:
    PlaceScope(MakeContext& context, MakefilePlace place) : context_(context), saved_(std::move(context.current_place))
    {
        context_.current_place = std::move(place);
    }
    ~PlaceScope() { context_.current_place = std::move(saved_); }
    PlaceScope(const PlaceScope&) = delete;
    PlaceScope& operator=(const PlaceScope&) = delete;

private:
    MakeContext& context_;
    MakefilePlace saved_;
};

}  // namespace recipe_loom

#endif
