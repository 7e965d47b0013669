/*
 * Line and Location: one logical makefile line and where it stands, the
 * name of its content source and the first and last physical line it was
 * joined from (1-based). A location without line numbers (start_line 0)
 * stands for a definition from the command line.
 */
#ifndef RECIPE_LOOM_READ_LINE_H
#define RECIPE_LOOM_READ_LINE_H

#include <string>
#include <utility>

namespace recipe_loom {

struct Location {
    std::string file_name;
    int start_line = 0;
    int end_line = 0;
    int line_span = 0;

    bool has_line_numbers() const { return start_line > 0; }
    std::pair<int, int> get_line_no() const { return {start_line, end_line}; }
};

struct Line {
    std::string content;
    Location location;
};

}  // namespace recipe_loom

#endif
