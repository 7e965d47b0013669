/*
 * Choosing a pattern rule for a target that has no recipe.
 *
 * The candidates are the rules one of whose target patterns matches the
 * name (a pattern without "/" is matched against the file part, the folder
 * part then goes before the stem's prerequisites). When a rule that is not
 * match-all matches, or the search is part of a chain, non-terminal
 * match-all rules are left out; rules without recipe never count. The
 * candidates are tried shortest stem first, and among equal stems in the
 * order the rules were defined (as GNU make picks them):
 *   1. the first candidate whose prerequisites all exist or ought to exist
 *      (a target of that name is known, or the file is found);
 *   2. failing that, the first candidate whose missing prerequisites can
 *      each be made by a rule search of their own, with the rules in use
 *      kept out of the nested searches; those prerequisites become
 *      intermediate files. A name that such a nested search could not
 *      make is impossible from then on, as make marks it: a candidate
 *      that needs it fails without searching it again. Without that, the
 *      search of a chain through many pattern rules takes time exponential
 *      in their number.
 * The chosen rule gives the target its recipe, its stem and its computed
 * prerequisites (placed before the ones it had).
 */
#include <algorithm>
#include <string>

#include "base/make_logger.h"
#include "base/nesting_guard.h"
#include "base/path_text.h"
#include "base/text.h"
#include "eval/expand.h"
#include "eval/make_context.h"
#include "read/glob.h"
#include "read/words.h"
#include "rules/file_search.h"
#include "rules/pattern_rule.h"

namespace recipe_loom {

namespace {

struct Candidate {
    MatchPatternRuleInfo info;
    // The prerequisites once computed (the second pass reuses them).
    bool computed = false;
    // The stem's length with the folder part that a pattern without "/"
    // leaves out of the stem: the order of the candidates.
    std::size_t stem_length = 0;
};

bool in_chain(const std::vector<const PatternRule*>* chain, const PatternRule* rule)
{
    return chain != nullptr && std::find(chain->begin(), chain->end(), rule) != chain->end();
}

std::string describe_prerequisites(const std::vector<Prerequisite>& prerequisites)
{
    std::string out;
    for (const Prerequisite& prerequisite : prerequisites) {
        out += out.empty() ? "" : " ";
        out += prerequisite.name;
    }
    return out;
}

class RuleSearch {
public:
    RuleSearch(PatternRuleMgr& mgr, std::string_view name, std::shared_ptr<Rule> rule_to_fill, int indent,
               std::vector<const PatternRule*>* chain)
        : mgr_(mgr), context_(mgr.make_context), name_(name), indent_(indent, ' '), chain_(chain)
    {
        target_ = context_.target_info.get_target_shared(name_);
        is_new_target_ = !target_;
        if (is_new_target_) {
            target_ = std::make_shared<Target>(name_, std::nullopt, &context_.global_variables());
        }
        rule_ = rule_to_fill ? std::move(rule_to_fill)
                             : (!target_->rules.empty() ? target_->rules.front() : std::make_shared<Rule>());
    }

    std::optional<MatchPatternRuleInfo> run();

private:
    void collect_candidates();
    void compute_prerequisites(Candidate& candidate);
    bool exists_or_ought_to_exist(const std::string& name) const;
    bool first_pass_accepts(Candidate& candidate);
    bool second_pass_accepts(Candidate& candidate);
    MatchPatternRuleInfo choose(Candidate& candidate);

