/*
 * Pattern-specific variables: at the start of each update of a target,
 * the definitions of every pattern that matches its whole name are applied
 * to a fresh scope over the global one, longest stem first (definition
 * order among equal stems), so that the pattern with the shortest stem
 * comes last; the target's own list then takes each resulting variable it
 * does not define itself. A target-specific definition thus wins over the
 * pattern-specific ones.
 */
#include <algorithm>

#include "eval/make_context.h"
#include "eval/variable_parser.h"
#include "rules/pattern_rule.h"

namespace recipe_loom {

void PatternRuleMgr::add_pattern_specific_var(Target& target)
{
    struct Match {
        const PatternSpecificVariable* variable;
        std::size_t stem_length;
    };
    std::vector<Match> matches;
    for (const PatternSpecificVariable& variable : pattern_specific_variables) {
        if (variable.pattern.is_match(target.name)) {
            matches.push_back(Match{&variable, variable.pattern.get_stem(target.name).size()});
        }
    }
    if (matches.empty()) {
        return;
    }
    std::stable_sort(matches.begin(), matches.end(),
                     [](const Match& a, const Match& b) { return a.stem_length > b.stem_length; });
    VariableList scope(&make_context.global_variables(), target.name);
    for (const Match& match : matches) {
        VariableParser::process_var_define(make_context, match.variable->var_context, &scope);
    }
    scope.for_each([&](const Variable& variable) {
        if (target.var_list.own_var(variable.name()) == nullptr) {
            target.var_list.add_var(scope.own_var_shared(variable.name()));
        }
    });
}

}  // namespace recipe_loom
