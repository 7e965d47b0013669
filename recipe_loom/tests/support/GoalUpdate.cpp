/*
 * Goals through the target updating.
 */
#include "GoalUpdate.h"

#include "eval/default_variable.h"
#include "eval/function_map.h"
#include "update/update_loop.h"

namespace recipe_loom::testing {

GoalUpdate::GoalUpdate(const std::string& folder, bool just_print)
    : run_(folder, ReadSettings{.no_builtin_rules = true})
{
    init(run_.context());
    run_.context().make_config.is_just_print = just_print;
    // The program of $(MAKE) lies in folder/bin; no dictionary there, so
    // every $(shell) runs.
    run_.context().run_settings.program_folder = folder + "/bin";
    DefaultVariable::add_make_var(run_.context().global_variables(), "INFO", "", folder + "/bin");
    run_.read();
}

int GoalUpdate::update(const std::string& goal)
{
    MakeContext& context = run_.context();
    Target* target = context.add_prerequisite_to_target_list(goal);
    return update_target(context, *target, dry_run_trail_);
}

}  // namespace recipe_loom::testing
