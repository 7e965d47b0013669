/*
 * PatternRuleMgr: pattern rules from the reader, adding rules (a rule
 * equal to an earlier one replaces it), the suffix-rule candidates and the
 * pattern-specific definitions.
 */
#include "rules/pattern_rule.h"

#include <algorithm>

#include "base/make_exception.h"
#include "base/make_logger.h"

namespace recipe_loom {

namespace {

// Target patterns and prerequisites with their order-only marks, the
// parts that make two pattern rules the same rule.
std::string signature(const PatternRule& rule)
{
    // The control characters end each name and divide targets from prerequisites, so that names
    // cannot run together: "a" and "bc" differ from "ab" and "c". The recipe and the terminal mark
    // are left out, so a "::" rule replaces a ":" rule with the same patterns and prerequisites.
    std::string out;
    for (const Pattern& pattern : rule.target_patterns) {
        out += pattern.original;
        out += '\x1f';
    }
    out += '\x1e';
    for (const Prerequisite& prerequisite : rule.prerequisites) {
        out += prerequisite.is_order_only ? '|' : ' ';
        out += prerequisite.name;
        out += '\x1f';
    }
    return out;
}

}  // namespace

std::string PatternRule::describe() const
{
    std::string out;
    for (const Pattern& pattern : target_patterns) {
        // The blank goes between patterns, not before the first.
        out += out.empty() ? "" : " ";
        out += pattern.original;
    }
    out += ':';
    bool order_only = false;
    for (const Prerequisite& prerequisite : prerequisites) {
        // The bar is written once, before the first order-only prerequisite, as in "%.o: %.c |
        // out".
        if (prerequisite.is_order_only && !order_only) {
            out += " |";
            order_only = true;
        }
        out += ' ';
        out += prerequisite.name;
    }
    return out;
}

bool PatternRuleMgr::is_pattern_rule(std::vector<std::string>& target_names)
{
    std::size_t patterns = 0;
    for (const std::string& name : target_names) {
        if (Pattern(name).is_pattern()) {
            ++patterns;
        }
    }
    // Some but not all names are patterns. An empty list has a count of 0, passes this test and
    // ends up as false.
    if (patterns > 0 && patterns < target_names.size()) {
        MAKE_LOG_WARNING("Mixed pattern rule and normal rule");
        throw MakeScanException("mixed pattern rule and normal rule");
    }
    if (patterns > 0) {
        return true;
    }
    for (std::string& name : target_names) {
        if (name.find('%') != std::string::npos) {
            // With no unescaped "%" in the name, the prefix is the whole text with its escapes
            // resolved: 'a\%b' becomes "a%b".
            name = Pattern(name).get_prefix();
        }
    }
    return false;
}

void PatternRuleMgr::process_pattern_rule(const std::vector<std::string>& target_names,
                                          std::vector<Prerequisite> prerequisites,
                                          std::vector<std::shared_ptr<Command>> commands, bool is_double_colon,
                                          bool is_need_second_expansion)
{
    auto rule = std::make_shared<PatternRule>();
    for (const std::string& name : target_names) {
        rule->target_patterns.emplace_back(name);
        // One "%" among several targets marks the whole rule.
        if (rule->target_patterns.back().is_match_all()) {
            rule->is_match_all = true;
        }
    }
    rule->prerequisites = std::move(prerequisites);
    rule->commands = std::move(commands);
    rule->is_terminal = is_double_colon;
    rule->is_need_second_expansion = is_need_second_expansion;
    add_pattern_rule(std::move(rule));
}

const PatternRule* PatternRuleMgr::find_equal_rule(const PatternRule& rule) const
{
    // The map holds plain pointers, while the shared pointers in pattern_rules keep the rules
    // alive. A rule taken out of that list by other means would leave its pointer here behind.
    auto it = signatures_.find(signature(rule));
    return it == signatures_.end() ? nullptr : it->second;
}

void PatternRuleMgr::add_pattern_rule(std::shared_ptr<PatternRule> rule)
{
    std::string key = signature(*rule);
    auto it = signatures_.find(key);
    if (it != signatures_.end()) {
        const PatternRule* old = it->second;
        // The signature leads to the rule but not to its position, so the list is searched for the
        // same object.
        auto position = std::find_if(pattern_rules.begin(), pattern_rules.end(),
                                     [old](const std::shared_ptr<PatternRule>& r) { return r.get() == old; });
        if (position != pattern_rules.end()) {
            // The log line must come before the erase, which may release the last owner of the old
            // rule.
            MAKE_LOG_DEBUG("Remove duplicate pattern:%s", old->describe().c_str());
            pattern_rules.erase(position);
        }
    }
    MAKE_LOG_DEBUG("Add pattern:%s", rule->describe().c_str());
    // The address is taken before the move below empties rule. On a replacement this entry
    // overwrites the old pointer. The new rule goes to the end and does not inherit the old place:
    // A, B and then a rule equal to A leave B and the new rule.
    signatures_[key] = rule.get();
    pattern_rules.push_back(std::move(rule));
    // Erasing shifts the positions stored in the index, so it must be rebuilt before its next use.
    index_stale_ = true;
}

std::vector<std::size_t> PatternRuleMgr::candidate_rules(std::string_view name)
{
    // The rebuild waits for the first query, so a long run of added rules costs one rebuild and
    // not one for each rule.
    if (index_stale_) {
        index_.rebuild(pattern_rules);
        index_stale_ = false;
    }
    // The positions refer to pattern_rules as it is now; adding a rule can make them point at
    // other rules.
    return index_.candidates(name);
}

void PatternRuleMgr::add_suffix_target(std::string_view name)
{
    // The set answers whether the name is known, the vector keeps the order of appearance; both
    // must be changed together.
    if (suffix_target_set_.find(name) != suffix_target_set_.end()) {
        return;
    }
    suffix_target_set_.emplace(name);
    suffix_targets.emplace_back(name);
}

void PatternRuleMgr::add_pattern_specific_variable(Pattern pattern, VariableContext definition)
{
    // Definitions are appended without a check for duplicates, so two for the same pattern both
    // stay, in the order they were added.
    pattern_specific_variables.push_back(PatternSpecificVariable{std::move(pattern), std::move(definition)});
}

}  // namespace recipe_loom
