/*
 * PatternRuleIndex: which pattern rules can match a target name, found
 * without trying every rule. A target pattern matches only names that end
 * with its suffix (the text after its "%"), so the rules are filed under
 * the suffixes of their target patterns; a name looks up each of its own
 * endings of a length that some suffix has, plus the rules whose patterns
 * end in "%" and so match any ending. The rule search then matches the
 * few candidates for real, in definition order.
 */
#ifndef RECIPE_LOOM_RULES_PATTERN_RULE_INDEX_H
#define RECIPE_LOOM_RULES_PATTERN_RULE_INDEX_H

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/ordered_table.h"

namespace recipe_loom {

struct PatternRule;

class PatternRuleIndex {
public:
    void rebuild(const std::vector<std::shared_ptr<PatternRule>>& rules);

    // Positions of the rules that have a target pattern whose suffix the
    // name ends with, ascending (definition order).
    std::vector<std::size_t> candidates(std::string_view name) const;

private:
    std::unordered_map<std::string, std::vector<std::size_t>, NameHash, std::equal_to<>> by_suffix_;
    // The distinct non-zero suffix lengths, ascending.
    std::vector<std::size_t> suffix_lengths_;
    std::vector<std::size_t> any_suffix_;
};

}  // namespace recipe_loom

#endif
