/*
 * Reading one fuzz input as a makefile, and the dry run over it.
 */
#include "FuzzRead.h"

#include <memory>
#include <vector>

#include "base/file_content_provider.h"
#include "base/file_stat_cache.h"
#include "base/large_stack.h"
#include "base/make_exception.h"
#include "eval/default_variable.h"
#include "eval/expand.h"
#include "eval/make_context.h"
#include "eval/recipe_loom.h"
#include "eval/vpath_directive.h"
#include "read/words.h"
#include "rules/second_expansion.h"
#include "update/dry_run_trail.h"
#include "update/update_loop.h"

namespace recipe_loom::fuzz {

namespace {

constexpr std::size_t kSearchedTargets = 64;
// Targets updated as goals after the default goal.
constexpr std::size_t kUpdatedTargets = 16;

// True for a "/" that starts a name (nothing but a separator before it)
// and is followed by a wildcard: a search from the root folder.
bool globs_from_root(std::string_view text)
{
    for (std::size_t at = text.find('/'); at != std::string_view::npos; at = text.find('/', at + 1)) {
        bool wildcard = at + 1 < text.size() && std::string_view("*?[").find(text[at + 1]) != std::string_view::npos;
        bool starts_name = at == 0 || std::string_view(" \t\n(){}=:,;|\"'").find(text[at - 1]) != std::string_view::npos;
        if (wildcard && starts_name) {
            return true;
        }
    }
    return false;
}

bool reaches_outside(std::string_view text)
{
    for (std::string_view part : {"..", "/dev", "/proc", "/sys", "~"}) {
        if (text.find(part) != std::string_view::npos) {
            return true;
        }
    }
    return globs_from_root(text);
}

// Answers a child without starting it: the shell's last word is the line.
ChildResult answer_without_child(const ChildRequest& request)
{
    ChildResult result;
    result.started = true;
    result.exit_status = !request.argv.empty() && request.argv.back().starts_with("false") ? 1 : 0;
    return result;
}

// Brings one top-level target up to date; false when it failed.
bool update_one(MakeContext& context, const std::shared_ptr<Target>& target)
{
    DryRunTrail dry_run_trail;
    return update_target(context, *target, dry_run_trail) == 0;
}

// The makefiles, newest first, then the goals, as a run updates them; the
// first failed goal ends the run, a failed makefile only when it is not
// ignorable. A changed makefile cannot happen: no line runs.
void update_as_dry_run(MakeContext& context)
{
    context.target_info.is_updating_makefiles = true;
    std::vector<std::shared_ptr<Target>> makefiles(context.target_info.makefile_target_list.begin(),
                                                   context.target_info.makefile_target_list.end());
    for (const std::shared_ptr<Target>& makefile : makefiles) {
        if (makefile && !update_one(context, makefile) && !makefile->target_cfg.is_ignorable) {
            return;
        }
    }
    context.target_info.is_updating_makefiles = false;
    second_expand(context);

    std::vector<std::string> goals;
    if (context.global_variables().get_var(".DEFAULT_GOAL") != nullptr) {
        goals = parse_all_words(expand_var_with_name(".DEFAULT_GOAL", context.global_variables(), context));
    }
    for (const std::shared_ptr<Target>& target : context.target_info.targets.entries()) {
        if (goals.size() > kUpdatedTargets) {
            break;
        }
        goals.push_back(target->name);
    }
    for (const std::string& name : goals) {
        Target* goal = context.target_info.get_target(name);
        if (goal == nullptr) {
            goal = context.add_prerequisite_to_target_list(name);
        }
        std::shared_ptr<Target> shared = goal != nullptr ? context.target_info.get_target_shared(name) : nullptr;
        if (shared == nullptr || !update_one(context, shared)) {
            return;
        }
    }
}

void read_and_update(const std::string& fixture_dir, std::string_view text)
{
    // As in a run, what stat() says is kept (nothing runs that would change it).
    FileStatScope file_stats;
    MakeContext context({"inc", "."});
    context.file_search_info.work_dir = fixture_dir;
    context.make_config.is_just_print = true;
    context.run_settings.child_starter = answer_without_child;
    DefaultVariable::add_make_var(context.global_variables(), "INFO", "", "/fuzz/bin");
    DefaultVariable::add_builtins_before_parse(context);
    FileContentProvider source("fuzz.mk", std::string(text));
    {
        RecipeLoom reader(context, source, "fuzz.mk", false);
        reader.parse();
    }
    parse_general_vpath(context);
    DefaultVariable::add_builtins_after_parse(context);
    update_as_dry_run(context);
    // Rules for more of the targets than were updated.
    std::size_t searched = 0;
    for (const std::shared_ptr<Target>& target : context.target_info.targets.entries()) {
        if (searched++ == kSearchedTargets) {
            break;
        }
        if (target->rules.empty() || target->rules.front()->commands.empty()) {
            context.pattern_rule_mgr.search_pattern_rule(target->name);
        }
        context.pattern_rule_mgr.add_pattern_specific_var(*target);
    }
}

}  // namespace

ReadResult read_one_makefile(const std::string& fixture_dir, std::string_view text, Stack stack)
{
    ReadResult result;
    if (reaches_outside(text)) {
        result.outcome = ReadOutcome::skipped;
        return result;
    }
    try {
        if (stack == Stack::own_stack) {
            run_with_large_stack([&] { read_and_update(fixture_dir, text); });
        } else {
            read_and_update(fixture_dir, text);
        }
    } catch (const MakeError& failure) {
        result.outcome = ReadOutcome::refused;
        result.message = failure.what();
    }
    return result;
}

}  // namespace recipe_loom::fuzz
