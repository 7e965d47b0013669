/*
 * Reading the template file (see zul_template.h).
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "base/zul_busy.h"
#include "parse/zul_template.h"
#include "util/zul_path.h"
#include "util/zul_text.h"
#include "util/zul_text_list.h"

// Finds the section of one tool in the template file and keeps its lists in this global for the
// rest of the process. zul_is_template_cmd gets the path from the environment and has
// zul_read_template_conf search for the section header; the key lines after it are then stored
// through kTemplateKeys. Search and section reading share one TemplateLines, so the second goes on
// where the first stopped. A non-null name marks the configuration as loaded: later questions are
// answered from memory until zul_free_template_cfg clears it.
struct zul_template_conf g_zul_template_conf = {};

namespace {

/* The keys in the order of the configuration's lists. */
struct TemplateKey {
    const char* key;
    // A pointer to member lets the same loops fill and free the lists without code for each key.
    struct zul_template_args zul_template_conf::*list;
};

const TemplateKey kTemplateKeys[] = {
    {"parent_process", &zul_template_conf::parent_process},
    {"output_short_args", &zul_template_conf::output_short_args},
    {"output_long_args", &zul_template_conf::output_long_args},
    {"input_short_args", &zul_template_conf::input_short_args},
    {"input_long_args", &zul_template_conf::input_long_args},
    {"ignore_args", &zul_template_conf::ignore_args},
};

/* Reads template lines, each cut and trimmed at its start. */
class TemplateLines {
public:
    // The stream is borrowed: the caller opens and closes it, while the line buffer belongs to
    // this object.
    explicit TemplateLines(FILE* file) : file_(file) {}
    ~TemplateLines() { free(buffer_); }
    TemplateLines(const TemplateLines&) = delete;
    TemplateLines& operator=(const TemplateLines&) = delete;

    /* The next line that counts, or null at the end of the file. */
    const char* next()
    {
        ssize_t length;
        // getline reuses the buffer and may move it, so a returned line, and each pointer into it,
        // holds only until the next call.
        while ((length = getline(&buffer_, &capacity_, file_)) >= 0) {
            if (length > 0 && buffer_[length - 1] == '\n') {
                buffer_[--length] = '\0';
                if (length > 0 && buffer_[length - 1] == '\r') {
                    buffer_[--length] = '\0';
                }
            }
            const char* line = buffer_;
            while (zul_is_blank(*line)) {
                ++line;
            }
            // The length is taken after the leading blanks are skipped: "[a]" has 3 characters and
            // counts, "  ab" has 2 left and does not.
            if (strlen(line) > 2 && line[0] != '#') {
                return line;
            }
        }
        return nullptr;
    }

private:
    FILE* file_;
    char* buffer_ = nullptr;
    size_t capacity_ = 0;
};

/* The section name of a line "[name]", or false. */
bool section_name(const char* line, const char** name, size_t* length)
{
    size_t size = strlen(line);
    // The name is not terminated, because the ']' still follows it; callers must use the length.
    // "[gcc]" has size 5 and gives length 3.
    if (size < 2 || line[0] != '[' || line[size - 1] != ']') {
        return false;
    }
    *name = line + 1;
    *length = size - 2;
    return true;
}

void free_args(struct zul_template_args* args)
{
    zul_free_argv(args->items);
    *args = {};
}

/* One value: its blank-separated words as a list. */
int zul_get_args_conf(const char* value, struct zul_template_args* args)
{
    // The blanks are squeezed in place, so this works on a copy and not on the reader's line.
    // start moves forward within it, and text is kept for free.
    char* text = zul_copy_string(value);
    if (text == nullptr) {
        return -1;
    }
    zul_del_extra_space_char(text);
    char* start = text;
    while (*start == ' ') {
        ++start;
    }
    size_t length = strlen(start);
    while (length > 0 && start[length - 1] == ' ') {
        start[--length] = '\0';
    }
    // Only a whole value of NULL means empty; "NULL -o" is a list of two words.
    if (length == 0 || strcmp(start, "NULL") == 0 || strcmp(start, "null") == 0) {
        free(text);
        *args = {};
        return 0;
    }
    ZulTextList words;
    for (char* word = start; *word != '\0';) {
        // strchrnul gives the terminator when no blank is left, so the last word needs no case of
        // its own. "-o --out" gives -o, then --out.
        char* end = strchrnul(word, ' ');
        words.append(word, static_cast<size_t>(end - word));
        word = *end != '\0' ? end + 1 : end;
    }
    free(text);
    if (words.failed()) {
        return -1;
    }
    args->count = static_cast<int>(words.count());
    args->items = words.release();
    return 0;
}

