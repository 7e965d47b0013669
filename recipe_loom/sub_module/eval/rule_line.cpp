/*
 * The parts of a rule line.
 */
#include "eval/rule_line.h"

#include "eval/expand.h"
#include "eval/make_context.h"
#include "eval/variable_definitions.h"
#include "read/archive.h"
#include "read/glob.h"
#include "read/word_parser.h"
#include "read/words.h"

namespace recipe_loom {

namespace {

// Cuts a rule line at its separators and keeps the prerequisite texts unexpanded. parse_rule_line
// splits at the first colon, expands and globs the targets at once, then passes the rest on either
// as variable_text or through split_prerequisites, which fills raw_info and the recipe. Both
// WordParser scans use the same base configuration, which stops at a comment, and a breaker's
// offsets count from the start of the text that its own parser was given.
ParseConfig config_with(Delimiters delimiters)
{
    ParseConfig config;
    config.delimiters = delimiters;
    config.stop_on_comment = true;
    return config;
}

// True when an assignment operator stands before any ";" (and before any
// comment) in the text.
bool holds_assignment(std::string_view text)
{
    // The ";" is among the delimiters so that the scan halts there: in 'all: ; X=1' the "="
    // belongs to the recipe.
    WordsResult scan = parse_words(text, 0, Delimiters{"=", ":=", "::=", "?=", "+=", "!=", ";"});
    return is_assignment(scan);
}

// The prerequisite part: [static-pattern :] normal [| order-only] [; recipe].
void split_prerequisites(std::string_view text, RuleLine& out)
{
    RuleRawInfo& raw = out.rule.raw_info;
    WordParser parser(text, 0, text.size(), config_with(Delimiters{":", "|", ";"}));
    bool pattern_done = false;
    bool normal_done = false;
    while (true) {
        ScanResult part = parser.parse_next_word();
        TokenKind kind = part.breaker ? part.breaker->kind : TokenKind::none;
        if (kind == TokenKind::colon && !pattern_done && !normal_done) {
            raw.static_target_pattern = std::move(part.word);
            pattern_done = true;
            // With ":" gone from the delimiters, a later colon stays in the prerequisite text. In
            // 'a.o: %.o: %.c | out' the part after the first colon gives the pattern %.o, then
            // %.c, then out as order-only.
            parser.parse_config.delimiters = Delimiters{"|", ";", "#"};
            continue;
        }
        if (kind == TokenKind::pipe && !normal_done) {
            raw.prerequisite_str = std::move(part.word);
            normal_done = true;
            parser.parse_config.delimiters = Delimiters{";", "#"};
            continue;
        }
        if (!normal_done) {
            raw.prerequisite_str = std::move(part.word);
        } else {
            raw.order_only_prerequisite_str = std::move(part.word);
        }
        if (kind == TokenKind::semicolon) {
            // Cut from the source text, not from the scanned word, so a "#" inside the recipe is
            // kept.
            out.recipe = std::string(text.substr(part.breaker->end()));
        }
        return;
    }
}

}  // namespace

std::vector<std::string> rule_file_names(MakeContext& context, std::string_view expanded)
{
    std::vector<std::string> names = expand_glob_for_names(context.work_dir(), parse_ar_rule(expanded));
    for (std::string& name : names) {
        strip_current_folder(name);
    }
    return names;
}

void strip_current_folder(std::string& name)
{
    std::size_t start = 0;
    // The size test leaves a lone "./" as it is, while "././/x.o" loses both parts and the extra
    // slash and becomes "x.o".
    while (name.size() > start + 2 && name.compare(start, 2, "./") == 0) {
        start += 2;
        while (name.size() > start + 1 && name[start] == '/') {
            ++start;
        }
    }
    name.erase(0, start);
}

RuleLine parse_rule_line(const Line& line, MakeContext& context)
{
    RuleLine out;
    std::string_view text = line.content;
    WordParser separator(text, 0, text.size(), config_with(Delimiters{":", "::"}));
    ScanResult head = separator.parse_next_word();
    if (!head.breaker) {
        return out;
    }
    out.has_separator = true;
    RuleContext& rule = out.rule;
    rule.location = line.location;
    rule.is_double_colon = head.breaker->kind == TokenKind::colon_colon;
    rule.raw_info.target_str = head.word;
    std::string targets = expand(head.word, context.global_variables(), context);
    rule.target_names = rule_file_names(context, targets);

    std::string_view rest = text.substr(head.breaker->end());
    // Tested before the split, because the colon in 'prog: X := 1' would otherwise pass for the
    // end of a static target pattern.
    if (holds_assignment(rest)) {
        out.variable_text = std::string(rest);
        return out;
    }
    split_prerequisites(rest, out);
    return out;
}

}  // namespace recipe_loom
