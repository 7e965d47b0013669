/*
 * Small text and list functions shared by the whole library: zero-filled
 * allocation, copies of texts and text lists, file-name suffixes, name-list
 * matching and blank stripping.
 *
 * Every new text is allocated with malloc and released by the caller with
 * free (text lists with zul_free_str_list, then free for the array).
 */
#ifndef ZUL_UTIL_TEXT_H
#define ZUL_UTIL_TEXT_H

#include <stddef.h>

extern "C" {
/* Zero-filled memory of size bytes; null for a size of 0 or less. */
void* zul_malloc_and_init(long size);

/* A new copy of text; null for null or without memory. */
char* zul_copy_string(const char* text);

/* Copies of the first count texts of list followed by a null end mark; null
 * when a copy fails (nothing is left allocated then). */
char** zul_copy_str_list(char* const* list, int count);

/* Frees the texts of a list up to its end mark (not the array itself). */
void zul_free_str_list(char** list);

/* text followed by suffix, in new memory. */
char* zul_append_filename_suffix(const char* text, const char* suffix);

/* The base name of path up to its last '.', followed by suffix, in new
 * memory; null when the base name has no '.'. */
char* zul_change_filename_suffix(const char* path, const char* suffix);

/* 1 when text equals one of the count entries of list, else 0. */
int zul_match_namelist(int count, const char* const* list, const char* text);

/* Removes blanks at the end of the first length bytes of text, then one
 * final line feed, then skips blanks at the start; returns the start. */
char* zul_strstrip(char* text, size_t length);

/* Replaces every run of white space by one blank, in place. */
void zul_del_extra_space_char(char* text);
}

/* How many allocations of zul_malloc_and_init have failed in this process
 * (the parsers build a command's lists with it: a failure means the lists
 * are incomplete); zul_reset_alloc_failures sets it back to 0. */
long zul_alloc_failures();
void zul_note_alloc_failure();
void zul_reset_alloc_failures();

/* Room for a command id in decimal. */
constexpr size_t kZulIdTextSize = 16;

/* id in decimal into text (kZulIdTextSize bytes), "0" when formatting
 * fails: the form in which a command id reaches other processes. */
void zul_format_id(char* text, int id);

/* The text after the last '/' of path (path itself without one). */
const char* zul_base_name(const char* path);

/* True when text begins with prefix. */
bool zul_starts_with(const char* text, const char* prefix);

/* A word as the shell reads it back: plain words as they are; an empty
 * word, or one holding a blank, a quote or a character the shell would
 * act on, in single quotes, with an embedded quote written as '\''.
 * zul_shell_word_size gives the bytes it takes (without a terminator);
 * zul_put_shell_word writes it to out (not terminated) and returns that
 * size. zul_put_single_quoted always quotes. */
size_t zul_shell_word_size(const char* word);
size_t zul_put_shell_word(const char* word, char* out);
size_t zul_put_single_quoted(const char* word, char* out);

/* A blank of the lists and command texts: space or tab. */
inline bool zul_is_blank(char c) { return c == ' ' || c == '\t'; }

#endif
