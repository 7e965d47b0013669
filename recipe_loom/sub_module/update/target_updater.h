/*
 * TargetUpdater: brings one target up to date, one rule after the other
 * (a target has several only through "::"), each through a
 * TargetRuleUpdater (update/target_rule_updater.h). It is one entry of the
 * stack of update_target (update/update_loop.h): start() and
 * prerequisite_done() run the update on until it needs a prerequisite
 * updated first, or until it ends with the target's result, 0 for success.
 *
 * Finishing reads the modification time again: the target is changed when
 * it differs from the time before the update, and is marked updated (also
 * after a failure) unless it was visited as an intermediate file, which is
 * only looked at until a target that needs it is out of date.
 */
#ifndef RECIPE_LOOM_UPDATE_TARGET_UPDATER_H
#define RECIPE_LOOM_UPDATE_TARGET_UPDATER_H

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "update/log_indent.h"

namespace recipe_loom {

class DryRunTrail;
class MakeContext;
class Target;
class TargetRuleUpdater;

// Where an update stands after a step: it needs the prerequisite (and
// whether to visit it as an intermediate file) updated first, or, with no
// prerequisite, it ended with the result.
struct UpdateStep {
    Target* prerequisite = nullptr;
    bool as_intermediate = false;
    int result = 0;

    static UpdateStep needs(Target& target, bool as_intermediate) { return {&target, as_intermediate, 0}; }
    static UpdateStep done(int result) { return {nullptr, false, result}; }
};

struct TargetUpdaterContext {
    bool is_intermediate = false;
};

class TargetUpdater {
public:
    // parent_rule: the rule updater of the target that has this one as a
    // prerequisite, or null for a goal. Links the target's variable list to
    // the parent target's list, or to the global scope. The recipe lines
    // that the dry run runs note what they make in dry_run_trail.
    TargetUpdater(MakeContext& make_context, DryRunTrail& dry_run_trail, Target& target,
                  TargetRuleUpdater* parent_rule, bool is_intermediate);
    ~TargetUpdater();
    TargetUpdater(const TargetUpdater&) = delete;
    TargetUpdater& operator=(const TargetUpdater&) = delete;

    // The update's first step.
    UpdateStep start();
    // The prerequisite asked for ended with the result: the next step.
    UpdateStep prerequisite_done(int result);
    // The rule updater whose prerequisite is asked for.
    TargetRuleUpdater* current_rule() const { return target_rule_updaters[current_rule_].get(); }

    // True when the target is this updater's or one up the parent chain.
    bool is_circle_depend_exist(const Target& other) const;

    Target& target;
    TargetRuleUpdater* parent_rule;
    MakeContext& make_context;
    DryRunTrail& dry_run_trail;
    std::vector<std::unique_ptr<TargetRuleUpdater>> target_rule_updaters;
    TargetUpdaterContext context;
    int nested_depth;
    // Four blanks per depth level, for the log.
    LogIndent indent;

private:
    // The rule's first step.
    UpdateStep start_rule(std::size_t index);
    // A rule's step: a prerequisite asked for goes to the loop; a rule's
    // end starts the next rule or ends the target.
    UpdateStep after_rule_step(UpdateStep step);
    UpdateStep finish(int result);
    // The target's rules replaced by copies of their own.
    void detach_rules();
    // The target leaves the open targets of its goal.
    void close();

    std::size_t current_rule_ = 0;
    // The targets of the updates of this goal not yet finished: this one's
    // and those up its parent chain (the walk is depth first, so no other
    // update of the goal is pending), shared by the whole chain.
    std::shared_ptr<std::unordered_multiset<const Target*>> open_targets_;
    bool is_open_ = false;
};

}  // namespace recipe_loom

#endif
