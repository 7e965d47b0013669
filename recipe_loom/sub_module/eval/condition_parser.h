/*
 * ConditionParser: the conditional directives of one makefile reader
 * (ifdef, ifndef, ifeq, ifneq, else, "else" followed by another test, and
 * endif) and whether the current line lies in an active branch. Each reader
 * has its own parser, so conditionals never reach across included files.
 *
 * A level pushed inside an inactive branch is ignored: nothing in it is
 * evaluated, its else branches included. Tests expand their operands in
 * the global scope. "endif" with text after it and "endif" without an
 * open level fail the run; so does "else" without an open level.
 *
 * An equality test is written '(a,b)' or with each operand in quotes
 * ("a" 'b'); anything else ends the run with make's "invalid syntax in
 * conditional" at the line's place, and text after the operands is warned
 * about ("extraneous text after 'ifeq' directive") and ignored, as make
 * does. The reader ends the run with "missing 'endif'" when a level is
 * still open at the end of its text.
 */
#ifndef RECIPE_LOOM_EVAL_CONDITION_PARSER_H
#define RECIPE_LOOM_EVAL_CONDITION_PARSER_H

#include <optional>
#include <string_view>
#include <vector>

namespace recipe_loom {

class MakeContext;

struct CondInfo {
    enum Action : int { active = 0, inactive = 1, ignored = 2 };
    Action action = active;
    bool met_cond_branch = false;
};

enum class CondKeyword { ifdef_, ifndef_, ifeq_, ifneq_, else_, endif_ };

struct CondDirective {
    CondKeyword keyword;
    // Position after the keyword and the one white-space character after it.
    std::size_t position;
};

class ConditionParser {
public:
    explicit ConditionParser(MakeContext& context) : context_(context) {}

    // The conditional keyword that the line begins with (after optional
    // white space, followed by white space or the end of the line), or none.
    static std::optional<CondDirective> find_keyword(std::string_view line);

    bool is_activate_conditional() const;

    // Handles a line whose keyword find_keyword found; the line's comment is
    // already removed.
    void process(std::string_view line, const CondDirective& directive, bool after_else = false);

    // find_keyword and process in one: false when the line is no conditional.
    bool process_line(std::string_view line);

    const std::vector<CondInfo>& cond_stack() const { return cond_stack_; }
    bool has_open_level() const { return !cond_stack_.empty(); }

private:
    bool open_level(bool after_else);
    void finish_test(bool outcome);
    void defined_test(std::string_view line, std::size_t position, bool want_defined, bool after_else);
    void equality_test(std::string_view line, std::size_t position, bool want_equal, bool after_else);
    void else_branch(std::string_view line, std::size_t position);
    void endif(std::string_view line);

    MakeContext& context_;
    std::vector<CondInfo> cond_stack_;
};

}  // namespace recipe_loom

#endif
