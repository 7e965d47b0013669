/*
 * One rule of a target: the recipe search, the prerequisites, the
 * out-of-date decision, the intermediate pass and the recipe lines.
 */
#include "update/target_rule_updater.h"

#include <algorithm>
#include <cstdio>

#include "base/make_logger.h"
#include "base/unique_words.h"
#include "eval/make_context.h"
#include "read/archive.h"
#include "rules/rule.h"
#include "rules/target.h"
#include "update/command_executor.h"
#include "update/target_updater.h"

namespace recipe_loom {

namespace {

constexpr std::string_view kDefaultTarget = ".DEFAULT";
// make's status for a file that is needed and that no rule makes.
constexpr int kNoRuleStatus = 2;
// Intermediate files looked through inside intermediate files: a chain
// of pattern rules is never deeper than this.
constexpr int kLookThroughLimit = 64;

// Used for log text only; "None" stands for a file without a time.
std::string time_text(std::optional<std::int64_t> time)
{
    return time ? std::to_string(*time) : "None";
}

}  // namespace

// The parameter rule hides the member of the same name and has been moved from by the time the
// body runs. var_list keeps a pointer to the target's own list, so the target must outlive this
// object.
TargetRuleUpdater::TargetRuleUpdater(MakeContext& make_context, TargetUpdater& target_updater,
                                     std::shared_ptr<Rule> rule)
    : make_context(make_context), target_updater(target_updater), rule(std::move(rule)),
      var_list(&target_updater.target.var_list, target_updater.target.name),
      nested_depth(target_updater.nested_depth), indent(target_updater.indent)
{
    context.target = &target_updater.target;
}

UpdateStep TargetRuleUpdater::update()
{
    Target& target = *context.target;
    // The names are joined only when the debug level is on, which spares the work for long
    // prerequisite lists.
    if (make_log_enabled(LogLevel::debug)) {
        std::string names;
        for (const Prerequisite& prerequisite : rule->prerequisites) {
            names += names.empty() ? "" : " ";
            names += prerequisite.name;
        }
        MAKE_LOG_DEBUG("Prerequisites is:%s", names.c_str());
    }
    PatternRuleMgr& patterns = make_context.pattern_rule_mgr;
    // The search is given the rule itself and may supply its recipe, which is why rule->commands
    // is tested again after each attempt.
    if (rule->commands.empty() && !target.target_cfg.is_phony) {
        MAKE_LOG_WARNING("No rule or recipe, search pattern: %s", target.name.c_str());
        patterns.search_pattern_rule(target.name, rule, nested_depth);
        // An archive member gets a second search under its bracketed name: after "libx.a(y.o)"
        // finds nothing, "(y.o)" is tried, the form that make's archive pattern rules match. Only
        // the first member is used.
        if (rule->commands.empty() && is_archive_file(target.name)) {
            ArchiveName archive = parse_ar_name(target.name);
            if (!archive.members.empty()) {
                patterns.search_pattern_rule("(" + archive.members.front() + ")", rule, nested_depth);
            }
        }
    }
    // A phony name counts as a target of its own, as with make: it needs
    // no rule and takes no .DEFAULT recipe.
    if (rule->commands.empty() && !target.target_context.is_explicit_target && !target.target_cfg.is_phony
        && !target.target_context.modify_time_before_update) {
        // Only the recipe of the first .DEFAULT rule is taken, not its prerequisites. The Command
        // objects are shared with that rule, not copied.
        const Target* fallback = make_context.target_info.get_target(kDefaultTarget);
        if (fallback != nullptr && !fallback->rules.empty() && !fallback->rules.front()->commands.empty()) {
            rule->commands = fallback->rules.front()->commands;
        } else {
            // A file that is needed, that does not exist and that nothing
            // makes fails its update, as it fails make's; -k goes on with
            // what does not need it.
            bool keep_going = make_context.make_config.is_keep_going;
            if (keep_going) {
                std::printf("no rule to make target %s\n", target.name.c_str());
                std::fflush(stdout);
            } else {
                MAKE_LOG_WARNING("No rule to make target %s", target.name.c_str());
            }
            std::string cause = "*** No rule to make target '" + target.name + "'";
            // There is no parent when no other rule asked for this target; the cause then leaves
            // out the "needed by" part.
            if (const TargetRuleUpdater* parent = target_updater.parent_rule) {
                cause += ", needed by '" + parent->context.target->name + "'";
            }
            make_context.note_failure(cause + (keep_going ? "." : ".  Stop."));
            return UpdateStep::done(kNoRuleStatus);
        }
    }
    // These copies are taken after the searches, so they include what was found. They also let
    // drop_circular erase from rule->prerequisites while the walk goes on over
    // context.prerequisites.
    context.prerequisites.assign(rule->prerequisites.begin(), rule->prerequisites.end());
    context.commands.assign(rule->commands.begin(), rule->commands.end());
    return update_next_prerequisite();
}

UpdateStep TargetRuleUpdater::update_next_prerequisite()
{
    // This walk does not update a prerequisite itself: it returns a request for one, and
    // prerequisite_done resumes it with the result. The position is kept in context between the
    // two. With "a b" where a is already updated, the loop passes a and asks for b.
    while (!context.prerequisites.empty()) {
        Prerequisite prerequisite = context.prerequisites.take();
        // In the intermediate pass the ordinary prerequisites have already been dealt with, so
        // only intermediate ones are visited again.
        if (context.is_updating_intermediate && !prerequisite.is_intermediate) {
            continue;
        }
        Target* child = make_context.add_prerequisite_to_target_list(prerequisite.name);
        if (child == nullptr) {
            continue;
        }
        // This test comes before the target is recorded or asked for; asking for a target that is
        // still being updated would never end.
        if (target_updater.is_circle_depend_exist(*child)) {
            drop_circular(prerequisite, *child);
            continue;
        }
        context.prerequisite_target_objs.push_back(child);
        // A target reached earlier by another path is not updated twice. Its stored result is
        // treated like a fresh one, so an old failure still ends this rule, or is noted under -k.
        if (child->target_context.is_updated) {
            int earlier = child->target_context.update_result;
            if (earlier != 0 && !note_failed_prerequisite(earlier)) {
                return UpdateStep::done(earlier);
            }
            continue;
        }
        // The flag is true only for an intermediate file in the first pass, where the visit is not
        // meant to remake it. In the intermediate pass it is false, so the same file is asked for
        // as an ordinary target and can be made.
        return UpdateStep::needs(*child, !context.is_updating_intermediate && prerequisite.is_intermediate);
    }
    return after_prerequisites();
}

void TargetRuleUpdater::drop_circular(const Prerequisite& prerequisite, const Target& child)
{
    // As make does: the prerequisite leaves the rule, with make's warning,
    // and the update goes on without it.
    std::string message = "Circular " + context.target->name + " <- " + child.name + " dependency dropped.";
    MAKE_LOG_WARNING("Depend circle exist for %s", child.name.c_str());
    MAKE_LOG_WARNING("%s", message.c_str());
    std::fprintf(stderr, "recipe_loom: %s\n", message.c_str());
    // Erasing from the rule, not just from the work list, keeps the dropped name out of the later
    // time checks, the intermediate pass and $?.
    auto& prerequisites = rule->prerequisites;
    // The order-only mark is compared too, because one name may be listed in both ways. One entry
    // is erased per call; a duplicate is dropped when its own turn comes.
    auto same = std::find_if(prerequisites.begin(), prerequisites.end(), [&](const Prerequisite& listed) {
        return listed.name == prerequisite.name && listed.is_order_only == prerequisite.is_order_only;
    });
    if (same != prerequisites.end()) {
        prerequisites.erase(same);
    }
}

UpdateStep TargetRuleUpdater::prerequisite_done(int result)
{
    // Success and a failure tolerated under -k both go on with the next prerequisite. Otherwise
    // the rule ends here and the remaining ones are not visited.
    if (result != 0 && !note_failed_prerequisite(result)) {
        return UpdateStep::done(result);
    }
    return update_next_prerequisite();
}

bool TargetRuleUpdater::note_failed_prerequisite(int result)
{
    if (!make_context.make_config.is_keep_going) {
        return false;
    }
    // The first failure is kept: with results 2 and then 1, the rule ends with 2.
    if (context.failed_result == 0) {
        context.failed_result = result;
    }
    return true;
}

UpdateStep TargetRuleUpdater::after_prerequisites()
{
    // This point is reached at the end of each walk: after the first to decide, after the
    // intermediate pass to run the recipe. The failure test stands first so that in neither case
    // does a recipe run on failed prerequisites.
    Target& target = *context.target;
    if (context.failed_result != 0) {
        MAKE_LOG_WARNING("Target %s not remade because of errors.", target.name.c_str());
        return UpdateStep::done(context.failed_result);
    }
    // The rule's scope is read only by its recipe lines, which run right
    // after the intermediate pass: its automatic variables are set then,
    // from the state that pass leaves, and not for a decision alone.
    if (context.is_updating_intermediate) {
        make_context.setup_automatic_variables(*rule, target, var_list);
        make_context.add_one_auto_var_set("?", newer_prerequisites(), var_list);
        return run_next_command();
    }
    if (!is_need_update()) {
        return UpdateStep::done(0);
    }
    // An explicit target that is to be remade goes by its own name from here on, not by a path
    // found through the search, unless its vpath is to be ignored. This happens before the
    // automatic variables are set.
    if (target.target_context.is_explicit_target && !make_context.is_need_ignore_vpath(target)) {
        target.target_context.vpath = target.name;
    }
    MAKE_LOG_INFO("%s step 3:update intermediate file", indent.c_str());
    // The flag must be set before the second walk, which reads it to choose the prerequisites and
    // which ends in the recipe instead of another decision. The list is refilled from the rule, so
    // circular prerequisites dropped earlier do not return. A rule without intermediate files
    // passes through this walk without asking for anything.
    context.is_updating_intermediate = true;
    context.prerequisites.assign(rule->prerequisites.begin(), rule->prerequisites.end());
    return update_next_prerequisite();
}

std::vector<std::string> TargetRuleUpdater::newer_prerequisites() const
{
    const TargetContext& own = context.target->target_context;
    UniqueWords names(rule->prerequisites.size());
    for (const Prerequisite& prerequisite : rule->prerequisites) {
        const Target* child = make_context.target_info.get_target(prerequisite.name);
        if (prerequisite.is_order_only || child == nullptr) {
            continue;
        }
        const TargetContext& state = child->target_context;
        // With the target's earlier time at 100, prerequisites at 90 and 120 give only the second.
        // The first test also guards the dereference of that time. A prerequisite without a time
        // is left out when the target had a file, unless it is assumed new.
        bool newer = !own.modify_time_before_update || state.is_assumed_new
                     || (state.modify_time && *state.modify_time > *own.modify_time_before_update);
        if (newer) {
            names.add(child->found_path());
        }
    }
    return names.take();
}

bool TargetRuleUpdater::is_need_update()
{
    Target& target = *context.target;
    const char* name = target.name.c_str();
    const char* in = indent.c_str();
    MAKE_LOG_INFO("%s step 2:check is need update for %s", in, name);
    // This flag tells how the target itself was visited, and is not the rule's own
    // is_updating_intermediate. It is tested first, so even a phony or absent target is not remade
    // on such a visit.
    if (target_updater.context.is_intermediate) {
        MAKE_LOG_INFO("%s no need update %s because it's immediate", in, name);
        return false;
    }
    if (target.target_cfg.is_phony) {
        MAKE_LOG_INFO("%s update %s because it's phony", in, name);
        return true;
    }
    // The time before the update is used, since the present one may already reflect work done by
    // this run. Past the next test it surely holds a value, which is_prerequisite_newer relies on
    // when it dereferences it.
    std::optional<std::int64_t> before = target.target_context.modify_time_before_update;
    if (!before) {
        MAKE_LOG_INFO("%s update %s because itself not exist", in, name);
        return true;
    }
    // A single-colon target without prerequisites falls through to the -B test below.
    if (rule->prerequisites.empty()) {
        if (target.target_cfg.is_double_colon) {
            MAKE_LOG_INFO("%s update %s because it's double colon", in, name);
            return true;
        }
    } else if (is_prerequisite_newer(*rule, before, 0)) {
        return true;
    }
    if (make_context.make_config.is_always_make) {
        MAKE_LOG_INFO("%s update %s because always make", in, name);
        return true;
    }
    return false;
}

// checked may be the rule of an intermediate file further down, but before is always the time of
// the target being decided. If prog has time 100 and its intermediate main.o comes from main.c at
// 120, the nested call finds main.c newer and prog is out of date.
bool TargetRuleUpdater::is_prerequisite_newer(const Rule& checked, std::optional<std::int64_t> before, int depth)
{
    const char* in = indent.c_str();
    const char* name = context.target->name.c_str();
    for (const Prerequisite& prerequisite : checked.prerequisites) {
        MAKE_LOG_INFO("%s check %s", in, prerequisite.name.c_str());
        if (prerequisite.is_order_only) {
            continue;
        }
        Target* child = make_context.add_prerequisite_to_target_list(prerequisite.name);
        if (child == nullptr) {
            continue;
        }
        // The intermediate file's own time is not compared, so its absence is no reason to remake
        // the target.
        if (prerequisite.is_intermediate) {
            if (depth >= kLookThroughLimit) {
                continue;
            }
            // The loop runs over a copy of the list, which keeps the rules alive and the iteration
            // valid if child->rules changes during the nested calls.
            for (const std::shared_ptr<Rule>& child_rule : std::vector<std::shared_ptr<Rule>>(child->rules)) {
                if (is_prerequisite_newer(*child_rule, before, depth + 1)) {
                    return true;
                }
            }
            continue;
        }
        if (child->target_context.is_assumed_new) {
            MAKE_LOG_INFO("%s update %s because %s is remade under -n", in, name, prerequisite.name.c_str());
            return true;
        }
        const std::optional<std::int64_t>& time = child->target_context.modify_time;
        if (!time) {
            MAKE_LOG_INFO("%s update %s because prerequisite %s not exit", in, name, prerequisite.name.c_str());
            return true;
        }
        // The comparison is strict: a prerequisite with exactly the target's time does not make it
        // out of date.
        if (*time > *before) {
            std::string child_time = time_text(time);
            std::string own_time = time_text(before);
            MAKE_LOG_INFO("%s update %s because %s is new %s vs %s", in, name, prerequisite.name.c_str(),
                          child_time.c_str(), own_time.c_str());
            return true;
        }
    }
    return false;
}

UpdateStep TargetRuleUpdater::run_next_command()
{
    // One call runs all the remaining recipe lines in order and stops at the first failure,
    // leaving the later lines unrun. An empty recipe ends with 0.
    while (!context.commands.empty()) {
        std::shared_ptr<Command> command = context.commands.take();
        const Location& location = command->location;
        std::string first = std::to_string(location.start_line);
        std::string last = std::to_string(location.end_line);
        MAKE_LOG_INFO("%s execute command %s @%s [%s,%s]", indent.c_str(), command->command_str.c_str(),
                      location.file_name.c_str(), first.c_str(), last.c_str());
        int status = 0;
        CommandExecutor executor(make_context, target_updater.dry_run_trail, var_list, *command);
        // status is read as soon as execute returns, so the callback has to be called before then;
        // otherwise the line would count as a success.
        executor.execute([&status](int result) { status = result; });
        const CommandCfg& line = executor.command_cfg;
        // A line that was only listed leaves the file untouched, so its time cannot show that it
        // would be new; the mark lets dependent targets treat it as remade. Lines that run even
        // under -n do not set the mark, nor does the updating of makefiles.
        if (make_context.make_config.is_just_print && !make_context.target_info.is_updating_makefiles
            && !line.is_calling_sub_make && !line.is_execute_on_just_print) {
            context.target->target_context.is_assumed_new = true;
        }
        if (status != 0) {
            std::string code = std::to_string(status);
            MAKE_LOG_WARNING("Fail when remake:%s", context.target->name.c_str());
            MAKE_LOG_WARNING("Error code:%s from %s", code.c_str(), command->command_str.c_str());
            // make's words: '*** [Makefile:4: bad] Error 3'.
            std::string where = command->place.known() ? command->place.describe() : std::string("<builtin>");
            make_context.note_failure("*** [" + where + ": " + context.target->name + "] Error " + code);
            return UpdateStep::done(status);
        }
    }
    return UpdateStep::done(0);
}

}  // namespace recipe_loom
