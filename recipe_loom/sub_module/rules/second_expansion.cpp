/*
 * The second-expansion pass over the target table.
 */
#include "rules/second_expansion.h"

#include <algorithm>

#include "base/make_logger.h"
#include "base/text.h"
#include "eval/expand.h"
#include "eval/make_context.h"
#include "read/glob.h"
#include "read/words.h"

namespace recipe_loom {

namespace {

bool waits_for_second_expansion(const Rule& rule)
{
    return std::any_of(rule.prerequisites.begin(), rule.prerequisites.end(),
                       [](const Prerequisite& p) { return p.is_need_secondary_expansion; });
}

// Builds the new list beside the old one and swaps it in only at the end. Until then the rule
// still holds its unexpanded prerequisites, so the automatic variables for each text are set up
// from the same list, whatever earlier texts yielded.
void expand_rule(MakeContext& context, Target& target, Rule& rule)
{
    std::vector<Prerequisite> expanded;
    for (const Prerequisite& prerequisite : rule.prerequisites) {
        if (!prerequisite.is_need_secondary_expansion) {
            expanded.push_back(prerequisite);
            continue;
        }
        // A new scope for each text, so nothing an expansion defines in it carries over to the
        // next one.
        VariableList scope(&context.global_variables(), target.name);
        context.setup_automatic_variables(rule, target, scope);
        std::string text = expand(prerequisite.name, scope, context);
        std::vector<std::string> names;
        // One text may yield several names or none; with none, the prerequisite simply drops out
        // of the rule.
        for (std::string_view word : split_white(text)) {
            names.emplace_back(word);
        }
        names = expand_glob_for_names(context.work_dir(), names);
        MAKE_LOG_DEBUG("Second expand %s to %s", prerequisite.name.c_str(), join_words(names).c_str());
        for (std::string& name : names) {
            // The name must be entered in the table before the next line moves it away.
            context.add_prerequisite_to_target_list(name);
            expanded.push_back(Prerequisite{std::move(name), prerequisite.is_order_only});
        }
    }
    rule.prerequisites = std::move(expanded);
}

}  // namespace

void second_expand(MakeContext& context)
{
    context.variables_info.is_need_second_expand = false;
    for (const std::shared_ptr<Target>& target : context.target_info.targets.entries()) {
        for (const std::shared_ptr<Rule>& rule : target->rules) {
            // Rules with nothing to expand keep their list as it is, without a rebuild.
            if (waits_for_second_expansion(*rule)) {
                expand_rule(context, *target, *rule);
            }
        }
    }
}

}  // namespace recipe_loom
