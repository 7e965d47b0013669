/*
 * Template commands: tools the tool table does not know, described in the
 * template file named by ZUL_TRACE_TEMPLATE.
 *
 * The file holds one section per tool short name:
 *
 *     # comment
 *     [mytool]
 *     output_short_args=-o
 *     output_long_args=--out
 *     input_short_args=-i
 *     input_long_args=--in
 *     ignore_args=-v
 *     parent_process=NULL
 *
 * Lines have a final line feed (and carriage return) removed and blanks at
 * their start skipped; lines of at most 2 characters and lines beginning
 * with '#' are ignored. "[name]" (nothing after the ']') starts a section.
 * A key line is a key immediately followed by '='; its value has its white
 * space runs turned into single blanks and is split at blanks into a list
 * (empty, "NULL" and "null" give an empty list). The first line of a key in
 * a section counts; other lines are ignored.
 *
 * The configuration of the one template command a process traces is read
 * once, at the start, and freed at the end of the traced command.
 * Files: zul_template_conf.cpp (the file), zul_template_parser.cpp (the
 * command line).
 */
#ifndef ZUL_PARSE_TEMPLATE_H
#define ZUL_PARSE_TEMPLATE_H

#include <stddef.h>

struct zul_trace_cmd;
struct zul_trace_info;

/* One key's list. */
struct zul_template_args {
    char** items;  /* null-terminated, or null for an empty list */
    int count;
};

struct zul_template_conf {
    char* name;  /* the tool's short name; null until a section was read */
    struct zul_template_args parent_process;  /* read and kept; nothing uses it */
    struct zul_template_args output_short_args;
    struct zul_template_args output_long_args;
    struct zul_template_args input_short_args;
    struct zul_template_args input_long_args;
    struct zul_template_args ignore_args;
};

extern "C" {
extern struct zul_template_conf g_zul_template_conf;

/* 0 when the template file has a section for the short name (read into
 * g_zul_template_conf), -1 otherwise. */
int zul_is_template_cmd(const char* name);

/* Copies the path of ZUL_TRACE_TEMPLATE into buffer: 0; 1 when it is set
 * but the file cannot be read; -1 when it is unset, empty or too long. */
int zul_get_templatefile(char* buffer, size_t size);

/* Reads the section of that name into g_zul_template_conf: 0, -1 when the
 * file cannot be opened, -2 when there is no such section. */
int zul_read_template_conf(const char* path, const char* name);

/* 1 when arg equals one of the entries, else -1. */
int zul_is_in_short_args_arr(const char* arg, int count, char* const* list);

/* 2 with the text after '=' through value when arg begins with one of the
 * entries immediately followed by '=', else -1. */
int zul_is_in_long_args_arr(const char* arg, int count, char* const* list, const char** value);

/* The template parser. */
int zul_parse_template_cmd(int argc, char** argv, struct zul_trace_cmd* row);

/* Frees g_zul_template_conf (also the reset of tests). */
void zul_free_template_cfg(void);
}

#endif
