/*
 * Text and list functions (see zul_text.h).
 */
#include "util/zul_text.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "base/zul_diag.h"
#include "bounded/bounded.h"

namespace {
// Quotes words for a shell, allocates and copies texts and lists, and edits names and texts in
// place. The allocating functions all go through zul_malloc_and_init, whose zero fill supplies
// their terminators and end marks, and which counts each failed malloc in g_alloc_failures. That
// counter is the only state kept between calls. The sizing and the writing of shell words share
// needs_quotes, so that a buffer sized by one fits the other.
long g_alloc_failures = 0;

/* Characters that make the shell do more than read a word: blanks, quotes,
 * the operators and the expansions. */
constexpr const char kShellSpecial[] = " \t\n\r\v\f'\"`\\|&;<>()$*?[]{}!";

// '#' and '~' count only as the first character, so a#b stays plain. strcspn stops at the first
// special character or at the terminator, and anything but the terminator means quotes.
bool needs_quotes(const char* word)
{
    return word[0] == '\0' || word[0] == '#' || word[0] == '~' || word[strcspn(word, kShellSpecial)] != '\0';
}

// Two bytes for the outer quotes, four for each embedded quote and one for any other character:
// it's takes 2 + 3 + 4 = 9.
size_t quoted_size(const char* word)
{
    size_t size = 2;
    for (const char* p = word; *p != '\0'; ++p) {
        size += *p == '\'' ? 4 : 1;
    }
    return size;
}
}  // namespace

size_t zul_shell_word_size(const char* word) { return needs_quotes(word) ? quoted_size(word) : strlen(word); }

size_t zul_put_single_quoted(const char* word, char* out)
{
    char* p = out;
    *p++ = '\'';
    for (const char* c = word; *c != '\0'; ++c) {
        if (*c == '\'') {
            // Nothing can be escaped inside single quotes, so the text closes them, adds an
            // escaped quote and opens them again.
            memcpy(p, "'\\''", 4);
            p += 4;
        } else {
            *p++ = *c;
        }
    }
    *p++ = '\'';
    return static_cast<size_t>(p - out);
}

// out must have room for zul_shell_word_size(word) bytes.
size_t zul_put_shell_word(const char* word, char* out)
{
    if (needs_quotes(word)) {
        return zul_put_single_quoted(word, out);
    }
    const size_t length = strlen(word);
    memcpy(out, word, length);
    return length;
}

// Relaxed order is enough because the counter stands alone and no other data is published through
// it.
long zul_alloc_failures() { return __atomic_load_n(&g_alloc_failures, __ATOMIC_RELAXED); }

void zul_note_alloc_failure() { __atomic_add_fetch(&g_alloc_failures, 1, __ATOMIC_RELAXED); }

void zul_reset_alloc_failures() { __atomic_store_n(&g_alloc_failures, 0, __ATOMIC_RELAXED); }

extern "C" void* zul_malloc_and_init(long size)
{
    if (size <= 0) {
        return nullptr;
    }
    void* memory = malloc(static_cast<size_t>(size));
    // Only a failed malloc is counted; a refused size returns null without touching the counter.
    if (memory == nullptr) {
        zul_note_alloc_failure();
        return nullptr;
    }
    int err = memset_s(memory, static_cast<size_t>(size), 0, static_cast<size_t>(size));
    if (err != SEC_EOK) {
        zul_log("memset_s failed, err = %d, function %s line %d\n", err, "zul_malloc_and_init", __LINE__);
        free(memory);
        return nullptr;
    }
    return memory;
}

extern "C" char* zul_copy_string(const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    size_t length = strlen(text);
    char* copy = static_cast<char*>(zul_malloc_and_init(static_cast<long>(length + 1)));
    if (copy != nullptr) {
        // The terminator is not copied, as the zero fill has already put it there.
        memcpy(copy, text, length);
    }
    return copy;
}

extern "C" char** zul_copy_str_list(char* const* list, int count)
{
    if (list == nullptr || count < 0) {
        return nullptr;
    }
    // The extra slot is the end mark. The zero fill also ends a half-built list after its last
    // copy, which lets the failure path below free it with zul_free_str_list.
    char** copy = static_cast<char**>(zul_malloc_and_init(static_cast<long>((count + 1) * sizeof(char*))));
    if (copy == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < count; ++i) {
        // A null entry becomes an empty text, since a null in the copy would end the list early.
        copy[i] = zul_copy_string(list[i] != nullptr ? list[i] : "");
        if (copy[i] == nullptr) {
            zul_free_str_list(copy);
            free(copy);
            return nullptr;
        }
    }
    return copy;
}

