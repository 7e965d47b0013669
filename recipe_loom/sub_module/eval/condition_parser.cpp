/*
 * Conditional levels, the defined and equality tests, else chains and
 * endif.
 */
#include "eval/condition_parser.h"

#include <cstdio>
#include <string>

#include "base/make_exception.h"
#include "base/make_logger.h"
#include "base/text.h"
#include "eval/expand.h"
#include "eval/make_context.h"
#include "read/word_parser.h"

namespace recipe_loom {

namespace {

// Tracks which conditional branch of a makefile is live by keeping one stack entry per open
// conditional. A line is first matched against the keyword table, then dispatched to a test, an
// else or an endif. A test asks open_level whether it may run, expands its operands and hands the
// outcome to finish_test, which sets the state of the top entry. A chained 'else ifeq' runs
// through the same dispatch but reuses the top entry, so one endif closes the whole chain.
// Conditional lines inside skipped text must be passed in too, or the stack loses count.
struct KeywordText {
    std::string_view text;
    CondKeyword keyword;
};

constexpr KeywordText kKeywords[] = {
    {"ifdef", CondKeyword::ifdef_}, {"ifndef", CondKeyword::ifndef_}, {"ifeq", CondKeyword::ifeq_},
    {"ifneq", CondKeyword::ifneq_}, {"else", CondKeyword::else_},     {"endif", CondKeyword::endif_},
};

// For misplaced else and endif lines: the message carries no makefile place, unlike the one from
// fail_syntax.
[[noreturn]] void fail(const char* message)
{
    MAKE_LOG_WARNING("%s", message);
    throw MakeScanException(message);
}

[[noreturn]] void fail_syntax(const MakeContext& context)
{
    context.fail_at_current_place("invalid syntax in conditional");
}

void warn_extraneous_text(const MakeContext& context, std::string_view keyword)
{
    // Without a known place the message starts with the program's name. It goes to the log and to
    // standard error, and the function returns, so the test still runs.
    const MakefilePlace& place = context.current_place;
    std::string message = (place.known() ? place.describe() : std::string("recipe_loom")) + ": extraneous text after '"
                          + std::string(keyword) + "' directive";
    MAKE_LOG_WARNING("%s", message.c_str());
    std::fprintf(stderr, "%s\n", message.c_str());
}

// The two operands of an equality test, unexpanded.
struct Operands {
    std::string_view first;
    std::string_view second;
};

// The comma form: '(first,second)', the operands ending at the comma and
// at the parenthesis that closes the opening one. Text after it is warned
// about and ignored, as make does.
Operands comma_operands(const MakeContext& context, std::string_view line, std::size_t open, std::string_view keyword)
{
    // Only a comma ends the first operand, and '#' counts as plain text here. A comma nested
    // inside a reference is not a breaker, so '($(subst a,b,$(X)),c)' splits before 'c'.
    ParseConfig config;
    config.delimiters.add(TokenKind::comma);
    config.stop_on_comment = false;
    WordParser parser(line, open + 1, line.size(), config);
    std::optional<Token> comma = parser.find_breaker();
    if (!comma) {
        fail_syntax(context);
    }
    std::size_t close = comma->end();
    // Depth starts at 1 for the parenthesis at 'open'. In 'ifeq ($(A),$(B))' the comma is at 10;
    // the scan goes to depth 2 at 12, back to 1 at 14 and to 0 at 15, which is the closer.
    for (int depth = 1; close < line.size(); ++close) {
        if (line[close] == '(') {
            ++depth;
        } else if (line[close] == ')' && --depth == 0) {
            break;
        }
    }
    // The scan ran off the end, so the opening parenthesis is never closed.
    if (close >= line.size()) {
        fail_syntax(context);
    }
    if (!trim(line.substr(close + 1)).empty()) {
        warn_extraneous_text(context, keyword);
    }
    Operands out;
    out.first = line.substr(open + 1, comma->pos - open - 1);
    // Only the blanks right after the comma are dropped. Blanks before the comma or before the
    // closer stay in the operands, so '(a ,b)' gives 'a ' with its blank.
    std::size_t second = comma->end();
    while (second < close && is_blank(line[second])) {
        ++second;
    }
    out.second = line.substr(second, close - second);
    return out;
}

bool is_quote(char c) { return c == '"' || c == '\''; }

// The quote form: two operands, each in quotes of its own kind ("a" 'b'),
// the first one ending at the next quote of its kind, blanks included.
// Text after the second operand is warned about and ignored, as make
// does.
Operands quote_operands(const MakeContext& context, std::string_view line, std::size_t start, std::string_view keyword)
{
    // The bounds check comes first because nothing may follow the keyword, which leaves start at
    // the line's end.
    if (start >= line.size() || !is_quote(line[start])) {
        fail_syntax(context);
    }
    std::size_t close = line.find(line[start], start + 1);
    if (close == std::string_view::npos) {
        fail_syntax(context);
    }
    // Blanks between the operands are optional: "a"'b' is accepted as well.
    std::size_t second = close + 1;
    while (second < line.size() && is_blank(line[second])) {
        ++second;
    }
    if (second >= line.size() || !is_quote(line[second])) {
        fail_syntax(context);
    }
    std::size_t second_close = line.find(line[second], second + 1);
    if (second_close == std::string_view::npos) {
        fail_syntax(context);
    }
    if (!trim(line.substr(second_close + 1)).empty()) {
        warn_extraneous_text(context, keyword);
    }
    return Operands{line.substr(start + 1, close - start - 1), line.substr(second + 1, second_close - second - 1)};
}

}  // namespace

std::optional<CondDirective> ConditionParser::find_keyword(std::string_view line)
{
    std::size_t start = 0;
    while (start < line.size() && is_white(line[start])) {
        ++start;
    }
    std::string_view rest = line.substr(start);
    // A match needs the whole word, so 'ifeq(a,b)' without white space is no conditional. This
    // check also makes the order of the table irrelevant.
    for (const KeywordText& entry : kKeywords) {
        if (!rest.starts_with(entry.text)) {
            continue;
        }
        std::size_t after = start + entry.text.size();
        if (after == line.size()) {
            return CondDirective{entry.keyword, after};
        }
        if (is_white(line[after])) {
            return CondDirective{entry.keyword, after + 1};
        }
    }
    return std::nullopt;
}

// Looking at the top level is enough, because open_level marks a level opened in skipped text as
// ignored, however deep it lies.
bool ConditionParser::is_activate_conditional() const
{
    return cond_stack_.empty() || cond_stack_.back().action == CondInfo::active;
}

// Returns whether the test may be evaluated. After an else nothing is pushed, since the test
// belongs to the level that is already open. Otherwise a level is pushed even in skipped text, so
// that its endif has something to pop.
bool ConditionParser::open_level(bool after_else)
{
    if (after_else) {
        return cond_stack_.back().action != CondInfo::ignored;
    }
    bool was_active = is_activate_conditional();
    CondInfo level;
    if (!was_active) {
        level.action = CondInfo::ignored;
    }
    cond_stack_.push_back(level);
    return was_active;
}

// met_cond_branch is set on the first true test and not cleared by later ones, which is how
// else_branch knows that the rest of the chain must stay inactive.
void ConditionParser::finish_test(bool outcome)
{
    CondInfo& level = cond_stack_.back();
    if (outcome) {
        level.action = CondInfo::active;
        level.met_cond_branch = true;
    } else {
        level.action = CondInfo::inactive;
    }
}

void ConditionParser::defined_test(std::string_view line, std::size_t position, bool want_defined, bool after_else)
{
    // Returning before the expansion keeps skipped text from having side effects or raising
    // expansion errors.
    if (!open_level(after_else)) {
        return;
    }
    VariableList& global = context_.global_variables();
    // The name is expanded, so it may be computed, as in 'ifdef $(PREFIX)_DIR'. The clamp keeps
    // substr from throwing when the position lies past the end.
    std::string name = expand(trim(line.substr(std::min(position, line.size()))), global, context_);
    Variable* var = global.get_var(name);
    // The stored value is tested, not its expansion: a variable set to '$(EMPTY)' counts as
    // defined, one set to nothing does not.
    bool defined = var != nullptr && !var->value().empty();
    finish_test(defined == want_defined);
}

void ConditionParser::equality_test(std::string_view line, std::size_t position, bool want_equal, bool after_else)
{
    if (!open_level(after_else)) {
        return;
    }
    std::size_t start = std::min(position, line.size());
    while (start < line.size() && is_blank(line[start])) {
        ++start;
    }
    std::string_view keyword = want_equal ? "ifeq" : "ifneq";
    Operands operands = start < line.size() && line[start] == '(' ? comma_operands(context_, line, start, keyword)
                                                                  : quote_operands(context_, line, start, keyword);
    VariableList& global = context_.global_variables();
    // Expansion comes after the split, so commas, quotes or parentheses inside a variable's value
    // cannot move the operand borders.
    std::string first = expand(operands.first, global, context_);
    std::string second = expand(operands.second, global, context_);
    finish_test((first == second) == want_equal);
}

void ConditionParser::else_branch(std::string_view line, std::size_t position)
{
    if (cond_stack_.empty()) {
        fail("Redundant 'else'");
    }
    CondInfo& level = cond_stack_.back();
    if (level.action == CondInfo::ignored) {
        return;
    }
    // An earlier branch was taken, so a test chained to this else is not even evaluated.
    if (level.met_cond_branch) {
        level.action = CondInfo::inactive;
        return;
    }
    // Provisional for a chained test, whose finish_test overwrites it; final for a plain else. It
    // has to be set before process, since open_level looks at this level.
    level.action = CondInfo::active;
    std::string_view rest = position < line.size() ? line.substr(position) : std::string_view();
    std::optional<CondDirective> chained = find_keyword(rest);
    if (!chained || chained->keyword == CondKeyword::else_ || chained->keyword == CondKeyword::endif_) {
        return;
    }
    // The chained position counts from the start of rest, so rest must be passed along with it,
    // not line.
    process(rest, *chained, true);
}

// Pops whatever level is on top, ignored ones included. The whole line must be the keyword, so a
// comment has to be removed beforehand.
void ConditionParser::endif(std::string_view line)
{
    if (trim(line) != "endif") {
        fail("Redundant text after 'endif' keyword");
    }
    if (cond_stack_.empty()) {
        fail("Redundant 'endif'");
    }
    cond_stack_.pop_back();
}

void ConditionParser::process(std::string_view line, const CondDirective& directive, bool after_else)
{
    switch (directive.keyword) {
    case CondKeyword::ifdef_:
        defined_test(line, directive.position, true, after_else);
        break;
    case CondKeyword::ifndef_:
        defined_test(line, directive.position, false, after_else);
        break;
    case CondKeyword::ifeq_:
        equality_test(line, directive.position, true, after_else);
        break;
    case CondKeyword::ifneq_:
        equality_test(line, directive.position, false, after_else);
        break;
    case CondKeyword::else_:
        else_branch(line, directive.position);
        break;
    case CondKeyword::endif_:
        endif(line);
        break;
    }
}

// Returns true for a conditional in skipped text too: the line was consumed, whether or not its
// test ran.
bool ConditionParser::process_line(std::string_view line)
{
    std::optional<CondDirective> directive = find_keyword(line);
    if (!directive) {
        return false;
    }
    process(line, *directive, false);
    return true;
}

}  // namespace recipe_loom
