/*
 * Filing pattern rules under the suffixes of their target patterns.
 */
#include "rules/pattern_rule_index.h"

#include <algorithm>

#include "rules/pattern_rule.h"

namespace recipe_loom {

namespace {

void add_once(std::vector<std::size_t>& list, std::size_t position)
{
    // Comparing with the last entry is enough, because rebuild files the positions in ascending
    // order: a repeat within one rule can only stand at the end.
    if (list.empty() || list.back() != position) {
        list.push_back(position);
    }
}

}  // namespace

void PatternRuleIndex::rebuild(const std::vector<std::shared_ptr<PatternRule>>& rules)
{
    by_suffix_.clear();
    suffix_lengths_.clear();
    any_suffix_.clear();
    for (std::size_t position = 0; position < rules.size(); ++position) {
        for (const Pattern& pattern : rules[position]->target_patterns) {
            // A text without "%" matches only itself: its whole text is its ending.
            const std::string& suffix = pattern.get_suffix() ? *pattern.get_suffix() : pattern.get_prefix();
            if (suffix.empty()) {
                // An empty suffix fits every name, so these rules skip the lookup by length.
                add_once(any_suffix_, position);
                continue;
            }
            add_once(by_suffix_[suffix], position);
            // Lengths are gathered with repeats here and reduced to a sorted, distinct list after
            // the loop, which candidates relies on.
            suffix_lengths_.push_back(suffix.size());
        }
    }
    std::sort(suffix_lengths_.begin(), suffix_lengths_.end());
    suffix_lengths_.erase(std::unique(suffix_lengths_.begin(), suffix_lengths_.end()), suffix_lengths_.end());
}

std::vector<std::size_t> PatternRuleIndex::candidates(std::string_view name) const
{
    std::vector<std::size_t> out = any_suffix_;
    for (std::size_t length : suffix_lengths_) {
        if (length > name.size()) {
            // The lengths ascend, so all the remaining ones are too long for this name as well.
            break;
        }
        // With suffix lengths 2 and 4, "foo.o" looks up ".o" and "oo.o".
        auto it = by_suffix_.find(name.substr(name.size() - length));
        if (it != by_suffix_.end()) {
            out.insert(out.end(), it->second.begin(), it->second.end());
        }
    }
    // The positions come from several lists, and a rule with several target patterns can be in
    // more than one. Sorting restores the definition order and puts repeats side by side for
    // unique to drop.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace recipe_loom
