/*
 * The Debian strip list (see zul_strip_list.h).
 */
#include "child/zul_strip_list.h"

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/zul_busy.h"
#include "child/zul_cmd_runner.h"
#include "child/zul_shell_line.h"
#include "trace/zul_trace_record.h"
#include "util/zul_path.h"
#include "util/zul_text.h"

namespace {

// Finds the files to record by running one shell pipeline into an unlinked temporary file and
// parsing what it wrote. zul_parse_file_print0 walks the name and description pairs and hands
// matching names to add_name, which copies them into a NameList. zul_get_cmd_for_dh_strip passes
// that list to its caller, and zul_parse_dh_strip_cmd turns it into pairs in the row's trace
// record. The names are relative to the current directory, since the search starts at ./debian.
constexpr const char kListLine[] = "find ./debian -type f -print0 | xargs -0 -r file -r -00 --";
constexpr size_t kNameMax = 4096;

const char* const kStripDescriptions[] = {"archive", "GNU message catalog", "EPUB document"};

bool description_matches(const char* text, size_t length)
{
    for (const char* wanted : kStripDescriptions) {
        // A case-sensitive search anywhere in the description, which has a length and need not end
        // in a NUL: "current ar archive" matches, "ASCII text" does not.
        if (memmem(text, length, wanted, strlen(wanted)) != nullptr) {
            return true;
        }
    }
    return false;
}

/* A growing null-terminated list of copied names. */
struct NameList {
    char** items = nullptr;
    size_t count = 0;
    size_t capacity = 0;
    // Set when memory runs out; later names are then ignored.
    bool failed = false;
};

void add_name(const char* name, void* context)
{
    auto* list = static_cast<NameList*>(context);
    if (list->failed) {
        return;
    }
    // The extra 1 keeps a slot for the null end mark: with a capacity of 16, the list grows to 32
    // before the sixteenth name is added.
    if (list->count + 1 >= list->capacity) {
        size_t capacity = list->capacity == 0 ? 16 : list->capacity * 2;
        // The old array stays valid when realloc fails, so list->items is replaced only on
        // success.
        auto* grown = static_cast<char**>(realloc(list->items, capacity * sizeof(char*)));
        if (grown == nullptr) {
            list->failed = true;
            return;
        }
        list->items = grown;
        list->capacity = capacity;
    }
    char* copy = zul_copy_string(name);
    if (copy == nullptr) {
        list->failed = true;
        return;
    }
    list->items[list->count++] = copy;
    list->items[list->count] = nullptr;
}

/* The whole output of the list line, read from fd, in new memory. */
char* read_all(int fd, size_t* size)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size < 0) {
        return nullptr;
    }
    *size = static_cast<size_t>(st.st_size);
    // One byte more than the file's size, for the end mark. An empty file thus still gives a valid
    // empty text.
    char* text = static_cast<char*>(malloc(*size + 1));
    if (text == nullptr) {
        return nullptr;
    }
    *size = zul_read_from_start(fd, text, *size);
    text[*size] = '\0';
    return text;
}

}  // namespace

// For "a.zip", NUL, "Zip archive data", NUL, "b.txt", NUL, "ASCII text", NUL, keep is called once,
// with "a.zip".
void zul_parse_file_print0(const char* output, size_t size, void (*keep)(const char* name, void* context),
                           void* context)
{
    const char* end = output + size;
    const char* at = output;
    while (at < end) {
        const char* name_end = static_cast<const char*>(memchr(at, '\0', static_cast<size_t>(end - at)));
        // A name without its NUL is cut off and has no description, so parsing ends.
        if (name_end == nullptr) {
            return;
        }
        const char* description = name_end + 1;
        const char* description_end =
            static_cast<const char*>(memchr(description, '\0', static_cast<size_t>(end - description)));
        // A last description without its NUL still counts, up to the end of the output.
        if (description_end == nullptr) {
            description_end = end;
        }
        size_t name_length = static_cast<size_t>(name_end - at);
        if (name_length > 0 && name_length < kNameMax &&
            description_matches(description, static_cast<size_t>(description_end - description))) {
            // The name is passed without a copy: it ends at its own NUL inside output and is valid
            // only as long as that buffer, hence the copy in add_name.
            keep(at, context);
        }
        at = description_end + 1;
    }
}

extern "C" int zul_get_cmd_for_dh_strip(char*** names)
{
    if (names == nullptr) {
        return -1;
    }
    *names = nullptr;
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    char pattern[] = "/tmp/dh_strip_debian_list.XXXXXX";
    int fd = zul_open_unlinked_tmpfile(pattern);
    if (fd < 0) {
        return -1;
    }
    // Only -1 stops here. Any other wait status, even that of a failed pipeline, lets the output
    // be parsed.
    if (zul_run_shell_line(kListLine, fd) == -1) {
        close(fd);
        return -1;
    }
    size_t size = 0;
    char* output = read_all(fd, &size);
    close(fd);
    NameList list;
    if (output != nullptr) {
        zul_parse_file_print0(output, size, add_name, &list);
        free(output);
    }
    // Without memory for every name the names gathered so far are kept.
    if (list.items == nullptr) {
        list.items = static_cast<char**>(zul_malloc_and_init(sizeof(char*)));
        if (list.items == nullptr) {
            return -1;
        }
    }
    *names = list.items;
    return 0;
}

extern "C" int zul_parse_dh_strip_cmd(struct zul_trace_cmd* row)
{
    char** names = nullptr;
    if (zul_get_cmd_for_dh_strip(&names) != 0) {
        return -1;
    }
    struct zul_trace_info* info = zul_init_trace_info(row, nullptr);
    if (info != nullptr) {
        for (char** name = names; *name != nullptr; ++name) {
            // Names that fail this check are left out of the record without making the call fail.
            if (zul_check_input_valid(*name) == 1) {
                zul_append_trace_paired_file(&info->pairs, *name, *name);
            }
        }
        info->flags |= ZUL_TRACE_IN_PLACE;
    }
    // Two steps: first the copied names, then the array that held them.
    zul_free_str_list(names);
    free(names);
    return info != nullptr ? 0 : -1;
}
