/*
 * The pattern-rule records: PatternRule (target patterns, prerequisites,
 * recipe, terminal and match-all marks), PatternSpecificVariable (a
 * definition that applies to the targets matching a pattern), and
 * PatternRuleMgr, which keeps them for one make context together with the
 * suffix-rule candidates. The search and conversion operations belong to
 * the rule module's own sources.
 */
#ifndef RECIPE_LOOM_RULE_PATTERN_RULE_H
#define RECIPE_LOOM_RULE_PATTERN_RULE_H

#include <memory>
#include <string>
#include <vector>

#include "command/command.h"
#include "parse_tool/pattern.h"
#include "prerequisite/prerequisite.h"
#include "variable/variable_context.h"

namespace recipe_loom {

class MakeContext;

struct PatternRule {
    std::vector<Pattern> target_patterns;
    std::vector<Prerequisite> prerequisites;
    std::vector<std::shared_ptr<Command>> commands;
    bool is_terminal = false;
    bool is_match_all = false;
    bool is_need_second_expansion = false;
};

struct PatternSpecificVariable {
    Pattern pattern;
    VariableContext var_context;
};

class PatternRuleMgr {
public:
    explicit PatternRuleMgr(MakeContext& make_context) : make_context(make_context) {}

    MakeContext& make_context;
    std::vector<std::shared_ptr<PatternRule>> pattern_rules;
    std::vector<PatternSpecificVariable> pattern_specific_variables;
    // Names beginning with "." that appeared as rule targets, first
    // appearance order, no duplicates.
    std::vector<std::string> suffix_targets;
};

}  // namespace recipe_loom

#endif
