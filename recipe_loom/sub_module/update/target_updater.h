/*
 * TargetUpdater: brings one target up to date, one rule after the other
 * (a target has several only through "::"), each through a
 * TargetRuleUpdater (update/target_rule_updater.h). Every step that hands
 * work on stores one continuation in the context's slot, which the run's
 * continuation loop (call_asyn_func, main_context) calls; the result
 * travels back through the callback, 0 for success.
 *
 * A run control starts a goal with
 *     auto updater = TargetUpdater::create(context, target);
 *     updater->update([](int result) { ... });
 *     call_asyn_func(context);
 * The updater keeps itself alive while it has work stored in the slot.
 *
 * Finishing reads the modification time again: the target is changed when
 * it differs from the time before the update, and is marked updated (also
 * after a failure) unless it was visited as an intermediate file, which is
 * only looked at until a target that needs it is out of date.
 */
#ifndef RECIPE_LOOM_UPDATE_TARGET_UPDATER_H
#define RECIPE_LOOM_UPDATE_TARGET_UPDATER_H

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "update/log_indent.h"

namespace recipe_loom {

class MakeContext;
class Target;
class TargetRuleUpdater;

using UpdateCallback = std::function<void(int result)>;

struct TargetUpdaterContext {
    bool is_intermediate = false;
    UpdateCallback callback_info;
};

class TargetUpdater : public std::enable_shared_from_this<TargetUpdater> {
public:
    // parent_rule: the rule updater of the target that has this one as a
    // prerequisite, or null for a goal. Links the target's variable list to
    // the parent target's list, or to the global scope.
    static std::shared_ptr<TargetUpdater> create(MakeContext& make_context, Target& target,
                                                 TargetRuleUpdater* parent_rule = nullptr,
                                                 bool is_intermediate = false);

    // Stores the continuation that starts the update.
    void update(UpdateCallback callback);
    ~TargetUpdater();
    TargetUpdater(const TargetUpdater&) = delete;
    TargetUpdater& operator=(const TargetUpdater&) = delete;

    // A rule updater's rule is finished.
    void proc_rule_update_result(int result);
    // True when the target is this updater's or one up the parent chain.
    bool is_circle_depend_exist(const Target& other) const;

    Target& target;
    TargetRuleUpdater* parent_rule;
    MakeContext& make_context;
    std::vector<std::shared_ptr<TargetRuleUpdater>> target_rule_updaters;
    TargetUpdaterContext context;
    int nested_depth;
    // Four blanks per depth level, for the log.
    LogIndent indent;

private:
    TargetUpdater(MakeContext& make_context, Target& target, TargetRuleUpdater* parent_rule, bool is_intermediate);

    void do_update();
    void start_rule(std::size_t index);
    void finish(int result);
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
