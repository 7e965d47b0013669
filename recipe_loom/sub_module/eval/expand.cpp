/*
 * The expander: the walk over a text, references and their kinds, variable
 * references (with the check that a variable does not refer to itself),
 * substitution references and the function seam.
 */
#include "eval/expand.h"

#include <cctype>
#include <exception>
#include <memory>
#include <vector>

#include "base/constant.h"
#include "base/make_exception.h"
#include "base/make_logger.h"
#include "base/nesting_guard.h"
#include "base/text.h"
#include "eval/make_context.h"
#include "eval/secret_names.h"
#include "read/pattern.h"
#include "read/word_parser.h"

namespace recipe_loom {

namespace {

// A variable met again while its own value is being expanded refers to
// itself: the run ends with make's message, at the place of the
// variable's definition, else of the innermost variable around it that
// has one, else of the line being read or expanded.
[[noreturn, gnu::noinline, gnu::cold]] void fail_self_reference(const Variable& var, MakeContext& context)
{
    const MakefilePlace* place = var.defined_at.known() ? &var.defined_at : context.expanding_place;
    if (place == nullptr && context.current_place.known()) {
        place = &context.current_place;
    }
    std::string message = (place != nullptr ? place->describe() : std::string("recipe_loom")) + ": *** Recursive variable '"
                          + var.name() + "' references itself (eventually).  Stop.";
    MAKE_LOG_ERROR("%s", message.c_str());
    throw ExpansionError(message);
}

// A failure unwinding through the expansion of a variable's value: the
// innermost variable is logged with its value and the failure's text, the
// ones around it by name.
[[gnu::noinline, gnu::cold]] void report_failed_expansion(std::string_view name, const Variable& var,
                                                          const std::string& value, const char* failure,
                                                          NestingState& nesting)
{
    if (nesting.failure_reported) {
        MAKE_LOG_DEBUG("Failed to expand the variable:%s", std::string(name).c_str());
        return;
    }
    nesting.failure_reported = true;
    MAKE_LOG_ERROR("Expand %s with val %s failed", std::string(name).c_str(),
                   std::string(log_value(name, var.from_origin, value)).c_str());
    MAKE_LOG_ERROR("Except:%s.", failure);
}

// Marks the variable as being expanded for the mark's lifetime and makes
// its place the innermost known one. It holds the variable, so that a
// definition or undefine made during the expansion cannot free it.
class ExpandingMark {
public:
    ExpandingMark(std::shared_ptr<Variable> var, MakeContext& context)
        : var_(std::move(var)), context_(context), saved_place_(context.expanding_place)
    {
        var_->is_expanding = true;
        if (var_->defined_at.known()) {
            context_.expanding_place = &var_->defined_at;
        }
    }
    ~ExpandingMark()
    {
        var_->is_expanding = false;
        context_.expanding_place = saved_place_;
    }
    ExpandingMark(const ExpandingMark&) = delete;
    ExpandingMark& operator=(const ExpandingMark&) = delete;

private:
    std::shared_ptr<Variable> var_;
    MakeContext& context_;
    const MakefilePlace* saved_place_;
};

// Expands the variable's value into out: a copy, as the value may be
// redefined while it is expanded.
void expand_value_of(std::string& out, const std::shared_ptr<Variable>& var, std::string_view name,
                     VariableList& scope, MakeContext& context)
{
    if (var->is_expanding) {
        fail_self_reference(*var, context);
    }
    std::string value = var->value();
    ExpandingMark mark(var, context);
    try {
        expand_into(out, value, scope, context);
    } catch (const std::exception& failure) {
        report_failed_expansion(name, *var, value, failure.what(), context.nesting);
        throw;
    }
}

[[gnu::noinline]] void append_variable_names(std::string& out, MakeContext& context)
{
    bool first = true;
    context.global_variables().for_each([&](const Variable& var) {
        if (!first) {
            out += ' ';
        }
        first = false;
        out += var.name();
    });
}

// '$(X:from=to)': the words of X's expanded value, split at white space
// and joined by single blanks as make joins them, with the ending "from"
// (or the pattern "from") replaced by "to". A value with leading blanks,
// such as a $(call) argument, so gives a name that can be looked up.
[[gnu::noinline]] void process_pattern(std::string& out, std::string_view inner, VariableList& scope, MakeContext& context)
{
    std::string full = expand(inner, scope, context);
    std::size_t colon = full.find(':');
    std::size_t equal = full.find('=');
    if (colon == std::string::npos || equal == std::string::npos || equal < colon) {
        return;
    }
    std::string_view text = full;
    std::string_view name = text.substr(0, colon);
    std::string_view from = text.substr(colon + 1, equal - colon - 1);
    std::string_view to = text.substr(equal + 1);
    std::shared_ptr<Variable> var = scope.get_var_shared(name);
    if (var == nullptr) {
        return;
    }
    if (context.withheld_values != nullptr) {
        context.withheld_values->note(*var);
    }
    std::string value;
    expand_value_of(value, var, name, scope, context);
    Pattern pattern(from);
    bool first = true;
    for (std::string_view piece : split_white(value)) {
        if (!first) {
            out += ' ';
        }
        first = false;
        if (pattern.is_pattern()) {
            if (!pattern.is_match(piece)) {
                out += piece;
                continue;
            }
            std::string_view stem = pattern.get_stem(piece);
            for (char c : to) {
                if (c == '%') {
                    out += stem;
                } else {
                    out += c;
                }
            }
        } else if (piece.ends_with(from)) {
            out += piece.substr(0, piece.size() - from.size());
            out += to;
        } else {
            out += piece;
        }
    }
}

// The raw argument texts of a function call, split at top-level commas.
std::vector<std::string_view> split_arguments(std::string_view text)
{
    std::vector<std::string_view> arguments;
    std::size_t piece_start = 0;
    while (true) {
        std::size_t comma = find_top_level(text, piece_start, text.size(), ',', std::nullopt, false);
        if (comma == std::string_view::npos) {
            arguments.push_back(text.substr(piece_start));
            return arguments;
        }
        arguments.push_back(text.substr(piece_start, comma - piece_start));
        piece_start = comma + 1;
        if (piece_start >= text.size()) {
            arguments.push_back(std::string_view());
            return arguments;
        }
    }
}

// The cold paths below stay out of line, so that the frames of the
// recursion (expand_into, dispatch_reference, expand_var_with_name_into)
// stay small: the nesting limit is reached on a stack of bounded size.

// The head of a reference: its first word, up to a blank or ":" at depth 0.
const ParseConfig& head_config()
{
    static const ParseConfig config = [] {
        ParseConfig made;
        made.delimiters = Delimiters{" ", ":"};
        made.stop_on_comment = false;
        made.regular_compile = TokenSet::function;
        return made;
    }();
    return config;
}

[[gnu::noinline]] void call_function(std::string& out, std::string_view inner, VariableList& scope,
                                     MakeContext& context)
{
    WordParser parser(inner, 0, inner.size(), head_config());
    ScanResult head = parser.parse_next_word();
    std::string_view arguments_text = inner.substr(head.breaker->end());
    MAKE_LOG_DEBUG("Function_name:%s, arg_list:%s", head.word.c_str(), std::string(arguments_text).c_str());
    if (context.functions == nullptr || !context.functions->has_function(head.word)) {
        return;
    }
    context.functions->call_function(head.word, split_arguments(arguments_text), scope, context, out);
}

enum class ReferenceKind { variable, function, substitution };

// A blank or ":" at depth 0 decides: a blank after the first word makes a
// function call, ":" (or white space that begins with a TAB) a
// substitution reference, neither a variable reference.
[[gnu::noinline]] ReferenceKind classify_reference(std::string_view inner)
{
    WordParser parser(inner, 0, inner.size(), head_config());
    std::optional<Token> breaker = parser.find_breaker();
    if (!breaker) {
        return ReferenceKind::variable;
    }
    if (breaker->is_white() && inner[breaker->pos] == ' ') {
        return ReferenceKind::function;
    }
    return ReferenceKind::substitution;
}

// The position of the closer of the reference that opens at text[open]
// ("$(" or "${"), or npos when it has none.
[[gnu::noinline]] std::size_t find_reference_closer(std::string_view text, std::size_t open, bool stop_on_comment)
{
    bool paren = text[open + 1] == '(';
    return find_top_level(text, open + 2, text.size(), paren ? ')' : '}', paren ? BraceType::paren : BraceType::brace,
                          stop_on_comment);
}

// The inner text of '$(...)' or '${...}', without escaped line ends.
[[gnu::noinline]] void dispatch_reference(std::string& out, std::string_view inner, VariableList& scope,
                                          MakeContext& context)
{
    ReferenceKind kind = inner.size() == 1 ? ReferenceKind::variable : classify_reference(inner);
    switch (kind) {
    case ReferenceKind::variable:
        expand_var_with_name_into(out, inner, scope, context);
        break;
    case ReferenceKind::function:
        call_function(out, inner, scope, context);
        break;
    case ReferenceKind::substitution:
        process_pattern(out, inner, scope, context);
        break;
    }
}

// A reference whose inner text spans lines.
[[gnu::noinline]] void expand_joined_reference(std::string& out, std::string_view raw_inner, VariableList& scope,
                                               MakeContext& context)
{
    std::string joined = remove_escaped_line_ends(raw_inner);
    dispatch_reference(out, joined, scope, context);
}

void expand_reference(std::string& out, std::string_view inner, VariableList& scope, MakeContext& context)
{
    if (inner.find('\n') != std::string_view::npos) {
        expand_joined_reference(out, inner, scope, context);
    } else {
        dispatch_reference(out, inner, scope, context);
    }
}

// The word "make" at the start of a result becomes the program's own
// invocation, the value of the variable "make".
[[gnu::noinline]] void replace_leading_make(std::string& out, std::size_t result_start, VariableList& scope)
{
    if (std::string_view(out).substr(result_start).starts_with("make")) {
        if (Variable* invocation = scope.get_var(kMakeLower)) {
            out.replace(result_start, 4, invocation->value());
        }
    }
}

}  // namespace

std::string remove_escaped_line_ends(std::string_view inner)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != '\n' || i == 0 || inner[i - 1] != '\\') {
            continue;
        }
        std::size_t n = backslashes_before(inner, i, start);
        if (n % 2 == 0) {
            continue;
        }
        pieces.push_back(inner.substr(start, i - 1 - start));
        start = i + 1;
    }
    if (pieces.empty()) {
        return std::string(inner);
    }
    pieces.push_back(inner.substr(start));
    std::string out;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        std::string_view piece = pieces[k];
        if (k > 0) {
            piece = trim_left(piece);
            out += ' ';
        }
        if (k + 1 < pieces.size()) {
            piece = trim_right(piece);
        }
        out += piece;
    }
    return out;
}

