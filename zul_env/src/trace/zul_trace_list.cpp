/*
 * The trace record's file and pair lists (see zul_trace_record.h).
 */
#include <stdlib.h>
#include <string.h>

#include "trace/zul_trace_record.h"
#include "util/zul_text.h"

namespace {

// Builds and releases the linked lists of files and pairs that belong to a traced command. The
// record is created on the first zul_init_trace_info call for a row and handed back on later ones.
// An append walks the list from its head, stops at an entry that is already there, and otherwise
// links a new node behind the last one. Paths are copied, so the caller keeps its own texts. A
// node is linked only after its copies succeeded, so a failed append leaves the list unchanged.
bool same_text(const char* a, const char* b)
{
    // Two nulls are equal, a null and a text are not; strcmp sees only real texts.
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    return strcmp(a, b) == 0;
}

/* The node holding path, and the last node through tail. */
struct zul_trace_file* find_file(struct zul_trace_file* list, const char* path, struct zul_trace_file** tail)
{
    *tail = nullptr;
    for (struct zul_trace_file* node = list; node != nullptr; node = node->next) {
        // Paths are compared byte by byte, so "a.o" and "./a.o" are two entries.
        if (strcmp(node->path, path) == 0) {
            return node;
        }
        *tail = node;
    }
    return nullptr;
}

/* Appends a new node for path; the node, or null without memory (or when
 * present, with *present set). */
struct zul_trace_file* append_node(struct zul_trace_file** list, const char* path, bool* present)
{
    struct zul_trace_file* tail;
    *present = find_file(*list, path, &tail) != nullptr;
    if (*present) {
        return nullptr;
    }
    auto* node = static_cast<struct zul_trace_file*>(zul_malloc_and_init(sizeof(struct zul_trace_file)));
    if (node == nullptr) {
        return nullptr;
    }
    node->path = zul_copy_string(path);
    // The node is not linked yet, so freeing it alone undoes the append.
    if (node->path == nullptr) {
        free(node);
        return nullptr;
    }
    // After a search without a match, a null tail can only mean an empty list, so the node becomes
    // its head.
    if (tail == nullptr) {
        *list = node;
    } else {
        tail->next = node;
    }
    return node;
}

}  // namespace

extern "C" struct zul_trace_info* zul_init_trace_info(struct zul_trace_cmd* row, const char* first_output)
{
    if (row == nullptr) {
        return nullptr;
    }
    // The ids are copied from the state only when the record is created, so they must be set in
    // the state before the first call.
    if (row->state.trace == nullptr) {
        row->state.trace = static_cast<struct zul_trace_info*>(zul_malloc_and_init(sizeof(struct zul_trace_info)));
        if (row->state.trace == nullptr) {
            return nullptr;
        }
        row->state.trace->pwd_id = row->state.pwd_id;
        row->state.trace->cmd_id = row->state.cmd_id;
    }
    // An output that is already listed (result 1) is fine; only -1 gives null, and the record then
    // still stays in the row.
    if (first_output != nullptr && zul_append_trace_file(&row->state.trace->outputs, first_output, 0) < 0) {
        return nullptr;
    }
    return row->state.trace;
}

extern "C" int zul_append_trace_file(struct zul_trace_file** list, const char* path, int32_t type)
{
    if (list == nullptr || path == nullptr) {
        return -1;
    }
    bool present;
    struct zul_trace_file* node = append_node(list, path, &present);
    // Must be tested before the node, which is null both for a path already present and for lack
    // of memory.
    if (present) {
        return 1;
    }
    if (node == nullptr) {
        return -1;
    }
    node->type = type;
    return 0;
}

extern "C" int zul_copy_trace_file(struct zul_trace_file** list, const struct zul_trace_file* from)
{
    if (list == nullptr || from == nullptr || from->path == nullptr) {
        return -1;
    }
    bool present;
    struct zul_trace_file* node = append_node(list, from->path, &present);
    if (present) {
        return 1;
    }
    if (node == nullptr) {
        return -1;
    }
    node->type = from->type;
    node->id = from->id;
    memcpy(node->checksum, from->checksum, sizeof node->checksum);
    // Ends the text within the array even if the source's checksum has no terminator.
    node->checksum[ZUL_CHECKSUM_SIZE - 1] = '\0';
    return 0;
}

extern "C" int zul_append_trace_paired_file(struct zul_trace_pair** list, const char* in, const char* out)
{
    if (list == nullptr || (in == nullptr && out == nullptr)) {
        return -1;
    }
    struct zul_trace_pair* tail = nullptr;
    for (struct zul_trace_pair* node = *list; node != nullptr; node = node->next) {
        // With an input, only the inputs are compared: once ("a.c", "a.o") is listed, ("a.c",
        // "b.o") returns 1 and adds nothing. Without an input, the outputs are compared, and only
        // against pairs that have no input either.
        if (in != nullptr ? same_text(node->in, in) : node->in == nullptr && same_text(node->out, out)) {
            return 1;
        }
        tail = node;
    }
    auto* node = static_cast<struct zul_trace_pair*>(zul_malloc_and_init(sizeof(struct zul_trace_pair)));
    if (node == nullptr) {
        return -1;
    }
    node->in = in != nullptr ? zul_copy_string(in) : nullptr;
    node->out = out != nullptr ? zul_copy_string(out) : nullptr;
    // A side passed as null is meant to stay null, so only a missing copy of a given text is a
    // failure; free accepts the null side.
    if ((in != nullptr && node->in == nullptr) || (out != nullptr && node->out == nullptr)) {
        free(node->in);
        free(node->out);
        free(node);
        return -1;
    }
    if (tail == nullptr) {
        *list = node;
    } else {
        tail->next = node;
    }
    return 0;
}

extern "C" void zul_free_trace_file(struct zul_trace_file* list)
{
    while (list != nullptr) {
        // The link has to be read before the node that holds it is freed.
        struct zul_trace_file* next = list->next;
        free(list->path);
        free(list);
        list = next;
    }
}

extern "C" void zul_free_trace_paired_file(struct zul_trace_pair* list)
{
    while (list != nullptr) {
        struct zul_trace_pair* next = list->next;
        free(list->in);
        free(list->out);
        free(list);
        list = next;
    }
}

extern "C" void zul_free_trace_info(struct zul_trace_info* info)
{
    // Only the record is passed in, so a caller that goes on using the row must clear its trace
    // pointer, or zul_init_trace_info would return freed memory.
    if (info == nullptr) {
        return;
    }
    zul_free_trace_file(info->inputs);
    zul_free_trace_paired_file(info->pairs);
    zul_free_trace_file(info->extra_inputs);
    zul_free_trace_file(info->outputs);
    free(info);
}