// Each slot is cleared after its text is freed, so a second call on the same array finds an empty
// list.
extern "C" void zul_free_str_list(char** list)
{
    if (list == nullptr) {
        return;
    }
    for (char** p = list; *p != nullptr; ++p) {
        free(*p);
        *p = nullptr;
    }
}

extern "C" char* zul_append_filename_suffix(const char* text, const char* suffix)
{
    if (text == nullptr || suffix == nullptr) {
        return nullptr;
    }
    size_t size = strlen(text) + strlen(suffix) + 1;
    char* joined = static_cast<char*>(zul_malloc_and_init(static_cast<long>(size)));
    if (joined == nullptr) {
        return nullptr;
    }
    if (sprintf_s(joined, size, "%s%s", text, suffix) < 0) {
        free(joined);
        return nullptr;
    }
    return joined;
}

extern "C" char* zul_change_filename_suffix(const char* path, const char* suffix)
{
    if (path == nullptr || suffix == nullptr) {
        return nullptr;
    }
    // The search for the dot is limited to the base name, so a dot in a directory does not count:
    // v1.2/a.c with ".o" gives "a.o", and v1.2/a gives null.
    const char* base = zul_base_name(path);
    const char* dot = strrchr(base, '.');
    if (dot == nullptr) {
        return nullptr;
    }
    // The stem leaves out the dot, so suffix has to bring its own.
    size_t stem = static_cast<size_t>(dot - base);
    size_t suffix_length = strlen(suffix);
    size_t size = stem + suffix_length + 1;
    char* changed = static_cast<char*>(zul_malloc_and_init(static_cast<long>(size)));
    if (changed == nullptr) {
        return nullptr;
    }
    int err = memcpy_s(changed, size, base, stem);
    if (err == SEC_EOK) {
        err = memcpy_s(changed + stem, size - stem, suffix, suffix_length);
    }
    if (err != SEC_EOK) {
        zul_log("memcpy_s failed, err = %d, function %s line %d\n", err, "zul_change_filename_suffix", __LINE__);
        free(changed);
        return nullptr;
    }
    return changed;
}

extern "C" int zul_match_namelist(int count, const char* const* list, const char* text)
{
    if (list == nullptr || text == nullptr) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        // A null entry is passed over and does not end the list; count alone does.
        if (list[i] != nullptr && strcmp(list[i], text) == 0) {
            return 1;
        }
    }
    return 0;
}

extern "C" char* zul_strstrip(char* text, size_t length)
{
    if (text == nullptr) {
        return nullptr;
    }
    const size_t filled = strnlen(text, length);
    size_t end = filled;
    while (end > 0 && zul_is_blank(text[end - 1])) {
        --end;
    }
    // The line feed goes after the blanks behind it, and blanks before it stay: "a\n  " becomes
    // "a", but "a \n" becomes "a ".
    if (end > 0 && text[end - 1] == '\n') {
        --end;
    }
    if (end < filled) {
        text[end] = '\0';
    }
    char* start = text;
    while (zul_is_blank(*start)) {
        ++start;
    }
    // The result may point into the middle of text, so memory is released through the original
    // pointer.
    return start;
}

// Works in place because out never passes in: a run of any length shrinks to one character. Runs
// at either end also leave one blank, so " a\t\n" becomes " a ".
extern "C" void zul_del_extra_space_char(char* text)
{
    if (text == nullptr) {
        return;
    }
    char* out = text;
    for (const char* in = text; *in != '\0';) {
        if (isspace(static_cast<unsigned char>(*in))) {
            *out++ = ' ';
            while (isspace(static_cast<unsigned char>(*in))) {
                ++in;
            }
        } else {
            *out++ = *in++;
        }
    }
    *out = '\0';
}

void zul_format_id(char* text, int id)
{
    // The longest int, -2147483648, takes 11 characters and a terminator, well within the 16
    // bytes.
    if (sprintf_s(text, kZulIdTextSize, "%d", id) < 0) {
        text[0] = '0';
        text[1] = '\0';
    }
}

// The result points into path, and is empty when path ends with '/'.
const char* zul_base_name(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

bool zul_starts_with(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}