    PatternRuleMgr& mgr_;
    MakeContext& context_;
    std::string name_;
    std::string indent_;
    std::vector<const PatternRule*>* chain_;
    std::shared_ptr<Target> target_;
    bool is_new_target_ = false;
    std::shared_ptr<Rule> rule_;
    std::vector<Candidate> candidates_;
};

void RuleSearch::collect_candidates()
{
    std::string_view name = name_;
    std::optional<std::string> dir;
    std::string_view file = name;
    if (!name.starts_with('(')) {
        std::size_t slash = name.rfind('/');
        if (slash != std::string_view::npos) {
            dir = std::string(folder_part(name));
            file = name.substr(slash + 1);
        }
    }
    bool specific_matched = false;
    std::vector<std::size_t> positions = mgr_.candidate_rules(name);
    std::vector<Candidate> matched;
    matched.reserve(positions.size());
    for (std::size_t position : positions) {
        const std::shared_ptr<PatternRule>& rule = mgr_.pattern_rules[position];
        for (const Pattern& pattern : rule->target_patterns) {
            bool whole = pattern.original.find('/') != std::string::npos || !dir;
            std::string_view subject = whole ? name : file;
            if (!pattern.is_match(subject)) {
                continue;
            }
            Candidate candidate;
            candidate.info.stem = std::string(pattern.get_stem(subject));
            candidate.stem_length = candidate.info.stem.size() + (name.size() - subject.size());
            if (!whole) {
                candidate.info.dir_part = dir;
            }
            candidate.info.pattern = &pattern;
            candidate.info.pattern_rule = rule;
            matched.push_back(std::move(candidate));
            specific_matched = specific_matched || !rule->is_match_all;
            break;
        }
    }
    bool drop_match_all = specific_matched || (chain_ != nullptr && !chain_->empty());
    candidates_.reserve(matched.size());
    for (Candidate& candidate : matched) {
        const PatternRule& rule = *candidate.info.pattern_rule;
        if (drop_match_all && rule.is_match_all && !rule.is_terminal) {
            continue;
        }
        if (rule.commands.empty()) {
            MAKE_LOG_DEBUG("%sIgnore no recipe rule %s", indent_.c_str(), rule.describe().c_str());
            continue;
        }
        candidates_.push_back(std::move(candidate));
    }
    std::stable_sort(candidates_.begin(), candidates_.end(), [](const Candidate& a, const Candidate& b) {
        return a.stem_length < b.stem_length;
    });
}

void RuleSearch::compute_prerequisites(Candidate& candidate)
{
    if (candidate.computed) {
        return;
    }
    candidate.computed = true;
    MatchPatternRuleInfo& info = candidate.info;
    const PatternRule& rule = *info.pattern_rule;
    auto substitute = [&](std::string_view text) {
        if (find_pattern_percent(text) == std::string_view::npos) {
            return std::string(text);
        }
        std::string name = replace_pattern_percent(text, info.stem);
        return info.dir_part ? join_path(*info.dir_part, name) : name;
    };
    const std::string& work_dir = context_.work_dir();
    for (const Prerequisite& prerequisite : rule.prerequisites) {
        std::vector<std::string> names;
        if (!rule.is_need_second_expansion) {
            names.push_back(substitute(prerequisite.name));
        } else {
            VariableList scope(&context_.global_variables(), target_->name);
            context_.setup_automatic_variables(*rule_, *target_, scope);
            context_.add_one_auto_var_set("*", {info.stem}, scope);
            for (const std::string& word : parse_all_words(prerequisite.name)) {
                std::string expanded = expand(substitute(word), scope, context_);
                for (std::string_view piece : split_white(expanded)) {
                    names.emplace_back(piece);
                }
            }
        }
        for (std::string& name : expand_glob_for_names(work_dir, names)) {
            info.prerequisite_names.push_back(Prerequisite{std::move(name), prerequisite.is_order_only});
        }
    }
}

bool RuleSearch::exists_or_ought_to_exist(const std::string& name) const
{
    if (context_.target_info.get_target(name) != nullptr) {
        return true;
    }
    if (search_file(context_, name)) {
        MAKE_LOG_DEBUG("%s%s file %s exist", indent_.c_str(), name_.c_str(), name.c_str());
        return true;
    }
    return false;
}

bool RuleSearch::first_pass_accepts(Candidate& candidate)
{
    compute_prerequisites(candidate);
    for (const Prerequisite& prerequisite : candidate.info.prerequisite_names) {
        if (!exists_or_ought_to_exist(prerequisite.name)) {
            MAKE_LOG_WARNING("%s%s depend %s fail", indent_.c_str(), name_.c_str(), prerequisite.name.c_str());
            return false;
        }
    }
    return true;
}

bool RuleSearch::second_pass_accepts(Candidate& candidate)
{
    const PatternRule* rule = candidate.info.pattern_rule.get();
    if (in_chain(chain_, rule)) {
        MAKE_LOG_DEBUG("%sAlready in rule list:%s", indent_.c_str(), rule->describe().c_str());
        return false;
    }
    if (rule->is_terminal) {
        MAKE_LOG_DEBUG("%sIgnore terminal rule:%s", indent_.c_str(), rule->describe().c_str());
        return false;
    }
    std::vector<const PatternRule*> own_chain;
    std::vector<const PatternRule*>& chain = chain_ != nullptr ? *chain_ : own_chain;
    chain.push_back(rule);
    compute_prerequisites(candidate);
    bool ok = true;
    for (Prerequisite& prerequisite : candidate.info.prerequisite_names) {
        if (exists_or_ought_to_exist(prerequisite.name)) {
            continue;
        }
        if (mgr_.is_impossible(prerequisite.name)) {
            MAKE_LOG_DEBUG("%sRejecting impossible prerequisite %s", indent_.c_str(), prerequisite.name.c_str());
        } else if (mgr_.search_pattern_rule(prerequisite.name, nullptr, static_cast<int>(indent_.size()) + 2,
                                            &chain)) {
            prerequisite.is_intermediate = true;
            continue;
        } else {
            mgr_.mark_impossible(prerequisite.name);
        }
        ok = false;
        break;
    }
    chain.pop_back();
    return ok;
}

MatchPatternRuleInfo RuleSearch::choose(Candidate& candidate)
{
    MatchPatternRuleInfo& info = candidate.info;
    const char* indent = indent_.c_str();
    MAKE_LOG_DEBUG("%s%s find rule %s", indent, name_.c_str(), info.pattern_rule->describe().c_str());
    if (is_new_target_) {
        MAKE_LOG_DEBUG("%s%s add target %s", indent, name_.c_str(), name_.c_str());
        context_.target_info.add_target(target_);
        is_new_target_ = false;
    }
    Target& target = *target_;
    target.target_context.is_explicit_target = true;
    if (std::find(target.rules.begin(), target.rules.end(), rule_) == target.rules.end()) {
        target.rules.push_back(rule_);
    } else {
        MAKE_LOG_DEBUG("%s%s append to exist rule %s", indent, name_.c_str(),
                       describe_prerequisites(rule_->prerequisites).c_str());
    }
    target.target_context.stem = info.dir_part ? join_path(*info.dir_part, info.stem) : info.stem;
    for (const Prerequisite& prerequisite : info.prerequisite_names) {
        MAKE_LOG_DEBUG("%sAdd match_info prerequisite %s", indent, prerequisite.name.c_str());
        context_.add_prerequisite_to_target_list(prerequisite.name);
    }
    rule_->prerequisites.insert(rule_->prerequisites.begin(), info.prerequisite_names.begin(),
                                info.prerequisite_names.end());
    rule_->commands = info.pattern_rule->commands;
    return std::move(info);
}

std::optional<MatchPatternRuleInfo> RuleSearch::run()
{
    collect_candidates();
    for (Candidate& candidate : candidates_) {
        if (!in_chain(chain_, candidate.info.pattern_rule.get()) && first_pass_accepts(candidate)) {
            return choose(candidate);
        }
    }
    for (Candidate& candidate : candidates_) {
        if (second_pass_accepts(candidate)) {
            return choose(candidate);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<MatchPatternRuleInfo> PatternRuleMgr::search_pattern_rule(std::string_view target_name,
                                                                        std::shared_ptr<Rule> rule_to_fill,
                                                                        int log_indent,
                                                                        std::vector<const PatternRule*>* chain)
{
    NestingGuard guard(make_context.nesting);
    RuleSearch search(*this, target_name, std::move(rule_to_fill), log_indent, chain);
    return search.run();
}

}  // namespace recipe_loom