/* One key line: the key's list when the line sets it and it is not set
 * yet. seen marks the keys set so far. */
int zul_get_args_array(const char* line, bool* seen)
{
    for (size_t k = 0; k < sizeof kTemplateKeys / sizeof kTemplateKeys[0]; ++k) {
        size_t length = strlen(kTemplateKeys[k].key);
        // The '=' must follow at once, so "ignore_args =-v" matches no key and is passed over.
        if (strncmp(line, kTemplateKeys[k].key, length) != 0 || line[length] != '=') {
            continue;
        }
        if (seen[k]) {
            return 0;
        }
        // Marked before the value is read, so an empty first line counts as well: after
        // "ignore_args=", a later "ignore_args=-v" changes nothing.
        seen[k] = true;
        return zul_get_args_conf(line + length + 1, &(g_zul_template_conf.*kTemplateKeys[k].list));
    }
    return 0;
}

/* The key lines of the section that begins after the current line. */
int zul_get_template_cmd_array(TemplateLines& lines, const char* name, size_t length)
{
    zul_free_template_cfg();
    // The name points into the reader's buffer, which the next line overwrites, so it is copied
    // before reading goes on.
    char* copy = static_cast<char*>(malloc(length + 1));
    if (copy == nullptr) {
        return -1;
    }
    memcpy(copy, name, length);
    copy[length] = '\0';
    g_zul_template_conf.name = copy;
    bool seen[sizeof kTemplateKeys / sizeof kTemplateKeys[0]] = {};
    while (const char* line = lines.next()) {
        const char* section;
        size_t section_length;
        if (section_name(line, &section, &section_length)) {
            break;
        }
        if (zul_get_args_array(line, seen) != 0) {
            return -1;
        }
    }
    return 0;
}

}  // namespace

extern "C" int zul_get_templatefile(char* buffer, size_t size)
{
    const char* path = getenv("ZUL_TRACE_TEMPLATE");
    if (path == nullptr || path[0] == '\0' || buffer == nullptr || strlen(path) + 1 > size) {
        return -1;
    }
    memcpy(buffer, path, strlen(path) + 1);
    return zul_is_readable(buffer) ? 0 : 1;
}

extern "C" int zul_read_template_conf(const char* path, const char* name)
{
    if (path == nullptr || name == nullptr) {
        return -1;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    FILE* file = fopen(path, "re");
    if (file == nullptr) {
        return -1;
    }
    int result = -2;
    {
        TemplateLines lines(file);
        while (const char* line = lines.next()) {
            const char* section;
            size_t length;
            // Comparing the lengths first keeps a tool "gcc" from matching a section "[gcc-9]".
            // The first section that matches is used and the search ends there.
            if (section_name(line, &section, &length) && length == strlen(name) &&
                strncmp(section, name, length) == 0) {
                result = zul_get_template_cmd_array(lines, section, length);
                break;
            }
        }
    }
    fclose(file);
    return result;
}

extern "C" int zul_is_template_cmd(const char* name)
{
    if (name == nullptr || name[0] == '\0') {
        return -1;
    }
    // Once a section is loaded the file is not read again, and a different name gets -1 even if
    // the file has a section for it. While nothing is loaded, each call searches the file anew.
    if (g_zul_template_conf.name != nullptr) {
        return strcmp(g_zul_template_conf.name, name) == 0 ? 0 : -1;
    }
    char path[4096];
    if (zul_get_templatefile(path, sizeof path) != 0) {
        return -1;
    }
    return zul_read_template_conf(path, name) == 0 ? 0 : -1;
}

extern "C" void zul_free_template_cfg(void)
{
    free(g_zul_template_conf.name);
    g_zul_template_conf.name = nullptr;
    for (const TemplateKey& key : kTemplateKeys) {
        free_args(&(g_zul_template_conf.*key.list));
    }
}
