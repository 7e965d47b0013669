/*
 * The dependency rule that the compiler writes for -M and -MM: the first
 * rule of a ".d" file, "target: source header header ...", continued over
 * lines that end in a backslash.
 *
 * Names are read with the compiler's escapes undone: a blank or tab in a
 * name is written "\ " (backslashes before it doubled), '#' as "\#" and '$'
 * as "$$". Any other backslash belongs to the name.
 */
#ifndef ZUL_PARSE_DEP_FILE_H
#define ZUL_PARSE_DEP_FILE_H

struct zul_trace_file;

/* Reads the first rule of text: the first dependency (the source) through
 * source, in new memory, and every further dependency appended to headers
 * (duplicates dropped). 0, or -1 when there is no rule (text beginning with
 * "-:", the source read from standard input, or no "target:" part) or no
 * memory. */
int zul_parse_dep_rule(const char* text, char** source, struct zul_trace_file** headers);

#endif
