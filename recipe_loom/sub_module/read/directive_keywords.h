/*
 * The words a makefile line can begin with to be a directive, and the cut
 * at a comment that every directive and assignment uses.
 *
 * A keyword counts at the start of a line after optional white space and
 * must be followed by white space or the end of the line. A comment starts
 * at the first "#" outside '$(...)', '${...}', '(...)' and '{...}' that is
 * not escaped; "\#" stands for "#" (the backslashes before a "#" halved).
 */
#ifndef RECIPE_LOOM_READ_DIRECTIVE_KEYWORDS_H
#define RECIPE_LOOM_READ_DIRECTIVE_KEYWORDS_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace recipe_loom {

enum class DirectiveKeyword {
    include_,       // include
    dash_include,   // -include
    sinclude,       // sinclude
    export_,        // export
    unexport,       // unexport
    override_,      // override
    define_,        // define
    undefine,       // undefine
    endef,          // endef
    private_,       // private
    vpath,          // vpath
    load,           // load
    dash_load,      // -load
};

struct DirectiveMatch {
    DirectiveKeyword keyword;
    // Position right behind the keyword.
    std::size_t end;
};

// The directive keyword the text begins with, or none.
std::optional<DirectiveMatch> find_directive_keyword(std::string_view text);

// True for the keywords that define or mark variables: export, unexport,
// override, define, undefine, endef, private.
bool is_variable_keyword(DirectiveKeyword keyword);

// True when the text begins with the word (after optional white space)
// followed by white space or the end.
bool begins_with_word(std::string_view text, std::string_view word);

// The text before its comment, "\#" escapes resolved.
std::string cut_comment(std::string_view text);

// True when the line holds only a comment (white space before it allowed).
bool is_comment_line(std::string_view text);

}  // namespace recipe_loom

#endif
