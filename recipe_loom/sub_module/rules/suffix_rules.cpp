/*
 * Suffix rules become pattern rules once all makefiles are read: '.c.o'
 * becomes '%.o: %.c' and '.c' becomes the match-all '%: %.c', for suffixes
 * in the suffix list (the prerequisites of .SUFFIXES). Each listed suffix
 * also gets a rule '%.suffix' without prerequisites and recipe: it is never
 * chosen, but a name it matches is a known kind of file, so that no
 * non-terminal match-all rule is tried for it. A makefile's own rule of
 * that form (say '%.o: ; touch $@') does the same and keeps its recipe:
 * the stand-in is added only where no such rule exists.
 */
#include <algorithm>

#include "base/make_logger.h"
#include "base/text.h"
#include "eval/make_context.h"
#include "rules/pattern_rule.h"

namespace recipe_loom {

namespace {

std::vector<std::string_view> suffix_parts(std::string_view name)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t dot = name.find('.', start);
        std::size_t end = dot == std::string_view::npos ? name.size() : dot;
        if (end > start) {
            parts.push_back(name.substr(start, end - start));
        }
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    return parts;
}

}  // namespace

void PatternRuleMgr::convert_suffix_rule_to_pattern_rule()
{
    std::vector<std::string> suffixes;
    if (const Target* target = make_context.target_info.get_target(".SUFFIXES"); target && !target->rules.empty()) {
        for (const Prerequisite& prerequisite : target->rules.front()->prerequisites) {
            suffixes.push_back(prerequisite.name);
        }
    }
    MAKE_LOG_DEBUG("Suffix list:%s", join_words(suffixes).c_str());
    auto listed = [&](std::string_view part) {
        std::string suffix = "." + std::string(part);
        return std::find(suffixes.begin(), suffixes.end(), suffix) != suffixes.end();
    };
    for (const std::string& suffix : suffixes) {
        auto rule = std::make_shared<PatternRule>();
        rule->target_patterns.emplace_back("%" + suffix);
        if (find_equal_rule(*rule) == nullptr) {
            add_pattern_rule(std::move(rule));
        }
    }
    for (const std::string& name : suffix_targets) {
        const Target* target = make_context.target_info.get_target(name);
        if (target == nullptr || target->rules.empty() || target->rules.front()->commands.empty()) {
            continue;
        }
        std::vector<std::string_view> parts = suffix_parts(name);
        auto rule = std::make_shared<PatternRule>();
        if (parts.size() == 1 && listed(parts[0])) {
            rule->target_patterns.emplace_back("%");
            rule->is_match_all = true;
            rule->prerequisites.push_back(Prerequisite{"%." + std::string(parts[0])});
        } else if (parts.size() == 2 && listed(parts[0]) && listed(parts[1])) {
            rule->target_patterns.emplace_back("%." + std::string(parts[1]));
            rule->prerequisites.push_back(Prerequisite{"%." + std::string(parts[0])});
        } else {
            continue;
        }
        if (find_equal_rule(*rule) != nullptr) {
            continue;
        }
        rule->commands = target->rules.front()->commands;
        MAKE_LOG_DEBUG("Add suffix pattern: %s:%s commands length:%s", rule->target_patterns.front().original.c_str(),
                       rule->prerequisites.front().name.c_str(), std::to_string(rule->commands.size()).c_str());
        add_pattern_rule(std::move(rule));
    }
}

}  // namespace recipe_loom