void expand_var_with_name_into(std::string& out, std::string_view name, VariableList& scope, MakeContext& context)
{
    if (name == kVariables) {
        append_variable_names(out, context);
        return;
    }
    std::string computed;
    std::string_view lookup = name;
    if (name.find('$') != std::string_view::npos) {
        computed = expand(name, scope, context);
        lookup = computed;
        if (lookup == kVariables) {
            append_variable_names(out, context);
            return;
        }
    }
    std::shared_ptr<Variable> var = scope.get_var_shared(lookup);
    if (var != nullptr && context.withheld_values != nullptr) {
        context.withheld_values->note(*var);
    }
    if (var == nullptr) {
        // A one-digit name stays as written (a shell's positional
        // parameter), except an argument that a $(call) was not given.
        bool digit = name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0])) != 0;
        if (digit && (context.call_arguments < 0 || name[0] == '0')) {
            out += '$';
            out += name;
        }
        return;
    }
    if (!var->is_expanding && (!var->is_recursive || !var->value_has_reference())) {
        out += var->value();
        return;
    }
    expand_value_of(out, var, lookup, scope, context);
}

std::string expand_var_with_name(std::string_view name, VariableList& scope, MakeContext& context)
{
    std::string out;
    expand_var_with_name_into(out, name, scope, context);
    return out;
}

