/*
 * The loop over the stack of targets being updated.
 */
#include "update/update_loop.h"

#include <vector>

#include "update/target_updater.h"

namespace recipe_loom {

int update_target(MakeContext& context, Target& target, DryRunTrail& dry_run_trail)
{
    std::vector<std::unique_ptr<TargetUpdater>> stack;
    stack.push_back(std::make_unique<TargetUpdater>(context, dry_run_trail, target, nullptr, false));
    UpdateStep step = stack.back()->start();
    while (true) {
        if (step.prerequisite != nullptr) {
            TargetRuleUpdater* parent = stack.back()->current_rule();
            stack.push_back(
                std::make_unique<TargetUpdater>(context, dry_run_trail, *step.prerequisite, parent, step.as_intermediate));
            step = stack.back()->start();
            continue;
        }
        // The finished target leaves the stack (and with it its rules'
        // scopes) before the one that needs it goes on.
        stack.pop_back();
        if (stack.empty()) {
            return step.result;
        }
        step = stack.back()->prerequisite_done(step.result);
    }
}

int update_top_target(MakeContext& context, const std::shared_ptr<Target>& target, DryRunTrail& dry_run_trail)
{
    return update_target(context, *target, dry_run_trail);
}

}  // namespace recipe_loom
