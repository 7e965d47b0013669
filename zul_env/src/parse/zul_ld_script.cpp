/*
 * The linker-script commands that name inputs: INPUT, GROUP and
 * SEARCH_DIR (see zul_ld_inputs.h).
 *
 * A command is read from a line of its own (blanks before it allowed) that
 * holds '(' and ')'; its items are the words between the first '(' and the
 * first ')', separated by blanks, commas and '('. Lines that begin with
 * '*' or a comment opener are skipped; AS_NEEDED is a word like the others
 * and ignored.
 */
#include <stdlib.h>
#include <string.h>

#include "parse/zul_ld_inputs.h"
#include "parse/zul_response_file.h"
#include "trace/zul_trace_record.h"
#include "util/zul_path.h"
#include "util/zul_text.h"
#include "util/zul_text_list.h"

namespace {

enum class ScriptCommand { None, Input, SearchDir };

ScriptCommand command_of(const char* line)
{
    if (zul_starts_with(line, "INPUT") || zul_starts_with(line, "GROUP")) {
        return ScriptCommand::Input;
    }
    return zul_starts_with(line, "SEARCH_DIR") ? ScriptCommand::SearchDir : ScriptCommand::None;
}

bool is_item_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '(' || c == '"'; }

/* One item of INPUT or GROUP. */
void add_input_item(struct zul_ld_lists* lists, const char* item)
{
    if (strcmp(item, "AS_NEEDED") == 0) {
        return;
    }
    if (zul_starts_with(item, "-l")) {
        zul_append_trace_lib(lists, item + 2);
        return;
    }
    if (zul_check_input_valid(item) == 1) {
        zul_append_trace_file(&lists->input, item, 0);
        return;
    }
    if (item[0] == '/') {
        return;  // an absolute path that does not exist
    }
    // A relative name the linker looks for along the search folders.
    char* name = zul_append_filename_suffix(":", item);
    if (name != nullptr) {
        zul_append_trace_lib(lists, name);
        free(name);
    }
}

/* Reads one line (length bytes) of a script. */
void read_line(struct zul_ld_lists* lists, const char* line, size_t length)
{
    while (length > 0 && (*line == ' ' || *line == '\t')) {
        ++line;
        --length;
    }
    const char* open = static_cast<const char*>(memchr(line, '(', length));
    const char* close = static_cast<const char*>(memchr(line, ')', length));
    if (length == 0 || line[0] == '*' || (line[0] == '/' && length > 1 && line[1] == '*') || open == nullptr ||
        close == nullptr || close < open) {
        return;
    }
    const ScriptCommand command = command_of(line);
    if (command == ScriptCommand::None) {
        return;
    }
    ZulTextList items;
    for (const char* p = open + 1; p < close;) {
        while (p < close && is_item_separator(*p)) {
            ++p;
        }
        const char* start = p;
        while (p < close && !is_item_separator(*p)) {
            ++p;
        }
        if (p > start) {
            items.append(start, static_cast<size_t>(p - start));
        }
    }
    for (size_t i = 0; i < items.count(); ++i) {
        if (command == ScriptCommand::SearchDir) {
            zul_append_trace_path(lists, items.at(i));
        } else {
            add_input_item(lists, items.at(i));
        }
    }
}

}  // namespace

extern "C" int zul_parse_script_file(struct zul_ld_lists* lists, const char* path)
{
    if (lists == nullptr) {
        return -1;
    }
    char* content = zul_get_file_content(path);
    if (content == nullptr) {
        return -1;
    }
    for (const char* line = content; *line != '\0';) {
        const char* end = strchrnul(line, '\n');
        read_line(lists, line, static_cast<size_t>(end - line));
        line = *end == '\n' ? end + 1 : end;
    }
    free(content);
    return 0;
}
