/*
 * The text machinery of recipe_loom, by concern:
 *   token.h        token sets of the scanner
 *   word_parser.h  the word scanner (WordParser, ParseConfig)
 *   words.h        word lists and recipe-line pieces
 *   line.h         logical lines and their locations
 *   expand.h       expansion of variable references, substitution references, function calls
 *   pattern.h      "%" patterns
 *   glob.h         shell wildcards against the file system
 *   archive.h      'lib(member)' names and the "ar" reader
 *   file_search.h  vpath and library search
 *   modify_time.h  modification times of targets
 */
#ifndef RECIPE_LOOM_PARSE_TOOL_PARSE_TOOL_H
#define RECIPE_LOOM_PARSE_TOOL_PARSE_TOOL_H

#include "parse_tool/archive.h"
#include "parse_tool/expand.h"
#include "parse_tool/file_search.h"
#include "parse_tool/glob.h"
#include "parse_tool/line.h"
#include "parse_tool/modify_time.h"
#include "parse_tool/pattern.h"
#include "parse_tool/token.h"
#include "parse_tool/word_parser.h"
#include "parse_tool/words.h"

#endif
