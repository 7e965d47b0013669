/*
 * Assignments and variable directives.
 */
#include "eval/variable_definitions.h"

#include "base/make_logger.h"
#include "base/text.h"
#include "eval/expand.h"
#include "eval/make_context.h"
#include "eval/secret_names.h"
#include "eval/variable_parser.h"
#include "read/directive_keywords.h"

namespace recipe_loom {

namespace {

const Delimiters& assignment_delimiters()
{
    static const Delimiters kDelimiters{"=", ":=", "::=", "?=", "+=", "!="};
    return kDelimiters;
}

bool is_assignment_kind(TokenKind kind)
{
    switch (kind) {
    case TokenKind::equal:
    case TokenKind::colon_equal:
    case TokenKind::colon_colon_equal:
    case TokenKind::question_equal:
    case TokenKind::plus_equal:
    case TokenKind::bang_equal:
        return true;
    default:
        return false;
    }
}

// "=" needs no case: a new VariableContext is already recursive, unconditional and not appending.
// "?=" and "+=" set only their own flag and leave is_recursive as it was.
void set_flavour(TokenKind op, VariableContext& definition)
{
    switch (op) {
    case TokenKind::colon_equal:
        definition.is_recursive = false;
        break;
    case TokenKind::question_equal:
        definition.define_context.is_conditional = true;
        break;
    case TokenKind::plus_equal:
        definition.define_context.is_append = true;
        break;
    case TokenKind::bang_equal:
        // The text is stored as written: no command is run.
        definition.define_context.is_from_shell = true;
        break;
    default:
        break;
    }
}

// Takes the variable keywords at the start of the text, setting their
// flags; returns the position behind the last one.
std::size_t take_keywords(std::string_view text, VariableContext& definition)
{
    std::size_t pos = 0;
    while (true) {
        std::optional<DirectiveMatch> match = find_directive_keyword(text.substr(pos));
        // A directive keyword that is not for variables also ends the run and is left in the text
        // for the caller.
        if (!match || !is_variable_keyword(match->keyword)) {
            return pos;
        }
        ExportContext& flags = definition.export_context;
        DefineContext& kind = definition.define_context;
        switch (match->keyword) {
        case DirectiveKeyword::export_:
            flags.is_need_export = true;
            break;
        case DirectiveKeyword::unexport:
            flags.is_unexport = true;
            break;
        case DirectiveKeyword::override_:
            flags.is_override = true;
            break;
        case DirectiveKeyword::private_:
            flags.is_private = true;
            break;
        case DirectiveKeyword::define_:
            kind.is_define = true;
            break;
        case DirectiveKeyword::undefine:
            kind.is_undefine = true;
            break;
        default:
            break;
        }
        // The match was made on text.substr(pos), so its end counts from pos and is added. For
        // "override export X = 1" the loop takes two keywords, sets both flags and stops at X.
        pos += match->end;
    }
}

}  // namespace

WordsResult scan_assignment(std::string_view text, std::size_t start)
{
    return parse_words(text, start, assignment_delimiters(), TokenSet::variable_line);
}

// Must hold before parse_var_value is called, since that function reads the breaker without
// checking that there is one.
bool is_assignment(const WordsResult& scan) { return scan.breaker && is_assignment_kind(scan.breaker->kind); }

// Needs a scan for which is_assignment is true. The name is expanded at once, against the global
// variables, and only the first word counts; a line that starts with the operator gives an empty
// name. The value is not expanded here, so a "$(X)" in it reaches VariableParser as written.
void parse_var_value(std::string_view text, const WordsResult& scan, VariableContext& definition,
                     MakeContext& context)
{
    definition.name =
        scan.words.empty() ? std::string() : expand(scan.words.front(), context.global_variables(), context);
    set_flavour(scan.breaker->kind, definition);
    definition.value = cut_comment(trim_left(text.substr(scan.next_pos)));
}

// Returns null without defining anything when the text is no assignment. Otherwise it reads and
// defines in one step, where read_variable_directive and apply_variable_directive keep the two
// apart.
std::shared_ptr<Variable> proc_var_name_and_assign(std::string_view text, Origin origin, MakeContext& context,
                                                   VariableList* scope, const Location* location)
{
    WordsResult scan = scan_assignment(text);
    if (!is_assignment(scan)) {
        return nullptr;
    }
    VariableContext definition;
    definition.export_context.from_origin = origin;
    parse_var_value(text, scan, definition, context);
    // log_value returns a view, which need not end in a null character, so it is copied into a
    // string for "%s".
    MAKE_LOG_DEBUG("Variable assign:%s with:%s", definition.name.c_str(),
                   std::string(log_value(definition.name, origin, definition.value)).c_str());
    return VariableParser::process_var_define(context, definition, scope, location);
}

// Reads a line without storing a variable; apply_variable_directive does that. The order of the
// tests matters: "define" comes first because its line may hold an operator too, then assignments,
// and what is left is read as a list of names.
VariableDirective read_variable_directive(std::string_view text, Origin origin, MakeContext& context)
{
    VariableDirective out;
    VariableContext& definition = out.definition;
    definition.export_context.from_origin = origin;
    std::size_t rest = take_keywords(text, definition);
    WordsResult scan = scan_assignment(text, rest);
    if (definition.define_context.is_define) {
        // A "define" without a name returns early, before kind is set to define_start.
        if (scan.words.empty()) {
            return out;
        }
        definition.name = expand(scan.words.front(), context.global_variables(), context);
        // The operator after the name is optional and gives only the flavour: "define X +=" sets
        // is_append. The value is left empty here.
        if (is_assignment(scan)) {
            set_flavour(scan.breaker->kind, definition);
        }
        out.kind = VariableDirective::Kind::define_start;
        return out;
    }
    if (is_assignment(scan)) {
        parse_var_value(text, scan, definition, context);
        out.kind = VariableDirective::Kind::assignment;
        return out;
    }
    // The comment is cut before expanding, so a "#" that comes from a variable's value does not
    // end the list. Splitting comes after, so "export $(LIST)" with LIST holding "A B" gives the
    // two names A and B.
    std::string names = expand(cut_comment(text.substr(rest)), context.global_variables(), context);
    for (std::string_view name : split_white(names)) {
        out.names.emplace_back(name);
    }
    // Lines such as "export A B" and "undefine X" come this way; which one it was stands in the
    // flags that take_keywords set.
    if (!out.names.empty()) {
        // A name that does not exist yet is made an empty simple variable.
        definition.define_context.have_assign = false;
        definition.is_recursive = false;
        out.kind = VariableDirective::Kind::names;
    } else if (definition.export_context.is_need_export) {
        // Reached with no names, as for a bare "export", which then concerns all variables.
        // "export" is tested before "unexport", so it wins if both were given. A lone "override"
        // or "private" sets no kind.
        out.kind = VariableDirective::Kind::export_all;
    } else if (definition.export_context.is_unexport) {
        out.kind = VariableDirective::Kind::unexport_all;
    }
    return out;
}

void apply_variable_directive(const VariableDirective& directive, MakeContext& context, VariableList* scope,
                              const Location& location)
{
    VariablesInfo& info = context.variables_info;
    switch (directive.kind) {
    case VariableDirective::Kind::assignment:
        MAKE_LOG_DEBUG("Variable assign:%s with:%s", directive.definition.name.c_str(),
                       std::string(log_value(directive.definition.name, directive.definition.export_context.from_origin,
                                             directive.definition.value))
                           .c_str());
        VariableParser::process_var_define(context, directive.definition, scope, &location);
        break;
    case VariableDirective::Kind::names: {
        // A copy, since the directive is const and the name changes on each pass. The flags and
        // the empty value are the same for all the names.
        VariableContext definition = directive.definition;
        for (const std::string& name : directive.names) {
            definition.name = name;
            VariableParser::process_var_define(context, definition, scope, &location);
        }
        break;
    }
    case VariableDirective::Kind::export_all:
        // The state so far goes in together with the new one, so directives are to be applied in
        // the order in which they were read.
        info.is_export_all_var = next_export_all(info.is_export_all_var, ExportAllState::export_);
        break;
    case VariableDirective::Kind::unexport_all:
        info.is_export_all_var = next_export_all(info.is_export_all_var, ExportAllState::unexport);
        break;
    case VariableDirective::Kind::nothing:
    // The start of a "define" holds only a name and a flavour, so there is nothing to store yet.
    case VariableDirective::Kind::define_start:
        break;
    }
}

}  // namespace recipe_loom
