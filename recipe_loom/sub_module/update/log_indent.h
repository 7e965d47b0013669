/*
 * LogIndent: the blanks in front of an update's log lines, four per depth
 * level. Every indent is a tail of one shared run of blanks, so an update
 * chain thousands of targets deep keeps no text of its own per level; a
 * run that grows is kept beside the shorter ones, so a text handed out
 * stays valid while the program runs.
 */
#ifndef RECIPE_LOOM_UPDATE_LOG_INDENT_H
#define RECIPE_LOOM_UPDATE_LOG_INDENT_H

#include <cstddef>

namespace recipe_loom {

class LogIndent {
public:
    explicit LogIndent(int depth);

    // The blanks, as a C text.
    const char* c_str() const;
    std::size_t size() const { return width_; }

private:
    std::size_t width_;
};

}  // namespace recipe_loom

#endif
