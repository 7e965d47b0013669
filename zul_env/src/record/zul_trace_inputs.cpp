/*
 * The start step: the inputs of a traced command (see zul_trace_db.h).
 */
#include "base/zul_busy.h"
#include "classify/zul_file_type.h"
#include "record/zul_checksum.h"
#include "record/zul_db_connection.h"
#include "record/zul_db_rows.h"
#include "record/zul_trace_db.h"
#include "util/zul_text.h"

namespace {

// Gives the inputs of a traced command their types, checksums and known row ids, then adds rows
// for those with a checksum but no id. The init functions fill the list nodes in place and the
// insert functions only read them, so init has to run first on a list. An insert does not store
// the new row's id in the node. A path that begins with one of these folders is looked up by name
// first and is hashed only when that finds no row.
const char* const kSystemFolders[] = {
    "/lib/",          "/usr/lib/",        "/lib64/", "/usr/lib64/", "/lib/x86_64-linux-gnu/", "/usr/local/lib",
    "/usr/local/lib64", "/lib32",         "/usr/lib32", "/libx32",  "/usr/libx32",
};

/* An input row: sources into source_file_table, anything else into
 * target_file_table as a file of no known command, seen by this one. */
void insert_input(const struct zul_trace_info* info, const char* name, int32_t type, const char* checksum)
{
    if (zul_is_source_file(type)) {
        zul_insert_source_file(name, info->pwd_id, checksum, 0);
    } else {
        zul_insert_target_file(name, info->pwd_id, checksum, 0, info->cmd_id);
    }
}

// An empty checksum means the file could not be summed, so it gets no row; an id of 0 or below
// means no row is known.
bool needs_row(int32_t id, const char* checksum) { return id <= 0 && checksum[0] != '\0'; }

}  // namespace

enum zul_db_table zul_table_of_type(int32_t type)
{
    return zul_is_source_file(type) ? ZUL_TABLE_SOURCE : ZUL_TABLE_TARGET;
}

bool zul_is_system_file(const char* path)
{
    for (const char* folder : kSystemFolders) {
        // Only the text of the path is compared: "/usr/lib/libz.so" matches, while
        // "../lib/libz.so" does not, wherever it leads.
        if (zul_starts_with(path, folder)) {
            return true;
        }
    }
    return false;
}

extern "C" void zul_init_trace_input(struct zul_trace_info* info, struct zul_trace_file* list)
{
    if (info == nullptr) {
        return;
    }
    ZulBusyScope busy;
    for (struct zul_trace_file* file = list; file != nullptr; file = file->next) {
        // A type set by the command-line parser is kept; it has to be settled before the lookups
        // below, because it selects the table.
        if (file->type == ZUL_FILE_UNKNOWN) {
            file->type = zul_input_file_type(file->path);
        }
        const bool system = zul_is_system_file(file->path);
        if (system) {
            file->id = zul_get_obj_id_by_filename(zul_table_of_type(file->type), file->path);
        }
        if (!system || file->id <= 0) {
            // A source file gets its checksum here but no id lookup, so needs_row lets it through
            // to the insert; other files are matched by name, folder and checksum.
            if (zul_get_sha256sum(file->path, file->checksum, sizeof file->checksum) == 0 &&
                !zul_is_source_file(file->type)) {
                file->id = zul_get_obj_id_by_checksum(ZUL_TABLE_TARGET, file->path, info->pwd_id, file->checksum);
            }
        }
    }
}

extern "C" void zul_insert_input_file(struct zul_trace_info* info, struct zul_trace_file* list)
{
    if (info == nullptr) {
        return;
    }
    ZulBusyScope busy;
    int due = 0;
    for (const struct zul_trace_file* file = list; file != nullptr; file = file->next) {
        due += needs_row(file->id, file->checksum) ? 1 : 0;
    }
    // The rows are counted beforehand because the transaction must be open before the first
    // insert; a single row does without one.
    ZulDbTransaction transaction(due > 1);
    for (const struct zul_trace_file* file = list; file != nullptr; file = file->next) {
        if (needs_row(file->id, file->checksum)) {
            insert_input(info, file->path, file->type, file->checksum);
        }
    }
}

extern "C" void zul_init_trace_paired_input(struct zul_trace_info* info)
{
    if (info == nullptr) {
        return;
    }
    ZulBusyScope busy;
    for (struct zul_trace_pair* pair = info->pairs; pair != nullptr; pair = pair->next) {
        if (pair->in == nullptr) {
            continue;
        }
        if (pair->in_type == ZUL_FILE_UNKNOWN) {
            pair->in_type = zul_input_file_type(pair->in);
        }
        // Unlike the file lists, a pair input of a source type is looked up by checksum too, in
        // the source table. After a failed checksum the id is left alone.
        if (zul_get_sha256sum(pair->in, pair->in_checksum, sizeof pair->in_checksum) == 0) {
            pair->in_id = zul_get_obj_id_by_checksum(zul_table_of_type(pair->in_type), pair->in, info->pwd_id,
                                                     pair->in_checksum);
        }
    }
}

extern "C" void zul_insert_paired_in_file(struct zul_trace_info* info)
{
    if (info == nullptr) {
        return;
    }
    ZulBusyScope busy;
    int due = 0;
    for (const struct zul_trace_pair* pair = info->pairs; pair != nullptr; pair = pair->next) {
        due += pair->in != nullptr && needs_row(pair->in_id, pair->in_checksum) ? 1 : 0;
    }
    ZulDbTransaction transaction(due > 1);
    for (const struct zul_trace_pair* pair = info->pairs; pair != nullptr; pair = pair->next) {
        if (pair->in != nullptr && needs_row(pair->in_id, pair->in_checksum)) {
            insert_input(info, pair->in, pair->in_type, pair->in_checksum);
        }
    }
}

extern "C" void zul_record_trace_inputs(struct zul_trace_info* info)
{
    if (info == nullptr) {
        return;
    }
    zul_init_trace_input(info, info->inputs);
    zul_init_trace_input(info, info->extra_inputs);
    zul_insert_input_file(info, info->inputs);
    zul_insert_input_file(info, info->extra_inputs);
    // The pairs come after the inserts of both lists, so their lookup can find a row just added
    // for the same file.
    zul_init_trace_paired_input(info);
    zul_insert_paired_in_file(info);
}
