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

std::shared_ptr<TargetUpdater> TargetUpdater::create(MakeContext& make_context, Target& target,
                                                     TargetRuleUpdater* parent_rule, bool is_intermediate)
{
    return std::shared_ptr<TargetUpdater>(new TargetUpdater(make_context, target, parent_rule, is_intermediate));
}

TargetUpdater::TargetUpdater(MakeContext& make_context, Target& target, TargetRuleUpdater* parent_rule,
                             bool is_intermediate)
    : target(target), parent_rule(parent_rule), make_context(make_context),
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

void TargetUpdater::update(UpdateCallback callback)
{
    context.callback_info = std::move(callback);
    make_context.cur_asyn_func_info = [self = shared_from_this()] { self->do_update(); };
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
        open_targets_->erase(open_targets_->find(&target));
        is_open_ = false;
    }
}

void TargetUpdater::do_update()
{
    make_context.pattern_rule_mgr.add_pattern_specific_var(target);
    TargetContext& state = target.target_context;
    state.modify_time_before_update =
        get_target_modify_time(make_context, target, make_context.make_config.is_check_symbol_link);
    state.modify_time = state.modify_time_before_update;
    MAKE_LOG_INFO("%s>>update target:%s  modify time:%s", indent.c_str(), target.name.c_str(),
                  target.get_modify_time_str().c_str());
    if (target.rules.empty()) {
        target.rules.push_back(std::make_shared<Rule>());
    }
    target_rule_updaters.clear();
    for (const std::shared_ptr<Rule>& rule : target.rules) {
        target_rule_updaters.push_back(std::make_shared<TargetRuleUpdater>(make_context, *this, rule));
    }
    start_rule(0);
}

void TargetUpdater::start_rule(std::size_t index)
{
    current_rule_ = index;
    if (target.target_cfg.is_double_colon) {
        MAKE_LOG_INFO("%sdouble colon", indent.c_str());
    }
    target_rule_updaters[index]->update();
}

void TargetUpdater::proc_rule_update_result(int result)
{
    if (result != 0) {
        finish(result);
        return;
    }
    if (current_rule_ + 1 < target_rule_updaters.size()) {
        make_context.cur_asyn_func_info = [self = shared_from_this(), next = current_rule_ + 1] {
            self->start_rule(next);
        };
        return;
    }
    detach_rules();
    finish(0);
}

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

void TargetUpdater::finish(int result)
{
    close();
    TargetContext& state = target.target_context;
    state.modify_time = get_target_modify_time(make_context, target, make_context.make_config.is_check_symbol_link);
    if (!context.is_intermediate) {
        state.is_updated = true;
        state.update_result = result;
    }
    state.is_changed = state.modify_time != state.modify_time_before_update || state.is_assumed_new;
    if (make_log_enabled(LogLevel::info)) {
        std::string after = target.get_modify_time_str();
        std::optional<std::int64_t> now = state.modify_time;
        state.modify_time = state.modify_time_before_update;
        std::string before = target.get_modify_time_str();
        state.modify_time = now;
        MAKE_LOG_INFO("%s%s modify time:%s vs %s", indent.c_str(), target.name.c_str(), before.c_str(), after.c_str());
    }
    // The callback runs from the slot, once nothing of this update is on
    // the stack: it may drop the last other owner of this updater.
    make_context.cur_asyn_func_info = [self = shared_from_this(), result] {
        UpdateCallback callback = std::move(self->context.callback_info);
        if (callback) {
            callback(result);
        }
    };
}

}  // namespace recipe_loom
