/*
 * TargetRuleUpdater: brings one rule of a target up to date. It finds a
 * recipe through the pattern rules (or .DEFAULT) when the rule has none,
 * updates the prerequisites depth first and in order, decides from the
 * nanosecond modification times whether the target is out of date, and
 * then updates the intermediate prerequisites for real (the intermediate
 * pass) and runs the recipe lines through CommandExecutor.
 *
 * Out of date, first rule that applies: visited as an intermediate file:
 * no; phony: yes; no file before the update: yes; no prerequisites: yes
 * for a double-colon target, else no; a prerequisite without time, or
 * newer than the target's time before the update: yes (order-only ones
 * never count, intermediate ones are looked through to their own
 * prerequisites); otherwise yes only under -B. Under -n, a prerequisite
 * whose recipe was only listed counts as newer (make -n assumes it remade).
 *
 * A needed file that does not exist and that no rule makes fails with
 * make's status 2. A failed prerequisite finishes the rule with its result;
 * under -k the other prerequisites are updated first, and the recipe does
 * not run. Each failure notes its cause in make's words for the run's
 * outcome ("*** No rule to make target 'x.h', needed by 'x.o'.  Stop.",
 * "*** [Makefile:4: x.o] Error 1"). A prerequisite that is the target
 * itself or one that needs it is dropped from the rule with make's warning
 * ("Circular b <- a dependency dropped.") and the update goes on.
 */
#ifndef RECIPE_LOOM_UPDATE_TARGET_RULE_UPDATER_H
#define RECIPE_LOOM_UPDATE_TARGET_RULE_UPDATER_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "eval/command.h"
#include "eval/export_environment.h"
#include "eval/prerequisite.h"
#include "eval/variable_list.h"
#include "update/log_indent.h"
#include "update/target_updater.h"

namespace recipe_loom {

class MakeContext;
class Target;
struct Rule;

// A work list taken in order: the items and the place of the next one
// (a long chain of targets keeps one list per open target, so a list holds
// no more than its items).
template <typename T>
struct WorkList {
    std::vector<T> items;
    std::size_t next = 0;

    template <typename It>
    void assign(It first, It last)
    {
        items.assign(first, last);
        next = 0;
    }
    bool empty() const { return next >= items.size(); }
    // The next item, taken out of the list; the list lets its storage go
    // once the last one is taken.
    T take()
    {
        T item = std::move(items[next++]);
        if (next >= items.size()) {
            items = std::vector<T>();
            next = 0;
        }
        return item;
    }
};

struct RuleUpdateContext {
    Target* target = nullptr;
    // The recipe lines still to run.
    WorkList<std::shared_ptr<Command>> commands;
    // The prerequisite targets visited, in order.
    std::vector<Target*> prerequisite_target_objs;
    // The prerequisites still to visit.
    WorkList<Prerequisite> prerequisites;
    bool is_updating_intermediate = false;
    // Under -k, the result of the first prerequisite that failed: the
    // others are still updated, this rule's recipe does not run.
    int failed_result = 0;
};

class TargetRuleUpdater {
public:
    TargetRuleUpdater(MakeContext& make_context, TargetUpdater& target_updater, std::shared_ptr<Rule> rule);
    TargetRuleUpdater(const TargetRuleUpdater&) = delete;
    TargetRuleUpdater& operator=(const TargetRuleUpdater&) = delete;

    // The rule's first step: a prerequisite to update first, or the
    // rule's result.
    UpdateStep update();
    // The prerequisite asked for ended with the result: the next step.
    UpdateStep prerequisite_done(int result);

    MakeContext& make_context;
    TargetUpdater& target_updater;
    std::shared_ptr<Rule> rule;
    RuleUpdateContext context;
    // The rule's own scope, named after the target, enclosing its list.
    VariableList var_list;
    int nested_depth;
    LogIndent indent;

private:
    UpdateStep update_next_prerequisite();
    void drop_circular(const Prerequisite& prerequisite, const Target& child);
    // A prerequisite failed with the result: without -k the rule ends
    // with it (false); under -k it is kept and the next one goes on (true).
    bool note_failed_prerequisite(int result);
    UpdateStep after_prerequisites();
    bool is_need_update();
    // $?: the prerequisites (not order-only) newer than the target's time
    // before the update, or all of them when it had no file, by found
    // path, each once; under -n also those that count as remade.
    std::vector<std::string> newer_prerequisites() const;
    bool is_prerequisite_newer(const Rule& rule, std::optional<std::int64_t> before, int depth);
    UpdateStep run_next_command();
};

}  // namespace recipe_loom

#endif
