/*
 * Writing and reading the MAKEFLAGS texts, and the command-line words as
 * variables and goals.
 */
#include "commandline/make_flags.h"

#include <algorithm>

#include "commandline/commandline.h"
#include "constant/constant.h"
#include "log/make_logger.h"
#include "make_context/make_context.h"
#include "parse_tool/expand.h"
#include "recipe_loom/rule_line.h"
#include "recipe_loom/variable_definitions.h"
#include "utils/shell_words.h"
#include "utils/text.h"
#include "variable/variable_parser.h"

namespace recipe_loom {

using O = MakeOptions;

// A row points either to a switch or to a list, and is_append tells the loops below which pointer
// to follow; the other one is null and must not be used. The order of the rows is the order of the
// letters written, so always_make and keep_going give "Bk".
const std::array<OptionCfg, 20> MAKE_FLAGS_CFG = {{
    {"always_make", "B", true, true, true, false, &O::always_make, nullptr},
    {"verbose", "d", true, true, true, false, &O::verbose, nullptr},
    {"env_override", "e", true, true, true, false, &O::env_override, nullptr},
    {"ignore_errors", "i", true, true, true, false, &O::ignore_errors, nullptr},
    {"keep_going", "k", true, true, true, false, &O::keep_going, nullptr},
    {"symlink_times", "L", true, true, true, false, &O::symlink_times, nullptr},
    {"just_print", "n", true, true, true, false, &O::just_print, nullptr},
    {"print_database", "p", true, true, true, false, &O::print_database, nullptr},
    {"question", "q", true, true, false, false, &O::question, nullptr},
    {"disable_builtin_rules", "r", true, true, true, false, &O::disable_builtin_rules, nullptr},
    {"disable_builtin_variable", "R", true, true, true, false, &O::disable_builtin_variable, nullptr},
    {"silent", "s", true, true, true, false, &O::silent, nullptr},
    {"touch", "t", true, true, false, false, &O::touch, nullptr},
    {"print_version", "v", true, true, true, false, &O::print_version, nullptr},
    {"print_dir", "w", true, true, true, false, &O::print_dir, nullptr},
    {"include_dirs", "I", true, true, true, true, nullptr, &O::include_dirs},
    {"eval_string", "--eval", true, false, false, true, nullptr, &O::eval_string},
    {"dump_json", "--dump-json", true, true, true, false, &O::dump_json, nullptr},
    {"dump_json_dir", "--dump-json-dir", true, true, true, true, nullptr, &O::dump_json_dir},
    {"source_dir", "--source-dir", true, true, true, true, nullptr, &O::source_dir},
}};

namespace {

// A simple variable holding the text as it is (not expanded on the way in).
void define_literal(MakeContext& context, std::string_view name, std::string value)
{
    auto variable = std::make_shared<Variable>(std::string(name), std::move(value), false, Origin::automatic);
    // The variable goes into the global list directly, past process_var_define, so org_value is
    // filled here from the stored value to make both texts agree.
    variable->org_value = variable->value();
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
    // The mark is spread over two flags, and a mark that is neither do_export nor no_export leaves
    // both false.
    definition.export_context.is_need_export = mark == ExportMark::do_export;
    definition.export_context.is_unexport = mark == ExportMark::no_export;
    return VariableParser::process_var_define(context, definition);
}

// Merging only adds: a switch already on stays on, and a list keeps its order and gains the values
// it lacks. A target list of a, b merged with b, c becomes a, b, c.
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

std::string escape_make_flag_value(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case ' ':
        case '\t':
        case '\\':
        case '\'':
        case '"':
            out.push_back('\\');
            out.push_back(c);
            break;
        case '$':
            out.append("$$");
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

// Letters and longer texts are collected apart, because the letters have to stand together at the
// front. With keep_going, silent and the include folder inc, and include_command_var true, MFLAGS
// is "-ks -Iinc" and MAKEFLAGS starts with "ks -Iinc".
void define_make_flags(MakeContext& context, const MakeOptions& options, bool include_command_var, bool for_makefile)
{
    std::string letters;
    std::string appended;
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
                // dump_json is the only switch in the table with a long flag, so the row's name
                // isn't looked at. Another long switch would need a text of its own here.
                dump_json = true;
            }
            continue;
        }
        // Options with values are left out along with the command-line variables when the caller
        // asks for the switches alone.
        if (!include_command_var) {
            continue;
        }
        for (const std::string& value : options.*row.list_field) {
            // A one-letter flag is joined to its value, while a long flag and its value become two
            // words.
            if (row.flag.size() == 1) {
                appended += " -" + std::string(row.flag) + escape_make_flag_value(value);
            } else {
                appended += " " + std::string(row.flag) + " " + escape_make_flag_value(value);
            }
        }
    }
    if (dump_json) {
        // Written as a word of its own, since in the letter group its characters would be read as
        // separate switches.
        appended += " --dump-json";
    }
    std::string mflags = letters.empty() && appended.empty() ? std::string() : "-" + letters + appended;
    define_run_variable(context, kMFlags, std::move(mflags), true, Origin::environment);

