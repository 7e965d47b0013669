/*
 * The snippet reader and the GNU make runner.
 */
#include "Snippet.h"

#include <sstream>

#include "TestFolder.h"
#include "base/text.h"
#include "eval/expand.h"
#include "eval/variable_definitions.h"
#include "eval/variable_parser.h"
#include "read/words.h"

namespace recipe_loom::testing {

namespace {

// Reads makefile text into a MakeContext so that tests can expand text against the result. Each
// line goes from read to read_line, which drops blank lines, lets conditions_ take the
// conditionals, and sorts the active rest into assignments, target-specific assignments and plain
// rules. Assignments end up in VariableParser, rules in the targets' rule lists. State in context_
// and conditions_ lasts across read calls, so later snippets build on earlier ones. run_gnu_make
// shares none of that state: it runs the real make over the same kind of text in a throwaway
// folder.
const Delimiters kAssignOrRule{"=", ":=", "::=", "?=", "+=", "!=", ":"};

// Removes the word from the front of text only where white space or the end follows, so "exported
// = 1" does not count as "export". On a miss the text stays untouched, leading blanks included,
// and the next word can be tried on it.
bool take_word(std::string_view& text, std::string_view word)
{
    std::string_view rest = trim_left(text);
    if (rest.starts_with(word) && (rest.size() == word.size() || is_white(rest[word.size()]))) {
        text = trim_left(rest.substr(word.size()));
        return true;
    }
    return false;
}

}  // namespace

Snippet::Snippet() : Snippet(std::make_unique<MakeContext>()) {}

// conditions_ is built from *context_, so context_ must not be null and must stay declared before
// conditions_ in the class.
Snippet::Snippet(std::unique_ptr<MakeContext> context)
    : context_(std::move(context)), conditions_(*context_)
{
    // A context that comes with a working folder keeps it; only an empty one becomes the root
    // folder.
    if (context_->file_search_info.work_dir.empty()) {
        context_->file_search_info.work_dir.assign(1, '/');
    }
}

void Snippet::read(const std::string& text)
{
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The count is a member and blank or inactive lines raise it too, so a second read
        // continues the numbering of the first.
        ++line_number_;
        read_line(line);
    }
}

void Snippet::define(const std::string& name, const std::string& value, Origin origin)
{
    VariableContext definition;
    definition.name = name;
    definition.value = value;
    definition.export_context.from_origin = origin;
    std::shared_ptr<Variable> var = VariableParser::process_var_define(*context_, definition);
    // The newest command-line variable goes to the front of the list; nothing is recorded when the
    // definition yields no variable.
    if (var && origin == Origin::command_line) {
        context_->variables_info.commandline_vars.insert(context_->variables_info.commandline_vars.begin(), var);
    }
}

void Snippet::read_line(const std::string& line)
{
    if (trim(line).empty()) {
        return;
    }
    // Conditionals are handled before the activity check, since an else or endif inside an
    // inactive branch must still be seen to end that branch.
    if (conditions_.process_line(line)) {
        return;
    }
    if (!conditions_.is_activate_conditional()) {
        return;
    }
    active_.push_back(line);
    Location location{"Makefile", line_number_, line_number_, 1};
    WordsResult head = parse_words(line, 0, kAssignOrRule, TokenSet::variable_line);
    // The first operator decides: "V := a:b" stops at ":=" and is an assignment, while "t: V = x"
    // stops at the colon and is a rule line.
    bool rule = head.breaker && head.breaker->kind == TokenKind::colon;
    if (!rule) {
        read_definition(line, nullptr, location);
        return;
    }
    std::vector<std::string> targets;
    for (const std::string& word : head.words) {
        targets.push_back(expand_global(word));
    }
    std::string_view rest = std::string_view(line).substr(head.next_pos);
    // The colon is left out of this set, so only an assignment operator after the targets makes
    // the line target-specific.
    WordsResult after = parse_words(rest, 0, Delimiters{"=", ":=", "::=", "?=", "+=", "!="}, TokenSet::variable_line);
    if (after.breaker) {
        for (const std::string& name : targets) {
            // read_definition takes its view by value, so the prefixes it strips for one target
            // are still there for the next.
            read_definition(rest, &target(name).var_list, location);
        }
        return;
    }
    // One Rule record is shared by the line's targets: for "a b: c" both lists point to the same
    // object.
    auto rule_record = std::make_shared<Rule>();
    bool order_only = false;
    // Expansion comes before splitting, so one variable can supply several prerequisites or even
    // the "|". With "a b | c", a and b are normal and c is order-only.
    for (const std::string& word : parse_all_words(expand_global(std::string(rest)))) {
        if (word == "|") {
            order_only = true;
            continue;
        }
        rule_record->prerequisites.push_back(Prerequisite{word, order_only});
    }
    for (const std::string& name : targets) {
        target(name).rules.push_back(rule_record);
    }
}

