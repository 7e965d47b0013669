/*
 * One target: its rules in order, the times before and after.
 */
#include "update/target_updater.h"

#include "base/make_logger.h"
#include "eval/make_context.h"
#include "rules/modify_time.h"
#include "rules/target.h"
#include "update/target_rule_updater.h"

namespace recipe_loom {

// Drives one target through its rules and records the outcome in the target's context. start()
// reads the modification time and builds one rule updater per rule. Rule steps from there and from
// prerequisite_done() go through after_rule_step(), which passes a wanted prerequisite out or
// moves on until finish() sets the result. start() must come first, since the other steps index
// the updaters it builds. The set of open targets is shared down the parent chain, so an updater
// must leave it exactly once.
TargetUpdater::TargetUpdater(MakeContext& make_context, DryRunTrail& dry_run_trail, Target& target,
                             TargetRuleUpdater* parent_rule, bool is_intermediate)
    : target(target), parent_rule(parent_rule), make_context(make_context), dry_run_trail(dry_run_trail),
      nested_depth(parent_rule != nullptr ? parent_rule->nested_depth + 1 : 0),
      indent(nested_depth),
      open_targets_(parent_rule != nullptr ? parent_rule->target_updater.open_targets_
                                           : std::make_shared<std::unordered_multiset<const Target*>>())
{
    open_targets_->insert(&target);
    is_open_ = true;
    context.is_intermediate = is_intermediate;
    target.var_list.set_pre_list(parent_rule != nullptr ? &parent_rule->context.target->var_list
                                                        : &make_context.global_variables());
}

bool TargetUpdater::is_circle_depend_exist(const Target& other) const
{
    return open_targets_->contains(&other);
}

TargetUpdater::~TargetUpdater()
{
    close();
}

void TargetUpdater::close()
{
    if (is_open_) {
        // Erasing through the iterator removes one entry; erasing by key would also drop equal
        // entries of other updaters. The flag keeps the destructor from erasing again after
        // finish().
        open_targets_->erase(open_targets_->find(&target));
        is_open_ = false;
    }
}

UpdateStep TargetUpdater::start()
{
    make_context.pattern_rule_mgr.add_pattern_specific_var(target);
    TargetContext& state = target.target_context;
    state.modify_time_before_update =
        get_target_modify_time(make_context, target, make_context.make_config.is_check_symbol_link);
    state.modify_time = state.modify_time_before_update;
    MAKE_LOG_INFO("%s>>update target:%s  modify time:%s", indent.c_str(), target.name.c_str(),
                  target.get_modify_time_str().c_str());
    // A target without rules gets an empty one, because start_rule(0) below indexes the first
    // updater.
    if (target.rules.empty()) {
        target.rules.push_back(std::make_shared<Rule>());
    }
    target_rule_updaters.clear();
    for (const std::shared_ptr<Rule>& rule : target.rules) {
        target_rule_updaters.push_back(std::make_unique<TargetRuleUpdater>(make_context, *this, rule));
    }
    return after_rule_step(start_rule(0));
}

UpdateStep TargetUpdater::prerequisite_done(int result)
{
    return after_rule_step(current_rule()->prerequisite_done(result));
}

UpdateStep TargetUpdater::start_rule(std::size_t index)
{
    current_rule_ = index;
    if (target.target_cfg.is_double_colon) {
        MAKE_LOG_INFO("%sdouble colon", indent.c_str());
    }
    return target_rule_updaters[index]->update();
}

UpdateStep TargetUpdater::after_rule_step(UpdateStep step)
{
    // Each rule that ends with success starts the next; the first failure,
    // or the end of the last rule, ends the target.
    while (step.prerequisite == nullptr) {
        if (step.result != 0) {
            return finish(step.result);
        }
        // With two rules, index 0 gives 1 >= 2, false, so rule 1 starts; at index 1 the test holds
        // and the target ends.
        if (current_rule_ + 1 >= target_rule_updaters.size()) {
            detach_rules();
            return finish(0);
        }
        step = start_rule(current_rule_ + 1);
    }
    return step;
}

// Copying a Rule copies only the pointers to its commands, so each Command is copied as well;
// otherwise a later change to a command would show in every other holder of that rule.
void TargetUpdater::detach_rules()
{
    for (std::shared_ptr<Rule>& rule : target.rules) {
        auto copy = std::make_shared<Rule>(*rule);
        for (std::shared_ptr<Command>& command : copy->commands) {
            command = std::make_shared<Command>(*command);
        }
        rule = std::move(copy);
    }
}

UpdateStep TargetUpdater::finish(int result)
{
    close();
    TargetContext& state = target.target_context;
    state.modify_time = get_target_modify_time(make_context, target, make_context.make_config.is_check_symbol_link);
    if (!context.is_intermediate) {
        state.is_updated = true;
        state.update_result = result;
    }
    // Any difference counts, even a time that moved backwards.
    state.is_changed = state.modify_time != state.modify_time_before_update || state.is_assumed_new;
    if (make_log_enabled(LogLevel::info)) {
        std::string after = target.get_modify_time_str();
        std::optional<std::int64_t> now = state.modify_time;
        // The earlier time is put in the field just for the second text, then the new time is
        // restored.
        state.modify_time = state.modify_time_before_update;
        std::string before = target.get_modify_time_str();
        state.modify_time = now;
        MAKE_LOG_INFO("%s%s modify time:%s vs %s", indent.c_str(), target.name.c_str(), before.c_str(), after.c_str());
    }
    return UpdateStep::done(result);
}

}  // namespace recipe_loom
