/*
 * Joining continued physical lines.
 */
#include "read/logical_lines.h"

#include "base/content_provider.h"
#include "base/text.h"

namespace recipe_loom {

namespace {

std::size_t trailing_backslashes(std::string_view text)
{
    return backslashes_before(text, text.size());
}

// White space that a continued non-recipe line loses at its start: all
// but the line end, which a physical line no longer holds.
std::string_view skip_leading_white(std::string_view text) { return trim_left(text); }

}  // namespace

std::optional<std::string> LogicalLineReader::next_physical()
{
    std::optional<std::string> line = source_.get_next_line();
    if (!line) {
        return std::nullopt;
    }
    last_had_line_end_ = !line->empty() && line->back() == '\n';
    if (last_had_line_end_) {
        line->pop_back();
    }
    ++physical_lines_;
    return line;
}

std::optional<LogicalLine> LogicalLineReader::next(bool rule_open)
{
    std::optional<std::string> physical = next_physical();
    if (!physical) {
        return std::nullopt;
    }
    ++logical_lines_;
    LogicalLine out;
    out.is_recipe = rule_open && !physical->empty() && (*physical)[0] == '\t';
    out.line.location.file_name = source_.get_file_name();
    out.line.location.start_line = physical_lines_;
    std::string& content = out.line.content;
    std::string current = std::move(*physical);
    while (true) {
        std::size_t backslashes = trailing_backslashes(current);
        if (backslashes % 2 == 0) {
            content += current;
            break;
        }
        std::optional<std::string> following = next_physical();
        if (!following && !last_had_line_end_) {
            content += current;
            break;
        }
        // A backslash and line end at the end of the text continue into
        // nothing, as into an empty line (make drops the backslash); one
        // without a line end stays.
        bool at_end = !following;
        if (at_end) {
            following.emplace();
        }
        std::string_view next_text = *following;
        if (out.is_recipe) {
            content += current;
            content += '\n';
            if (!next_text.empty() && next_text[0] == '\t') {
                next_text.remove_prefix(1);
            }
        } else {
            std::string_view before = std::string_view(current).substr(0, current.size() - backslashes);
            if (backslashes == 1) {
                before = trim_right(before);
            }
            content += before;
            content.append(backslashes / 2, '\\');
            content += ' ';
            next_text = skip_leading_white(next_text);
        }
        current.assign(next_text);
        if (at_end) {
            content += current;
            break;
        }
    }
    out.line.location.end_line = physical_lines_;
    out.line.location.line_span = physical_lines_ - out.line.location.start_line + 1;
    return out;
}

}  // namespace recipe_loom
