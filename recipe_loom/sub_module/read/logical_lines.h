/*
 * LogicalLineReader: joins the physical lines of a content source into
 * logical lines. A line continues when it ends with an odd number of
 * backslashes. A recipe line (a rule is open and the line starts with TAB)
 * keeps each continued physical line whole, backslashes and line end
 * included, and the next physical line loses one leading TAB. Any other
 * line keeps the text before the backslashes (its trailing white space
 * removed when there is a single backslash), half of the backslashes and
 * one blank, and the next physical line loses its leading white space. An
 * even run of backslashes stays in the text and ends the line. The last
 * line of a text, when it ends with a backslash and a line end, continues
 * into an empty line, as in make.
 */
#ifndef RECIPE_LOOM_READ_LOGICAL_LINES_H
#define RECIPE_LOOM_READ_LOGICAL_LINES_H

#include <optional>
#include <string>

#include "read/line.h"

namespace recipe_loom {

class ContentProvider;

struct LogicalLine {
    Line line;
    bool is_recipe = false;
};

class LogicalLineReader {
public:
    explicit LogicalLineReader(ContentProvider& source) : source_(source) {}

    // The next logical line, or none at the end of the text. rule_open
    // tells whether a line starting with TAB is a recipe line.
    std::optional<LogicalLine> next(bool rule_open);

    int physical_lines_read() const { return physical_lines_; }
    int logical_lines_read() const { return logical_lines_; }

private:
    // The next physical line without its line end, or none.
    std::optional<std::string> next_physical();

    ContentProvider& source_;
    // The last physical line read ended with a line end.
    bool last_had_line_end_ = false;
    int physical_lines_ = 0;
    int logical_lines_ = 0;
};

}  // namespace recipe_loom

#endif