void expand_into(std::string& out, std::string_view text, VariableList& scope, MakeContext& context,
                 bool stop_on_comment)
{
    NestingGuard guard(context.nesting);
    std::size_t result_start = out.size();
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t dollar = text.find('$', i);
        if (dollar == std::string_view::npos || dollar + 1 >= text.size()) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, dollar - i));
        char next = text[dollar + 1];
        if (next == '$') {
            out += '$';
            i = dollar + 2;
            continue;
        }
        if (next == '\n') {
            out += '$';
            i = dollar + 1;
            continue;
        }
        if (next == '(' || next == '{') {
            std::size_t closer = find_reference_closer(text, dollar, stop_on_comment);
            if (closer == std::string_view::npos) {
                context.fail_at_current_place("unterminated variable reference");
            }
            expand_reference(out, text.substr(dollar + 2, closer - dollar - 2), scope, context);
            i = closer + 1;
            continue;
        }
        expand_var_with_name_into(out, text.substr(dollar + 1, 1), scope, context);
        i = dollar + 2;
    }
    if (text.size() > 4 && text.starts_with("make") && is_white(text[4])) {
        replace_leading_make(out, result_start, scope);
    }
}

std::string expand(std::string_view text, VariableList& scope, MakeContext& context, bool stop_on_comment)
{
    std::string out;
    expand_into(out, text, scope, context, stop_on_comment);
    return out;
}

}  // namespace recipe_loom
