/*
 * The "vpath" directive and the variables VPATH and GPATH:
 *   vpath                      removes every vpath entry
 *   vpath PATTERN              removes the entries of that pattern
 *   vpath PATTERN FOLDERS...   appends an entry
 * After the makefile is read, VPATH becomes the general search entry
 * (pattern "%") and GPATH the folders whose targets are rebuilt in place.
 */
#ifndef RECIPE_LOOM_EVAL_VPATH_DIRECTIVE_H
#define RECIPE_LOOM_EVAL_VPATH_DIRECTIVE_H

#include <string_view>

namespace recipe_loom {

class MakeContext;

// The text after the keyword; its comment is cut and it is expanded.
void process_vpath_keywords(MakeContext& context, std::string_view rest);

void parse_general_vpath(MakeContext& context);

}  // namespace recipe_loom

#endif
