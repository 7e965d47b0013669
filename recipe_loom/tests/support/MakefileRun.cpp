/*
 * Reading a makefile tree as a run does, a small dry-run walk, database
 * entries, and GNU make runs in a folder.
 */
#include "MakefileRun.h"

#include <gtest/gtest.h>

#include <sstream>

#include "TestFolder.h"
#include "base/path_text.h"
#include "base/text.h"
#include "eval/default_variable.h"
#include "eval/expand.h"
#include "eval/recipe_loom.h"
#include "eval/variable_parser.h"
#include "eval/vpath_directive.h"
#include "read/archive.h"
#include "rules/modify_time.h"
#include "rules/second_expansion.h"

namespace recipe_loom::testing {

namespace {

// The lines of an expanded recipe line, each without its prefixes
// ("@", "-", "+" and white space), as make -n prints them.
void append_printed_lines(std::string& out, std::string_view expanded)
{
    std::size_t start = 0;
    while (start <= expanded.size()) {
        std::size_t end = start;
        // A line end after a backslash does not split, so a continued command stays one piece and
        // loses prefixes only at its start. "@echo a\n-echo b" is two pieces and gives "echo a"
        // and "echo b".
        while (end < expanded.size() && !(expanded[end] == '\n' && (end == 0 || expanded[end - 1] != '\\'))) {
            ++end;
        }
        std::string_view line = expanded.substr(start, end - start);
        std::size_t skip = 0;
        while (skip < line.size() && (is_blank(line[skip]) || line[skip] == '@' || line[skip] == '-'
                                      || line[skip] == '+')) {
            ++skip;
        }
        // A piece made up of prefixes and blanks alone, or an empty expansion, prints nothing.
        if (skip < line.size()) {
            out += line.substr(skip);
            out += '\n';
        }
        if (end >= expanded.size()) {
            break;
        }
        start = end + 1;
    }
}

std::string header_of(const Target& target, const Rule& rule)
{
    std::string header = target.name + (target.target_cfg.is_double_colon ? "::" : ":");
    // Order-only names are gathered apart because they may stand between normal ones in the rule.
    // Prerequisites b, order-only c, and d of target a give "a: b d | c".
    std::string order_only;
    for (const Prerequisite& prerequisite : rule.prerequisites) {
        (prerequisite.is_order_only ? order_only : header) += " " + prerequisite.name;
    }
    if (!order_only.empty()) {
        header += " |" + order_only;
    }
    return header;
}

}  // namespace

// The one form in which entries of both sides are compared. A recipe line that holds line ends
// gets a TAB before its first part only.
std::string entry_text(const std::string& header, const std::vector<std::string>& recipe)
{
    std::string out = header + "\n";
    for (const std::string& line : recipe) {
        out += "\t" + line + "\n";
    }
    return out;
}

// Sets up the context without reading anything, so that a caller can still change it before
// read(), as GoalUpdate does.
MakefileRun::MakefileRun(std::string work_dir, ReadSettings settings)
    : work_dir_(std::move(work_dir)), settings_(std::move(settings))
{
    std::vector<std::string> dirs;
    for (const std::string& dir : settings_.include_dirs) {
        // A relative folder is tested against the work folder but stored as it was given. Folders
        // that do not exist are left out, and the given ones stay ahead of the system ones.
        if (is_folder(work_dir_, dir)) {
            dirs.push_back(dir);
        }
    }
    for (const char* dir : {"/usr/gnu/include", "/usr/local/include", "/usr/include"}) {
        if (is_folder("", dir)) {
            dirs.emplace_back(dir);
        }
    }
    dirs.emplace_back(".");
    context_ = std::make_unique<MakeContext>(dirs);
    context_->file_search_info.work_dir = work_dir_;
    // Turning off the built-in variables turns off the built-in rules too, as -R implies -r in GNU
    // make.
    context_->make_config.no_builtin_rules = settings_.no_builtin_rules || settings_.no_builtin_vars;
    context_->make_config.no_builtin_vars = settings_.no_builtin_vars;
    // These are defined before any makefile line is read, with their origin, so that later
    // assignments can be weighed against them.
    for (const auto& [name, value] : settings_.command_line) {
        VariableContext definition;
        definition.name = name;
        definition.value = value;
        definition.export_context.from_origin = Origin::command_line;
        VariableParser::process_var_define(*context_, definition);
    }
    context_->global_variables().add_var(std::make_shared<Variable>("CURDIR", work_dir_, false, Origin::file));
}

// The order matters: the makefile is read between the two steps for the built-ins, and the second
// expansion comes last, when rules and variables from the whole tree are in place.
void MakefileRun::read()
{
    DefaultVariable::add_builtins_before_parse(*context_);
    read_makefile(*context_, join_path(work_dir_, settings_.makefile), settings_.makefile);
    parse_general_vpath(*context_);
    DefaultVariable::add_builtins_after_parse(*context_);
    second_expand(*context_);
}

std::string MakefileRun::expand(const std::string& text)
{
    // The qualified name is needed: a plain expand would find this member instead of the free
    // function.
    return recipe_loom::expand(text, context_->global_variables(), *context_);
}

// Tells whether a prerequisite calls for remaking a target last changed at the time in before.
// visit must have gone through the prerequisites already, since it enters them in the target table
// and records which were remade. Order-only ones do not count.
bool MakefileRun::is_out_of_date(const Rule& rule, std::optional<std::int64_t> before)
{
    MakeContext& context = *context_;
    for (const Prerequisite& prerequisite : rule.prerequisites) {
        if (prerequisite.is_order_only) {
            continue;
        }
        Target* child = context.target_info.get_target(prerequisite.name);
        std::optional<std::int64_t> time = get_target_modify_time(context, *child, false);
        // With foo from foo.o from foo.c and foo.o missing as an intermediate file, foo is
        // compared with foo.c directly. An absent foo.o alone is no reason to remake foo.
        if (prerequisite.is_intermediate && !time) {
            // A missing intermediate file is looked through.
            for (const std::shared_ptr<Rule>& child_rule : child->rules) {
                if (is_out_of_date(*child_rule, before)) {
                    return true;
                }
            }
            continue;
        }
        auto remade = updated_.find(prerequisite.name);
        // A dry run changes no file, so a remade prerequisite keeps its old time and is known only
        // from updated_. Equal times count as up to date; a missing prerequisite does not.
        if ((remade != updated_.end() && remade->second) || !time || (before && *time > *before)) {
            return true;
        }
    }
    return false;
}

// Walks the target's prerequisites depth first, appends the recipes that would run to out, and
// returns whether this target's own recipe was among them. With as_intermediate set the target's
// recipe is held back: the walk only finds its rules and prepares what lies below it.
bool MakefileRun::visit(const std::string& name, Target* parent, bool as_intermediate, std::string& out)
{
    if (auto done = updated_.find(name); done != updated_.end()) {
        return done->second;
    }
    // A name still being visited means a circle, as in "a: b" with "b: a"; the inner visit returns
    // false and the walk goes on.
    if (!visiting_.insert(name).second) {
        return false;
    }
    MakeContext& context = *context_;
    Target* target = context.add_prerequisite_to_target_list(name);
    // Chaining to the visiting parent lets the target see the parent's target-specific variables;
    // a goal sees the global ones directly.
    target->var_list.set_pre_list(parent != nullptr ? &parent->var_list : &context.global_variables());
    context.pattern_rule_mgr.add_pattern_specific_var(*target);
    std::optional<std::int64_t> before = get_target_modify_time(context, *target, false);
    // An empty rule gives the pattern search below something to fill in for a target that no
    // makefile line mentions.
    if (target->rules.empty()) {
        target->rules.push_back(std::make_shared<Rule>());
    }
    bool remade = false;
    // The loop runs over a copy of the list, so a change to the target's rules during the nested
    // visits cannot invalidate the iteration.
    std::vector<std::shared_ptr<Rule>> rules = target->rules;
    for (const std::shared_ptr<Rule>& rule : rules) {
        if (rule->commands.empty() && !target->target_cfg.is_phony) {
            context.pattern_rule_mgr.search_pattern_rule(name, rule);
            // An archive member gets a second search under its member name in parentheses: for
            // "lib.a(x.o)" that is "(x.o)", which suits patterns such as "(%)".
            if (rule->commands.empty() && is_archive_file(name)) {
                ArchiveName archive = parse_ar_name(name);
                context.pattern_rule_mgr.search_pattern_rule("(" + archive.members.front() + ")", rule);
            }
        }
        // .DEFAULT lends its recipe only to a target with no recipe, no explicit mention and no
        // file. If it has none to lend, the rule is passed over.
        if (rule->commands.empty() && !target->target_context.is_explicit_target && !before) {
            const Target* fallback = context.target_info.get_target(".DEFAULT");
            if (fallback == nullptr || fallback->rules.empty() || fallback->rules.front()->commands.empty()) {
                continue;
            }
            rule->commands = fallback->rules.front()->commands;
        }
        // Prerequisites go first, so their recipes are printed ahead of this one and
        // is_out_of_date can rely on their results. Intermediate ones are only looked through for
        // now.
        for (const Prerequisite& prerequisite : rule->prerequisites) {
            visit(prerequisite.name, target, prerequisite.is_intermediate, out);
        }
        // Beyond the dates, a phony or missing target is remade each time, and so is a
        // double-colon rule without prerequisites.
        bool out_of_date = !as_intermediate
                           && (target->target_cfg.is_phony || !before
                               || (rule->prerequisites.empty() && target->target_cfg.is_double_colon)
                               || is_out_of_date(*rule, before));
        if (!out_of_date || rule->commands.empty()) {
            continue;
        }
        // Now that the target is to be remade, its intermediate files are needed as well. This
        // second visit may print their recipes, and they must come out before the target's own.
        for (const Prerequisite& prerequisite : rule->prerequisites) {
            if (prerequisite.is_intermediate) {
                visit(prerequisite.name, target, false, out);
            }
        }
        // The automatic variables live in a scope of their own on top of the target's, so one
        // rule's values do not stay behind for the next rule.
        VariableList scope(&target->var_list, target->name);
        context.setup_automatic_variables(*rule, *target, scope);
        for (const std::shared_ptr<Command>& command : rule->commands) {
            append_printed_lines(out, recipe_loom::expand(command->command_str, scope, context));
        }
        remade = true;
    }
    visiting_.erase(name);
    // An intermediate visit leaves no result; otherwise the later real visit would return at the
    // top without printing the recipe.
    if (!as_intermediate) {
        updated_[name] = remade;
    }
    return remade;
}

// The goals share updated_, so a prerequisite common to two goals is printed once, under the
// first. The record also lasts from one call to the next on the same object.
std::string MakefileRun::dry_run(const std::vector<std::string>& goals)
{
    std::string out;
    for (const std::string& goal : goals) {
        visit(goal, nullptr, false, out);
    }
    return out;
}

std::string MakefileRun::entry(const std::string& name)
{
    const Target* target = context_->target_info.get_target(name);
    if (target == nullptr) {
        // Returned as text instead of failing, so that a comparison shows which target is absent.
        return "<no target " + name + ">\n";
    }
    std::string out;
    for (const std::shared_ptr<Rule>& rule : target->rules) {
        std::vector<std::string> recipe;
        for (const std::shared_ptr<Command>& command : rule->commands) {
            recipe.push_back(command->command_str);
        }
        out += entry_text(header_of(*target, *rule), recipe);
    }
    return out;
}

std::vector<std::string> MakefileRun::pattern_rule_entries() const
{
    std::vector<std::string> out;
    for (const std::shared_ptr<PatternRule>& rule : context_->pattern_rule_mgr.pattern_rules) {
        std::string header;
        for (const Pattern& pattern : rule->target_patterns) {
            // Several target patterns stand in one header, parted by spaces, as in "%.tab.c
            // %.tab.h: %.y". A terminal rule gets the double colon.
            header += (header.empty() ? "" : " ") + pattern.original;
        }
        header += rule->is_terminal ? "::" : ":";
        std::string order_only;
        for (const Prerequisite& prerequisite : rule->prerequisites) {
            (prerequisite.is_order_only ? order_only : header) += " " + prerequisite.name;
        }
        if (!order_only.empty()) {
            header += " |" + order_only;
        }
        std::vector<std::string> recipe;
        for (const std::shared_ptr<Command>& command : rule->commands) {
            recipe.push_back(command->command_str);
        }
        out.push_back(entry_text(header, recipe));
    }
    return out;
}

GnuRun run_gnu_make_in(const std::string& folder, const std::vector<std::string>& args, bool merge_stderr)
{
    // The cleared environment keeps variables such as MAKEFLAGS, set when the tests themselves run
    // under make, from changing the result. PATH is put back so that make and the recipes find
    // their programs.
    std::vector<std::string> argv = {"env", "-i", "PATH=/usr/bin:/bin", "make", "--no-print-directory"};
    argv.insert(argv.end(), args.begin(), args.end());
    CommandResult result = run_command(argv, folder, merge_stderr);
    return GnuRun{result.status, result.output};
}

std::string gnu_dry_run(const std::string& folder, const std::vector<std::string>& args, bool expect_success)
{
    std::vector<std::string> all = {"-n"};
    all.insert(all.end(), args.begin(), args.end());
    // Error output is not merged in, so diagnostics do not mix with the recipe lines to be
    // compared.
    GnuRun run = run_gnu_make_in(folder, all, false);
    if (expect_success) {
        EXPECT_EQ(run.status, 0) << run.output;
    } else {
        EXPECT_NE(run.status, 0) << run.output;
    }
    std::istringstream lines(run.output);
    std::string line;
    std::string out;
    while (std::getline(lines, line)) {
        // Drops make's own remarks, such as "make: Nothing to be done for 'all'.", for which
        // dry_run has no counterpart.
        if (!line.starts_with("make: ")) {
            out += line + "\n";
        }
    }
    return out;
}

}  // namespace recipe_loom::testing
