/*
 * Writing and reading the MAKEFLAGS texts, and the command-line words as
 * variables and goals.
 */
#include "entry/make_flags.h"

#include <algorithm>

#include "base/constant.h"
#include "base/make_logger.h"
#include "base/shell_words.h"
#include "base/text.h"
#include "entry/commandline.h"
#include "eval/expand.h"
#include "eval/make_context.h"
#include "eval/rule_line.h"
#include "eval/variable_definitions.h"
#include "eval/variable_parser.h"

namespace recipe_loom {

using O = MakeOptions;

// One row drives writing, merging and reading of an option. Row order is letter order: keep_going
// with just_print gives "kn". A row with is_append set must have a list_field and any other row a
// switch_field, because the loops dereference that pointer without testing it. question and touch
// are left out when the flags are written for the makefile. eval_string is not written from here
// at all, as its texts travel through the variable that define_evals_var fills.
const std::array<OptionCfg, 20> MAKE_FLAGS_CFG = {{
    {"always_make", "B", true, true, true, false, &O::always_make, nullptr, false},
    {"verbose", "d", true, true, true, false, &O::verbose, nullptr, false},
    {"env_override", "e", true, true, true, false, &O::env_override, nullptr, false},
    {"ignore_errors", "i", true, true, true, false, &O::ignore_errors, nullptr, false},
    {"keep_going", "k", true, true, true, false, &O::keep_going, nullptr, false},
    {"symlink_times", "L", true, true, true, false, &O::symlink_times, nullptr, false},
    {"just_print", "n", true, true, true, false, &O::just_print, nullptr, false},
    {"print_database", "p", true, true, true, false, &O::print_database, nullptr, false},
    {"question", "q", true, true, false, false, &O::question, nullptr, false},
    {"disable_builtin_rules", "r", true, true, true, false, &O::disable_builtin_rules, nullptr, false},
    {"disable_builtin_variable", "R", true, true, true, false, &O::disable_builtin_variable, nullptr, false},
    {"silent", "s", true, true, true, false, &O::silent, nullptr, false},
    {"touch", "t", true, true, false, false, &O::touch, nullptr, false},
    {"print_version", "v", true, true, true, false, &O::print_version, nullptr, false},
    {"print_dir", "w", true, true, true, false, &O::print_dir, nullptr, false},
    {"include_dirs", "I", true, true, true, true, nullptr, &O::include_dirs, false},
    {"eval_string", "--eval", true, false, false, true, nullptr, &O::eval_string, false},
    {"dump_json", "--dump-json", true, true, true, false, &O::dump_json, nullptr, true},
    {"dump_json_dir", "--dump-json-dir", true, true, true, true, nullptr, &O::dump_json_dir, true},
    {"source_dir", "--source-dir", true, true, true, true, nullptr, &O::source_dir, true},
}};

namespace {

// A simple variable holding the text as it is (not expanded on the way in).
void define_literal(MakeContext& context, std::string_view name, std::string value)
{
    auto variable = std::make_shared<Variable>(std::string(name), std::move(value), false, Origin::automatic);
    variable->org_value = variable->value();
    // This goes straight into the global variables, without the priority handling that
    // define_run_variable gets from VariableParser.
    context.global_variables().add_var(std::move(variable));
}

}  // namespace

std::shared_ptr<Variable> define_run_variable(MakeContext& context, std::string_view name, std::string value,
                                              bool is_recursive, Origin origin, ExportMark mark)
{
    VariableContext definition;
    definition.name = std::string(name);
    definition.value = std::move(value);
    definition.is_recursive = is_recursive;
    definition.export_context.from_origin = origin;
    // ExportMark::unspecified sets neither flag, so the definition itself neither asks for export
    // nor forbids it.
    definition.export_context.is_need_export = mark == ExportMark::do_export;
    definition.export_context.is_unexport = mark == ExportMark::no_export;
    return VariableParser::process_var_define(context, definition);
}

// Merging only adds: a switch that is on stays on even if the parsed set lacks it. A target list
// {a, b} merged with parsed {b, c} becomes {a, b, c}. This makes it harmless to merge the same
// flags text twice, which happens because MAKEFLAGS is read before and after the makefile.
void merge_commandline_info(MakeOptions& target, const MakeOptions& parsed)
{
    for (const OptionCfg& row : MAKE_FLAGS_CFG) {
        if (!row.can_input_from_make_flags) {
            continue;
        }
        if (row.is_append) {
            auto& list = target.*row.list_field;
            for (const std::string& value : parsed.*row.list_field) {
                if (std::find(list.begin(), list.end(), value) == list.end()) {
                    list.push_back(value);
                }
            }
        } else {
            target.*row.switch_field = target.*row.switch_field || parsed.*row.switch_field;
        }
    }
}

// Switch letters, list options and own options are collected in three separate strings, since each
// has a different place in the results. With -k, -n and "-I inc", and include_command_var set,
// MFLAGS is "-kn -Iinc", while MAKEFLAGS starts "kn -Iinc" without the dash; parse_make_flags puts
// the dash back when it reads the text.
void define_make_flags(MakeContext& context, const MakeOptions& options, bool include_command_var, bool for_makefile)
{
    std::string letters;
    std::string appended;
    // This program's own options, in the same form.
    std::string own;
    bool dump_json = false;
    for (const OptionCfg& row : MAKE_FLAGS_CFG) {
        if (!row.can_output_to_make_flags || (for_makefile && !row.can_output_when_makefile)) {
            continue;
        }
        if (!row.is_append) {
            if (!(options.*row.switch_field)) {
                continue;
            }
            if (row.flag.size() == 1) {
                letters += row.flag;
            } else {
                // Letters can be run together but a long flag cannot, so it is only noted here and
                // written after the loop. --dump-json is the one long switch in the table; another
                // would need its own handling here.
                dump_json = true;
            }
            continue;
        }
        // Without include_command_var only switches are written, so -I, --dump-json-dir and
        // --source-dir are missing from the texts.
        if (!include_command_var) {
            continue;
        }
        std::string& text = row.is_own ? own : appended;
        for (const std::string& value : options.*row.list_field) {
            if (row.flag.size() == 1) {
                // A letter takes its value attached ("-Iinc"), a long flag takes it as the next
                // word ("--source-dir src"). Each piece starts with a blank so that pieces can
                // simply be joined.
                text += " -" + std::string(row.flag) + escape_make_flag_value(value);
            } else {
                text += " " + std::string(row.flag) + " " + escape_make_flag_value(value);
            }
        }
    }
    if (dump_json) {
        own += " --dump-json";
    }
    // The leading blank of the first piece is dropped. The text is replaced on every call, so the
    // last call decides what own_flags holds.
    context.make_config.own_flags = std::string(trim_left(own));
    std::string mflags = letters.empty() && appended.empty() ? std::string() : "-" + letters + appended;
    define_run_variable(context, kMFlags, std::move(mflags), true, Origin::environment);

    // The --eval texts are referenced, not copied. The variable is recursive, so the reference is
    // resolved when MAKEFLAGS is expanded, and no blank is needed before it because the referenced
    // text starts with one.
    std::string make_flags = letters + appended + "$(" + std::string(kCommandEvals) + ")";
    // The "--" makes the reading parser take everything behind it as arguments, so no assignment
    // can be mistaken for an option. The test matches the one in define_make_override, which
    // defines the variable referenced here.
    if (include_command_var && !context.variables_info.commandline_vars.empty()) {
        make_flags += " -- $(" + std::string(kMakeOverrides) + ")";
    }
    Origin origin = options.env_override ? Origin::environment_override : Origin::file;
    define_run_variable(context, kMakeFlags, std::move(make_flags), true, origin, ExportMark::do_export);
}

void define_make_override(MakeContext& context)
{
    const auto& vars = context.variables_info.commandline_vars;
    if (vars.empty()) {
        return;
    }
    std::vector<std::string> pieces;
    pieces.reserve(vars.size());
    for (const auto& var : vars) {
        pieces.push_back(escape_make_flag_value(var->name()) + "=" + escape_make_flag_value(var->value()));
    }
    // Stored literally, because the text is already escaped and expanding it here would undo the
    // doubled "$".
    define_literal(context, kCommandLineVars, join_words(pieces, " "));
    define_run_variable(context, kMakeOverrides, "$(" + std::string(kCommandLineVars) + ")", true,
                        Origin::environment);
}

void define_evals_var(MakeContext& context, const MakeOptions& options)
{
    if (options.eval_string.empty()) {
        return;
    }
    std::string text;
    for (const std::string& eval : options.eval_string) {
        // The blank in front is required: define_make_flags puts the reference directly behind the
        // letters, so "k" and this text give "k --eval ...".
        text += " --eval " + escape_make_flag_value(eval);
    }
    define_literal(context, kCommandEvals, std::move(text));
}

void get_variables_from_commandline(MakeContext& context, const std::vector<std::string>& words,
                                    std::vector<std::string>* goals)
{
    static const Location kCommandLine{"command_line", 0, 0, 0};
    for (const std::string& word : words) {
        WordsResult scan = scan_assignment(word);
        if (!is_assignment(scan)) {
            // A goal names its target as a rule does: "./lib/" is "lib/".
            std::string goal(trim(word));
            strip_current_folder(goal);
            // A word made only of blanks trims to nothing and must not become a goal.
            if (goals != nullptr && !goal.empty()) {
                goals->push_back(std::move(goal));
            }
            continue;
        }
        std::shared_ptr<Variable> variable
            = proc_var_name_and_assign(word, Origin::command_line, context, nullptr, &kCommandLine);
        if (!variable) {
            continue;
        }
        // The list keeps one entry per name, newest name first. "A=1 B=2 A=3" ends as B, A, with A
        // holding the new variable in its old place. Replacing instead of inserting keeps the list
        // from growing when MAKEFLAGS is read a second time.
        auto& list = context.variables_info.commandline_vars;
        auto same = std::find_if(list.begin(), list.end(),
                                 [&](const std::shared_ptr<Variable>& v) { return v->name() == variable->name(); });
        if (same == list.end()) {
            list.insert(list.begin(), variable);
        } else {
            *same = variable;
        }
    }
}

void parse_make_flags(MakeContext& context, MakeOptions& options)
{
    VariableList& global = context.global_variables();
    for (std::string_view name : {kGnuMakeFlags, kMakeFlags}) {
        if (global.get_var(name) == nullptr) {
            continue;
        }
        std::string text(trim_left(expand_var_with_name(name, global, context)));
        // MAKEFLAGS may start with bare letters: "kn -Iinc" becomes "-kn -Iinc". Blanks were
        // trimmed first, so a text without letters, such as " -Iinc", already starts with its dash
        // and gets no second one.
        if (text.empty() || text.front() != '-') {
            text.insert(text.begin(), '-');
        }
        std::optional<std::vector<std::string>> words = split_shell_words(text);
        if (!words) {
            MAKE_LOG_WARNING("Ignore %s with unbalanced quotes:%s", std::string(name).c_str(), text.c_str());
            // Only this variable's text is dropped; the loop still goes on to the next name.
            continue;
        }
        auto [parsed, arguments] = CommandLine(std::move(*words)).get_options();
        merge_commandline_info(options, parsed);
        // Null goals: a word in the flags that is not an assignment must not become a target of
        // this run.
        get_variables_from_commandline(context, arguments, nullptr);
    }
    // The content has been merged by now; left in place, it would be read again by the next call.
    define_run_variable(context, kGnuMakeFlags, "", true, Origin::override_);
}

void parse_own_flags(MakeOptions& options, std::string_view text)
{
    std::string flags(trim(text));
    if (flags.empty()) {
        return;
    }
    std::optional<std::vector<std::string>> words = split_shell_words(flags);
    if (!words) {
        MAKE_LOG_WARNING("Ignore %s with unbalanced quotes:%s", std::string(kOwnFlags).c_str(), flags.c_str());
        return;
    }
    // The whole parser runs, so a bad value here throws CommandLineError as on the command line.
    // From "-k --dump-json" only the second option is kept, and the arguments are not used.
    auto [parsed, arguments] = CommandLine(std::move(*words)).get_options();
    // Only the own options are taken from this text.
    for (const OptionCfg& row : MAKE_FLAGS_CFG) {
        if (!row.is_own) {
            continue;
        }
        if (row.is_append) {
            auto& list = options.*row.list_field;
            for (const std::string& value : parsed.*row.list_field) {
                // Values already present are skipped, so a folder given both on the command line
                // and in this text is held once.
                if (std::find(list.begin(), list.end(), value) == list.end()) {
                    list.push_back(value);
                }
            }
        } else {
            options.*row.switch_field = options.*row.switch_field || parsed.*row.switch_field;
        }
    }
}

}  // namespace recipe_loom
