/*
 * Completing rules into targets and pattern rules.
 */
#include "eval/rule_recorder.h"
#include "eval/rule_line.h"

#include <cstdio>

#include "base/constant.h"
#include "base/make_exception.h"
#include "base/make_logger.h"
#include "base/text.h"
#include "eval/expand.h"
#include "eval/make_context.h"
#include "read/archive.h"
#include "read/glob.h"
#include "read/pattern.h"
#include "read/words.h"

namespace recipe_loom {

namespace {

// Enters a finished rule into the context's targets or pattern rules. process_rule looks at the
// first target name for special targets, expands the prerequisites once, and hands them either to
// the pattern rule manager or to process_target for each name. The second-expansion switch lives
// in the context, so a rule that sets it also affects the rules completed after it. Prerequisite
// names are entered as targets too, which is why process_target may meet a target that no rule has
// named yet.
std::vector<std::string> names_of(MakeContext& context, const std::optional<std::string>& text)
{
    if (!text) {
        return {};
    }
    return rule_file_names(context, expand(*text, context.global_variables(), context));
}

// The stem of a static pattern, or none when the name does not match it.
std::optional<std::string> static_stem(const Pattern& pattern, std::string_view name)
{
    if (!pattern.is_match(name)) {
        return std::nullopt;
    }
    return std::string(pattern.get_stem(name));
}

}  // namespace

std::optional<std::string> RuleRecorder::makefile_name() const
{
    if (context_.makefile_path == nullptr || context_.makefile_path->file_name().empty()) {
        return std::nullopt;
    }
    return context_.makefile_path->file_name();
}

void RuleRecorder::process_phony(const RuleContext& rule)
{
    // The prerequisites are entered as targets here, so a name can be phony before its own rule is
    // read. The order-only text and the recipe are not looked at.
    for (const std::string& name : names_of(context_, rule.raw_info.prerequisite_str)) {
        if (Target* target = context_.add_prerequisite_to_target_list(name, makefile_name())) {
            target->target_cfg.is_phony = true;
        }
    }
}

std::vector<Prerequisite> RuleRecorder::expand_prerequisites(const RuleContext& rule)
{
    std::vector<Prerequisite> out;
    const RuleRawInfo& raw = rule.raw_info;
    // Looked for in the text as written, before expansion, and in both parts together: a "$" in
    // either one defers both.
    bool has_reference = (raw.prerequisite_str && raw.prerequisite_str->find('$') != std::string::npos)
                         || (raw.order_only_prerequisite_str
                             && raw.order_only_prerequisite_str->find('$') != std::string::npos);
    auto take = [&](const std::optional<std::string>& text, bool order_only) {
        if (!text) {
            return;
        }
        if (rule.is_need_second_expand && has_reference) {
            // This first expansion turns '$$(@D)/x.c' into '$(@D)/x.c'. The result stays one
            // entry, unsplit and flagged, since its words are not known until the second
            // expansion.
            std::string once = expand(*text, context_.global_variables(), context_);
            std::string_view kept = trim(once);
            if (!kept.empty()) {
                out.push_back(Prerequisite{std::string(kept), order_only, true});
            }
            return;
        }
        for (std::string& name : names_of(context_, text)) {
            out.push_back(Prerequisite{std::move(name), order_only});
        }
    };
    take(raw.prerequisite_str, false);
    take(raw.order_only_prerequisite_str, true);
    return out;
}

void RuleRecorder::set_default_goal(const std::string& name)
{
    VariableList& global = context_.global_variables();
    Variable* goal = global.get_var(kDefaultGoal);
    if (goal == nullptr) {
        global.add_var(std::make_shared<Variable>(std::string(kDefaultGoal), std::string(), false, Origin::file));
        goal = global.get_var(kDefaultGoal);
    }
    // The first name to arrive wins: after 'all:' a later 'clean:' changes nothing. A makefile
    // that empties the variable lets the next eligible target take its place.
    if (goal->value().empty()) {
        MAKE_LOG_DEBUG("Default target:%s", name.c_str());
        goal->set_value(name);
    }
}

void RuleRecorder::process_target(const std::string& name, const RuleContext& rule,
                                  const std::vector<Prerequisite>& prerequisites, bool is_target_variable_line)
{
    PatternRuleMgr& mgr = context_.pattern_rule_mgr;
    if (name.starts_with('.')) {
        mgr.add_suffix_target(name);
    }
    Target* target = context_.target_info.get_target(name);
    std::shared_ptr<Rule> own_rule;
    if (target == nullptr) {
        auto created = std::make_shared<Target>(name, makefile_name(), &context_.global_variables());
        created->target_cfg.is_double_colon = rule.is_double_colon;
        created->rules.push_back(std::make_shared<Rule>());
        target = created.get();
        context_.target_info.add_target(std::move(created));
        // The list now owns the target. If it did not keep this object, the raw pointer must not
        // be used any further, so the rule is dropped.
        if (context_.target_info.get_target(name) != target) {
            return;
        }
    } else if (!target->target_context.is_explicit_target) {
        // The target was known without a rule of its own, for example as a prerequisite, so this
        // rule settles its colon kind.
        target->target_cfg.is_double_colon = rule.is_double_colon;
        if (target->rules.empty()) {
            target->rules.push_back(std::make_shared<Rule>());
        }
    } else {
        if (target->target_cfg.is_double_colon != rule.is_double_colon) {
            MAKE_LOG_WARNING("Mixed double colon and single colon for %s", name.c_str());
        } else if (rule.is_double_colon) {
            // A further "::" rule gets its own Rule, so its recipe and prerequisites stay apart
            // from the earlier ones. After a mixed-kind warning the target keeps its first kind
            // and no Rule is added for the mismatch.
            target->rules.push_back(std::make_shared<Rule>());
        }
        if (target->rules.empty()) {
            target->rules.push_back(std::make_shared<Rule>());
        }
    }
    // Single-colon rules gather in the front Rule, while a "::" rule fills the one at the back.
    // With 'a: x' followed by 'a:: y', y joins x in the front one.
    own_rule = rule.is_double_colon && target->target_cfg.is_double_colon ? target->rules.back()
                                                                            : target->rules.front();
    if (is_archive_file(name)) {
        ArchiveName archive = parse_ar_name(name);
        if (!archive.members.empty()) {
            target->archive_member = archive.members.front();
        }
    }
    // A name such as ".c.o" is ruled out, but "../prog" may be the goal because it holds a slash.
    bool may_be_goal = !config_.from_env && !config_.is_builtin && !is_target_variable_line
                       && !(name.starts_with('.') && name.find('/') == std::string::npos);
    if (may_be_goal) {
        set_default_goal(name);
    }
    // An empty .SUFFIXES line clears what earlier lines listed, where adding an empty list would
    // change nothing.
    if (name == ".SUFFIXES" && prerequisites.empty()) {
        for (const std::shared_ptr<Rule>& suffix_rule : target->rules) {
            suffix_rule->prerequisites.clear();
        }
        return;
    }
    target->target_context.is_explicit_target = true;
    // Copied because the caller passes the same list for every target of the rule, and the stem
    // replacement below rewrites the names.
    std::vector<Prerequisite> own = prerequisites;
    if (rule.raw_info.static_target_pattern) {
        std::string pattern_text =
            expand(*rule.raw_info.static_target_pattern, context_.global_variables(), context_);
        std::string trimmed(trim(pattern_text));
        // Target names were stripped when they were read, so "./%.o" must become "%.o" to match
        // "a.o".
        strip_current_folder(trimmed);
        Pattern pattern(trimmed);
        if (!pattern.get_suffix()) {
            MAKE_LOG_ERROR("target pattern contains no '%%'");
            throw MakeScanException("target pattern contains no '%'");
        }
        std::optional<std::string> stem = static_stem(pattern, name);
        if (!stem) {
            // As make does: a warning, the target keeps no prerequisite of
            // this rule, and its stem is its whole name.
            std::string where = rule.location.file_name + ":" + std::to_string(rule.location.start_line);
            std::fprintf(stderr, "%s: target '%s' doesn't match the target pattern\n", where.c_str(), name.c_str());
            MAKE_LOG_WARNING("%s: target '%s' doesn't match the target pattern", where.c_str(), name.c_str());
            own.clear();
            stem = name;
        }
        std::vector<Prerequisite> replaced;
        for (Prerequisite& prerequisite : own) {
            // For 'a.o b.o: %.o: %.c' the target a.o has the stem a and gets a.c, while b.o gets
            // b.c.
            prerequisite.name = replace_pattern_percent(prerequisite.name, *stem);
            strip_current_folder(prerequisite.name);
            if (!prerequisite.name.empty()) {
                replaced.push_back(std::move(prerequisite));
            }
        }
        own = std::move(replaced);
        target->target_context.stem = std::move(*stem);
    }
    for (const Prerequisite& prerequisite : own) {
        // A deferred entry is still unexpanded text, not a file name, so it must not be entered as
        // a target.
        if (!prerequisite.is_need_secondary_expansion) {
            context_.add_prerequisite_to_target_list(prerequisite.name, makefile_name());
        }
    }
    if (!rule.commands.empty()) {
        own_rule->commands = rule.commands;
        // The prerequisites of the rule with the recipe go in front, so that $< names one of them:
        // 'x.o: x.h' followed by 'x.o: x.c' with a recipe gives x.c, x.h. The recipe replaces an
        // earlier one in the same Rule.
        own_rule->prerequisites.insert(own_rule->prerequisites.begin(), own.begin(), own.end());
    } else if (name == ".DEFAULT" && own.empty()) {
        // A .DEFAULT with neither recipe nor prerequisites cancels the target. The target pointer
        // must not be used after this.
        context_.target_info.del_target(name);
    } else {
        own_rule->prerequisites.insert(own_rule->prerequisites.end(), own.begin(), own.end());
    }
}

void RuleRecorder::process_rule(RuleContext& rule, bool is_target_variable_line)
{
    // Targets that expand to nothing leave no name, and front() below needs one.
    if (rule.target_names.empty()) {
        return;
    }
    const std::string& first = rule.target_names.front();
    if (first == ".PHONY") {
        process_phony(rule);
        return;
    }
    if (first == ".SECONDEXPANSION") {
        // Set before the flag is copied into the rule, so it already holds for this rule. There is
        // no return here: the name is still recorded as a target below.
        context_.variables_info.is_need_second_expand = true;
    } else if (first == ".EXPORT_ALL_VARIABLES") {
        VariablesInfo& info = context_.variables_info;
        info.is_export_all_var = next_export_all(info.is_export_all_var, ExportAllState::EXPORT_ALL_VARIABLES);
    }
    rule.is_need_second_expand = context_.variables_info.is_need_second_expand;
    std::vector<Prerequisite> prerequisites = expand_prerequisites(rule);
    // Static pattern rules do not take this branch when their target names hold no "%"; their
    // pattern is in raw_info and process_target applies it.
    if (PatternRuleMgr::is_pattern_rule(rule.target_names)) {
        context_.pattern_rule_mgr.process_pattern_rule(rule.target_names, std::move(prerequisites), rule.commands,
                                                       rule.is_double_colon, rule.is_need_second_expand);
        return;
    }
    for (const std::string& name : rule.target_names) {
        process_target(name, rule, prerequisites, is_target_variable_line);
    }
}

}  // namespace recipe_loom
