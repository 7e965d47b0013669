/*
 * patch: the files a patch changes are sources of the build (source mode),
 * each produced from the patch file.
 *
 * The patch file is the value of -i (--input) or the file behind standard
 * input. Its names come from the "--- " and "+++ " line couples of each
 * file's header, with as many leading folders removed as -p says (0 by
 * default). A name is read as diff and git write it: in double quotes with
 * C escapes, or up to the tab before the time stamp, or, without a tab, up
 * to the first blank.
 */
#include <ctype.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "base/zul_busy.h"
#include "classify/zul_file_type.h"
#include "parse/zul_cmdline_scan.h"
#include "parse/zul_parsers.h"
#include "parse/zul_response_file.h"
#include "trace/zul_trace_record.h"
#include "util/zul_bytes.h"
#include "util/zul_path.h"
#include "util/zul_text.h"

namespace {

/* The patch file of the command into buffer, or null. */
const char* patch_file(int argc, char** argv, char* buffer, size_t size)
{
    const char* named = zul_get_option_value(argc, argv, "-i", "--input");
    if (named != nullptr) {
        return zul_is_readable(named) ? named : nullptr;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    ssize_t length = readlink("/proc/self/fd/0", buffer, size - 1);
    if (length <= 0) {
        return nullptr;
    }
    buffer[length] = '\0';
    if (zul_starts_with(buffer, "/dev/") || !zul_is_readable(buffer)) {
        return nullptr;
    }
    return buffer;
}

/* The digits of text as a count, or -1. */
int count_of(const char* text)
{
    if (text == nullptr || !isdigit(static_cast<unsigned char>(text[0]))) {
        return -1;
    }
    long value = strtol(text, nullptr, 10);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

/* How many leading folders the names lose. */
int strip_count(int argc, char** argv)
{
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr) {
            continue;
        }
        int value = -1;
        if ((strcmp(arg, "-p") == 0 || strcmp(arg, "--strip") == 0) && i + 1 < argc) {
            value = count_of(argv[++i]);
        } else if (zul_starts_with(arg, "--strip=")) {
            value = count_of(arg + 8);
        } else if (arg[0] == '-' && arg[1] != '-' && strchr(arg, 'p') != nullptr) {
            value = count_of(strchr(arg, 'p') + 1);
        }
        if (value >= 0) {
            count = value;
        }
    }
    return count;
}

/* Reads a quoted name (text after the opening quote) into name. */
bool read_quoted(const char* p, const char* end, ZulBytes& name)
{
    while (p < end && *p != '"') {
        char c = *p++;
        if (c == '\\' && p < end) {
            char e = *p++;
            switch (e) {
            case 'n': c = '\n'; break;
            case 't': c = '\t'; break;
            case 'a': c = '\a'; break;
            case 'b': c = '\b'; break;
            case 'f': c = '\f'; break;
            case 'v': c = '\v'; break;
            case 'r': c = '\r'; break;
            default:
                if (e >= '0' && e <= '7') {
                    int value = e - '0';
                    for (int digits = 1; digits < 3 && p < end && *p >= '0' && *p <= '7'; ++digits) {
                        value = value * 8 + (*p++ - '0');
                    }
                    c = static_cast<char>(value);
                } else {
                    c = e;
                }
            }
        }
        if (!name.append(&c, 1)) {
            return false;
        }
    }
    return true;
}

/* The name of a "--- " or "+++ " line (the text after the marker, up to
 * end), with strip folders removed; null for /dev/null or a name with
 * fewer folders. */
char* header_name(const char* p, const char* end, int strip)
{
    if (p >= end) {
        return nullptr;
    }
    ZulBytes name;
    if (*p == '"') {
        if (!read_quoted(p + 1, end, name)) {
            return nullptr;
        }
    } else {
        const char* tab = static_cast<const char*>(memchr(p, '\t', static_cast<size_t>(end - p)));
        const char* stop = p;
        if (tab != nullptr) {
            stop = tab;
        } else {
            while (stop < end && *stop != ' ') {
                ++stop;
            }
        }
        if (stop == p || !name.append(p, static_cast<size_t>(stop - p))) {
            return nullptr;
        }
    }
    if (!name.append("", 1)) {
        return nullptr;
    }
    const char* text = reinterpret_cast<const char*>(name.data());
    if (strcmp(text, "/dev/null") == 0) {
        return nullptr;
    }
    for (int i = 0; i < strip; ++i) {
        const char* slash = strchr(text, '/');
        if (slash == nullptr) {
            return nullptr;
        }
        text = slash + 1;
        while (*text == '/') {
            ++text;
        }
    }
    return text[0] != '\0' ? zul_copy_string(text) : nullptr;
}

/* The end of the line at p (its line feed, or the terminator), with a
 * carriage return before the line feed left out. */
const char* line_end(const char* p)
{
    const char* end = strchrnul(p, '\n');
    return end > p && end[-1] == '\r' ? end - 1 : end;
}

/* The start of the line after the one at p. */
const char* next_line(const char* p)
{
    const char* end = strchrnul(p, '\n');
    return *end == '\n' ? end + 1 : end;
}

}  // namespace

extern "C" int zul_parse_patch_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    if (argv == nullptr || row == nullptr) {
        return -1;
    }
    char link[PATH_MAX];
    const char* patch = patch_file(argc, argv, link, sizeof link);
    if (patch == nullptr) {
        return -1;
    }
    const int strip = strip_count(argc, argv);
    char* content = zul_get_file_content(patch);
    if (content == nullptr) {
        return -1;
    }
    struct zul_trace_pair* pairs = nullptr;
    for (const char* line = content; *line != '\0';) {
        const char* end = line_end(line);
        const char* next = next_line(line);
        if (zul_starts_with(line, "--- ") && zul_starts_with(next, "+++ ")) {
            char* name = header_name(line + 4, end, strip);
            if (name == nullptr) {
                name = header_name(next + 4, line_end(next), strip);
            }
            if (name != nullptr) {
                zul_append_trace_paired_file(&pairs, nullptr, name);
                free(name);
            }
            next = next_line(next);
        }
        line = next;
    }
    free(content);
    if (pairs == nullptr) {
        return -1;
    }
    struct zul_trace_info* info = zul_init_trace_info(row, nullptr);
    if (info == nullptr) {
        zul_free_trace_paired_file(pairs);
        return -1;
    }
    struct zul_trace_pair** tail = &info->pairs;
    while (*tail != nullptr) {
        tail = &(*tail)->next;
    }
    *tail = pairs;
    zul_append_trace_file(&info->extra_inputs, patch, ZUL_FILE_PATCH);
    info->flags |= ZUL_TRACE_SOURCE_MODE;
    return 0;
}
