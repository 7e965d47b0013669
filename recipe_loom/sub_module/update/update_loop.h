/*
 * The update of one top-level target (a makefile or a goal, with no parent
 * rule): a loop over an explicit stack of the targets being updated, the
 * goal at the bottom and the prerequisite being updated on top. Each step
 * of the top target's update either asks for a prerequisite, which is
 * pushed, or ends with the target's result, which is popped and handed to
 * the target below it. Deep dependency chains cost one stack entry per
 * target, on the heap, and no nesting of calls.
 *
 * TargetUpdateFn is how the run control has a top-level target updated:
 * update_target in the program, a recorder in the tests.
 */
#ifndef RECIPE_LOOM_UPDATE_UPDATE_LOOP_H
#define RECIPE_LOOM_UPDATE_UPDATE_LOOP_H

#include <functional>
#include <memory>

namespace recipe_loom {

class DryRunTrail;
class MakeContext;
class Target;

using TargetUpdateFn =
    std::function<int(MakeContext& context, const std::shared_ptr<Target>& target, DryRunTrail& dry_run_trail)>;

// Brings the target and, first, what it needs up to date; 0 for success,
// else the status of the failure. The dry run's discovery lines note what
// they make in dry_run_trail.
int update_target(MakeContext& context, Target& target, DryRunTrail& dry_run_trail);

// update_target as a TargetUpdateFn.
int update_top_target(MakeContext& context, const std::shared_ptr<Target>& target, DryRunTrail& dry_run_trail);

}  // namespace recipe_loom

#endif
