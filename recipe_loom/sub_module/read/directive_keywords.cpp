/*
 * Directive keywords and comments.
 */
#include "read/directive_keywords.h"

#include "base/text.h"
#include "read/word_parser.h"

namespace recipe_loom {

namespace {

// Recognises directive keywords at the start of a makefile line and finds or cuts comments. The
// functions are plain tests on the given text and share only a constant table. Positions count
// from the start of the whole text, leading white space included, so a caller can go on reading at
// the returned end. Cutting a comment is left to WordParser, which knows about nesting and
// escapes.
struct KeywordText {
    std::string_view text;
    DirectiveKeyword keyword;
};

constexpr KeywordText kKeywords[] = {
    {"include", DirectiveKeyword::include_},   {"-include", DirectiveKeyword::dash_include},
    {"sinclude", DirectiveKeyword::sinclude},  {"export", DirectiveKeyword::export_},
    {"unexport", DirectiveKeyword::unexport},  {"override", DirectiveKeyword::override_},
    {"define", DirectiveKeyword::define_},     {"undefine", DirectiveKeyword::undefine},
    {"endef", DirectiveKeyword::endef},        {"private", DirectiveKeyword::private_},
    {"vpath", DirectiveKeyword::vpath},        {"load", DirectiveKeyword::load},
    {"-load", DirectiveKeyword::dash_load},
};

}  // namespace

std::optional<DirectiveMatch> find_directive_keyword(std::string_view text)
{
    // For "  export X" start is 2 and end becomes 8, the blank behind the keyword.
    std::size_t start = text.size() - trim_left(text).size();
    std::string_view rest = text.substr(start);
    for (const KeywordText& entry : kKeywords) {
        if (!rest.starts_with(entry.text)) {
            continue;
        }
        std::size_t end = start + entry.text.size();
        // The boundary test turns "exports" away and lets at most one entry fit, so the order of
        // the table does not matter.
        if (end == text.size() || is_white(text[end])) {
            return DirectiveMatch{entry.keyword, end};
        }
    }
    return std::nullopt;
}

bool is_variable_keyword(DirectiveKeyword keyword)
{
    switch (keyword) {
    case DirectiveKeyword::export_:
    case DirectiveKeyword::unexport:
    case DirectiveKeyword::override_:
    case DirectiveKeyword::define_:
    case DirectiveKeyword::undefine:
    case DirectiveKeyword::endef:
    case DirectiveKeyword::private_:
        return true;
    // A keyword added to the enum counts as no variable keyword until it is listed above.
    default:
        return false;
    }
}

bool begins_with_word(std::string_view text, std::string_view word)
{
    std::string_view rest = trim_left(text);
    return rest.starts_with(word) && (rest.size() == word.size() || is_white(rest[word.size()]));
}

std::string cut_comment(std::string_view text)
{
    // Text without "#" needs no parsing and comes back whole, trailing blanks included.
    if (text.find('#') == std::string_view::npos) {
        return std::string(text);
    }
    ParseConfig config;
    config.stop_on_comment = true;
    WordParser parser(text, 0, text.size(), config);
    return parser.parse_next_word().word;
}

bool is_comment_line(std::string_view text)
{
    std::string_view rest = trim_left(text);
    return !rest.empty() && rest[0] == '#';
}

}  // namespace recipe_loom