// Collects prefix words in whatever order they come: "override export V = 1" sets two flags and
// leaves "V = 1" to parse. A null scope is what read_line passes for a line without targets.
void Snippet::read_definition(std::string_view text, VariableList* scope, const Location& location)
{
    VariableContext definition;
    ExportContext& flags = definition.export_context;
    while (true) {
        if (take_word(text, "override")) {
            flags.is_override = true;
        } else if (take_word(text, "export")) {
            flags.is_need_export = true;
        } else if (take_word(text, "unexport")) {
            flags.is_unexport = true;
        } else if (take_word(text, "private")) {
            flags.is_private = true;
        } else if (take_word(text, "undefine")) {
            definition.define_context.is_undefine = true;
        } else {
            break;
        }
    }
    WordsResult head = scan_assignment(text);
    // Without an operator the text is a list of names, as in "export A B"; each name is processed
    // with the same flags and have_assign false.
    if (!head.breaker) {
        definition.define_context.have_assign = false;
        for (const std::string& word : parse_all_words(expand_global(std::string(text)))) {
            definition.name = word;
            VariableParser::process_var_define(*context_, definition, scope, &location);
        }
        return;
    }
    parse_var_value(text, head, definition, *context_);
    VariableParser::process_var_define(*context_, definition, scope, &location);
}

std::string Snippet::expand_global(const std::string& text)
{
    return expand(text, globals(), *context_);
}

Target& Snippet::target(const std::string& name)
{
    return *context_->add_prerequisite_to_target_list(name, std::string("Makefile"));
}

// Links the lists from the outside in: for {"all", "t"} the order is globals, all, t, then the
// rule scope. The chain must name at least one target, and the links stay in the targets after the
// call.
std::string Snippet::expand_in_rule(const std::vector<std::string>& chain, const std::string& text)
{
    VariableList* outer = &globals();
    for (const std::string& name : chain) {
        Target& link = target(name);
        link.var_list.set_pre_list(outer);
        outer = &link.var_list;
    }
    Target& own = target(chain.back());
    VariableList rule_scope(&own.var_list, own.name);
    Rule empty;
    // Only the first rule feeds the automatic variables; a target without rules gets an empty one,
    // which has to live until the expansion is done.
    const Rule& rule = own.rules.empty() ? empty : *own.rules.front();
    context_->setup_automatic_variables(rule, own, rule_scope);
    return expand(text, rule_scope, *context_);
}

GnuResult run_gnu_make(const std::string& makefile, const std::vector<std::string>& args,
                       const std::vector<std::pair<std::string, std::string>>& env)
{
    TestFolder folder;
    folder.write("Makefile", makefile);
    // "env -i" starts from an empty environment, so variables such as MAKEFLAGS from the test's
    // own surroundings cannot change the result.
    std::vector<std::string> argv = {"env", "-i", "PATH=/usr/bin:/bin"};
    for (const auto& [name, value] : env) {
        argv.push_back(name + "=" + value);
    }
    for (const char* word : {"make", "-s", "--no-print-directory", "-f", "Makefile"}) {
        argv.emplace_back(word);
    }
    argv.insert(argv.end(), args.begin(), args.end());
    CommandResult result = run_command(argv, folder.path(), true);
    return GnuResult{result.status, result.output};
}

}  // namespace recipe_loom::testing