    // The eval texts go in as a reference that is resolved when the recursive variable is
    // expanded, so define_evals_var can set them in a separate step.
    std::string make_flags = letters + appended + "$(" + std::string(kCommandEvals) + ")";
    if (include_command_var && !context.variables_info.commandline_vars.empty()) {
        // After "--" the reader takes every word as an argument, so an override that begins with a
        // dash isn't mistaken for an option.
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
    // Stored as a literal so that the doubled dollars survive until the sub-make expands
    // MAKEFLAGS. kMakeOverrides merely refers to this text, so redefining it changes what
    // MAKEFLAGS passes on and leaves the full list here intact.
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
        // Each text becomes "--eval" and one escaped word. The leading blank parts it from
        // whatever MAKEFLAGS holds before the reference.
        text += " --eval " + escape_make_flag_value(eval);
    }
    define_literal(context, kCommandEvals, std::move(text));
}

// Sorts the words into assignments, which are defined and listed, and goals. A null `goals` means
// that the caller wants the assignments alone, and the other words are dropped.
void get_variables_from_commandline(MakeContext& context, const std::vector<std::string>& words,
                                    std::vector<std::string>* goals)
{
    // Static, so that the address handed on below stays valid after this call returns.
    static const Location kCommandLine{"command_line", 0, 0, 0};
    for (const std::string& word : words) {
        WordsResult scan = scan_assignment(word);
        if (!is_assignment(scan)) {
            // A goal names its target as a rule does: "./lib/" is "lib/".
            std::string goal(trim(word));
            strip_current_folder(goal);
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
        auto& list = context.variables_info.commandline_vars;
        auto same = std::find_if(list.begin(), list.end(),
                                 [&](const std::shared_ptr<Variable>& v) { return v->name() == variable->name(); });
        // A new name goes to the front and a known one is replaced where it stands, so a=1 b=2 a=3
        // leaves the list b=2, a=3.
        if (same == list.end()) {
            list.insert(list.begin(), variable);
        } else {
            *same = variable;
        }
    }
}

// Each text is expanded first and split afterwards, the reverse of how the flags were escaped.
// kGnuMakeFlags comes first, so an assignment in kMakeFlags replaces one of the same name in the
// command-line list.
void parse_make_flags(MakeContext& context, MakeOptions& options)
{
    VariableList& global = context.global_variables();
    for (std::string_view name : {kGnuMakeFlags, kMakeFlags}) {
        if (global.get_var(name) == nullptr) {
            continue;
        }
        std::string text(trim_left(expand_var_with_name(name, global, context)));
        // MAKEFLAGS starts with bare letters, as in "ks -Iinc"; the dash turns them into an option
        // group.
        if (text.empty() || text.front() != '-') {
            text.insert(text.begin(), '-');
        }
        std::optional<std::vector<std::string>> words = split_shell_words(text);
        if (!words) {
            // A text that cannot be split is skipped whole, with none of its options applied, and
            // the loop goes on to the next variable.
            MAKE_LOG_WARNING("Ignore %s with unbalanced quotes:%s", std::string(name).c_str(), text.c_str());
            continue;
        }
        auto [parsed, arguments] = CommandLine(std::move(*words)).get_options();
        merge_commandline_info(options, parsed);
        // No goal list is passed, so words in the flags that are neither options nor assignments
        // are dropped and don't become goals.
        get_variables_from_commandline(context, arguments, nullptr);
    }
    // The flags read from it are in the options by now; left in place, the text could be taken in
    // a second time.
    define_run_variable(context, kGnuMakeFlags, "", true, Origin::override_);
}

}  // namespace recipe_loom
