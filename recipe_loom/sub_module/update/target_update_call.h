/*
 * The run's calls into the target updating: TargetUpdateFn starts the
 * update of one top-level target (a makefile or a goal, with no parent
 * rule), whose result comes back through the callback (0 for success) once
 * the continuations that the update stores in the context's slot have run;
 * call_asyn_func runs those continuations. The handle it returns keeps the
 * update's objects alive; the run holds every handle until its loop has
 * drained.
 */
#ifndef RECIPE_LOOM_UPDATE_TARGET_UPDATE_CALL_H
#define RECIPE_LOOM_UPDATE_TARGET_UPDATE_CALL_H

#include <functional>
#include <memory>

namespace recipe_loom {

class MakeContext;
class Target;

using TargetUpdateFn = std::function<std::shared_ptr<void>(
    MakeContext& context, const std::shared_ptr<Target>& target, std::function<void(int)> done)>;

// While the slot holds a continuation: take it, empty the slot, run it.
void call_asyn_func(MakeContext& context);

// The target updating's TargetUpdater for a target without a parent rule.
std::shared_ptr<void> start_target_update(MakeContext& context, const std::shared_ptr<Target>& target,
                                          std::function<void(int)> done);

}  // namespace recipe_loom

#endif
