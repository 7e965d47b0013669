/*
 * The pattern-rule records and their keeper:
 *   PatternRule              target patterns, prerequisites, recipe, terminal and match-all marks
 *   PatternSpecificVariable  a definition for the targets matching a pattern
 *   MatchPatternRuleInfo     one candidate of a rule search
 *   PatternRuleMgr           the pattern rules of one make context, in definition
 *                            order, with the pattern-specific variables and the
 *                            suffix-rule candidates
 *
 * The operations live in the rule module's sources by concern:
 * pattern_rule_mgr.cpp (adding rules), suffix_rules.cpp (suffix rules
 * become pattern rules), pattern_rule_search.cpp (choosing a rule for a
 * target, chains of intermediate files), pattern_rule_index.h (which rules
 * can match a name), pattern_variables.cpp.
 */
#ifndef RECIPE_LOOM_RULES_PATTERN_RULE_H
#define RECIPE_LOOM_RULES_PATTERN_RULE_H

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/ordered_table.h"
#include "eval/command.h"
#include "eval/prerequisite.h"
#include "eval/variable_context.h"
#include "read/pattern.h"
#include "rules/pattern_rule_index.h"
#include "rules/rule.h"

namespace recipe_loom {

class MakeContext;
class Target;

struct PatternRule {
    std::vector<Pattern> target_patterns;
    std::vector<Prerequisite> prerequisites;
    std::vector<std::shared_ptr<Command>> commands;
    // Defined with "::": its prerequisites must exist, no chain leads to them.
    bool is_terminal = false;
    // A target pattern is exactly "%".
    bool is_match_all = false;
    bool is_need_second_expansion = false;

    // 'targets: prerequisites | order-only', for the log.
    std::string describe() const;
};

struct PatternSpecificVariable {
    Pattern pattern;
    VariableContext var_context;
};

struct MatchPatternRuleInfo {
    std::string stem;
    // The folder part of the target name, when the pattern matched its file part.
    std::optional<std::string> dir_part;
    const Pattern* pattern = nullptr;
    std::shared_ptr<PatternRule> pattern_rule;
    std::vector<Prerequisite> prerequisite_names;
};

class PatternRuleMgr {
public:
    explicit PatternRuleMgr(MakeContext& make_context) : make_context(make_context) {}

    // A pattern rule read from a makefile: "::" makes it terminal.
    void process_pattern_rule(const std::vector<std::string>& target_names, std::vector<Prerequisite> prerequisites,
                              std::vector<std::shared_ptr<Command>> commands, bool is_double_colon,
                              bool is_need_second_expansion);

    // Appends the rule; an existing rule with the same target patterns and
    // the same prerequisites (names and order-only marks, in order) is
    // removed first, whatever its recipe.
    void add_pattern_rule(std::shared_ptr<PatternRule> rule);

    // The rule equal to this one in the sense of add_pattern_rule, or null.
    const PatternRule* find_equal_rule(const PatternRule& rule) const;

    // After all makefiles are read: the suffix rules become pattern rules.
    void convert_suffix_rule_to_pattern_rule();

    // Chooses a pattern rule for the target (pattern_rule_search.cpp) and
    // registers the choice on it, filling rule_to_fill (else the target's
    // first rule, else a new one). chain holds the rules in use by the
    // searches this one is nested in.
    std::optional<MatchPatternRuleInfo> search_pattern_rule(std::string_view target_name,
                                                            std::shared_ptr<Rule> rule_to_fill = nullptr,
                                                            int log_indent = 0,
                                                            std::vector<const PatternRule*>* chain = nullptr);

    // A definition from a 'pattern: VAR = value' line.
    void add_pattern_specific_variable(Pattern pattern, VariableContext definition);

    // The pattern-specific definitions that match the target, applied to
    // its own variable list where it defines no variable of that name.
    void add_pattern_specific_var(Target& target);

    // Records a rule target name beginning with "." once.
    void add_suffix_target(std::string_view name);

    // True when the names are patterns. Names without an unescaped "%"
    // are replaced by their unescaped text; a mix of both fails the run
    // ("mixed pattern rule and normal rule").
    static bool is_pattern_rule(std::vector<std::string>& target_names);

    // The rules that may match the name, in definition order.
    std::vector<std::size_t> candidate_rules(std::string_view name);

    // A name that a nested search found no rule for: later searches reject
    // a candidate that needs it instead of searching it again.
    bool is_impossible(std::string_view name) const { return impossible_names_.find(name) != impossible_names_.end(); }
    void mark_impossible(std::string_view name) { impossible_names_.emplace(name); }

    MakeContext& make_context;
    // Change them only through add_pattern_rule, which keeps the index.
    std::vector<std::shared_ptr<PatternRule>> pattern_rules;
    std::vector<PatternSpecificVariable> pattern_specific_variables;
    // Names beginning with "." that appeared as rule targets, first
    // appearance order, no duplicates.
    std::vector<std::string> suffix_targets;

private:
    std::unordered_set<std::string, NameHash, std::equal_to<>> suffix_target_set_;
    std::unordered_set<std::string, NameHash, std::equal_to<>> impossible_names_;
    // Rule signature (patterns and prerequisites) -> the rule.
    std::unordered_map<std::string, const PatternRule*> signatures_;
    PatternRuleIndex index_;
    bool index_stale_ = true;
};

}  // namespace recipe_loom

#endif
