/*
 * The exit step: the outputs of a traced command and their relations to its
 * inputs (see zul_trace_db.h).
 */
#include <string.h>

#include "base/zul_busy.h"
#include "child/zul_shell_line.h"
#include "classify/zul_file_type.h"
#include "record/zul_checksum.h"
#include "record/zul_db_connection.h"
#include "record/zul_db_rows.h"
#include "record/zul_trace_db.h"
#include "util/zul_path.h"
#include "util/zul_text.h"

namespace {

bool has(const char* checksum) { return checksum[0] != '\0'; }

/* Checksums of the readable outputs and pair outputs; true when any was had. */
bool sum_outputs(struct zul_trace_info* info)
{
    bool any = false;
    for (struct zul_trace_file* out = info->outputs; out != nullptr; out = out->next) {
        if (zul_is_readable(out->path)) {
            any |= zul_get_sha256sum(out->path, out->checksum, sizeof out->checksum) == 0;
        }
    }
    for (struct zul_trace_pair* pair = info->pairs; pair != nullptr; pair = pair->next) {
        if (pair->out != nullptr && zul_is_readable(pair->out)) {
            any |= zul_get_sha256sum(pair->out, pair->out_checksum, sizeof pair->out_checksum) == 0;
        }
    }
    return any;
}

/* An output row of this command: source_file_table in source mode, else
 * target_file_table. */
void insert_output(const struct zul_trace_info* info, bool source_mode, const char* name, const char* checksum)
{
    if (source_mode) {
        zul_insert_source_file(name, info->pwd_id, checksum, info->cmd_id);
    } else {
        zul_insert_target_file(name, info->pwd_id, checksum, info->cmd_id, info->cmd_id);
    }
}

int32_t output_id(const struct zul_trace_info* info, bool source_mode, const char* name, const char* checksum)
{
    return zul_get_obj_id_by_checksum(source_mode ? ZUL_TABLE_SOURCE : ZUL_TABLE_TARGET, name, info->pwd_id, checksum);
}

/* The relation of an output row to an input row of the given type. */
void relate(bool source_mode, int32_t out_id, int32_t in_id, int32_t in_type)
{
    if (source_mode) {
        zul_insert_source_source(out_id, in_id);
    } else if (zul_is_source_file(in_type)) {
        zul_insert_target_source(out_id, in_id);
    } else {
        zul_insert_target_target(out_id, in_id);
    }
}

/* Ids by checksum for the files of a list that have a checksum and no id. */
void update_ids(const struct zul_trace_info* info, struct zul_trace_file* list)
{
    for (struct zul_trace_file* file = list; file != nullptr; file = file->next) {
        if (file->id <= 0 && has(file->checksum)) {
            file->id =
                zul_get_obj_id_by_checksum(zul_table_of_type(file->type), file->path, info->pwd_id, file->checksum);
        }
    }
}

bool unchanged(const struct zul_trace_info* info, const struct zul_trace_pair* pair)
{
    return (info->flags & ZUL_TRACE_IN_PLACE) != 0 && has(pair->in_checksum) &&
           strcmp(pair->in_checksum, pair->out_checksum) == 0;
}

/* An output identical (name and checksum) to an earlier target row takes
 * that row over instead of adding one: its id, or 0 when there is none. */
int32_t take_over_row(const struct zul_trace_info* info, const char* name, const char* checksum)
{
    int32_t id = zul_get_obj_id_by_checksum(ZUL_TABLE_TARGET, name, info->pwd_id, checksum);
    return id > 0 && zul_update_target_file(id, info->cmd_id) == 0 ? id : 0;
}

/* Step of the pairs: their outputs, then the relations to their inputs and
 * to the extra inputs. */
void record_pairs(struct zul_trace_info* info, bool source_mode)
{
    const bool take_over = (info->flags & ZUL_TRACE_CHILD_WRITES) != 0 && !source_mode;
    int due = 0;
    for (struct zul_trace_pair* pair = info->pairs; pair != nullptr; pair = pair->next) {
        pair->unchanged = pair->out != nullptr && has(pair->out_checksum) && unchanged(info, pair) ? 1 : 0;
        if (take_over && pair->out != nullptr && has(pair->out_checksum) && !pair->unchanged) {
            pair->out_id = take_over_row(info, pair->out, pair->out_checksum);
        }
        due += pair->out != nullptr && has(pair->out_checksum) && !pair->unchanged && pair->out_id <= 0 ? 1 : 0;
    }
    ZulDbTransaction transaction(due > 1 || (due == 1 && info->extra_inputs != nullptr));
    for (const struct zul_trace_pair* pair = info->pairs; pair != nullptr; pair = pair->next) {
        if (pair->out != nullptr && has(pair->out_checksum) && !pair->unchanged && pair->out_id <= 0) {
            insert_output(info, source_mode, pair->out, pair->out_checksum);
        }
    }
    for (struct zul_trace_pair* pair = info->pairs; pair != nullptr; pair = pair->next) {
        if (pair->out != nullptr && has(pair->out_checksum) && pair->out_id <= 0) {
            pair->out_id = output_id(info, source_mode, pair->out, pair->out_checksum);
        }
        if (pair->in != nullptr && pair->in_id <= 0 && has(pair->in_checksum)) {
            pair->in_id = zul_get_obj_id_by_checksum(zul_table_of_type(pair->in_type), pair->in, info->pwd_id,
                                                     pair->in_checksum);
        }
    }
    update_ids(info, info->extra_inputs);
    for (const struct zul_trace_pair* pair = info->pairs; pair != nullptr; pair = pair->next) {
        if (pair->out_id <= 0) {
            continue;
        }
        if (pair->in_id > 0) {
            relate(source_mode, pair->out_id, pair->in_id, pair->in_type);
        }
        for (const struct zul_trace_file* extra = info->extra_inputs; extra != nullptr; extra = extra->next) {
            if (extra->id > 0) {
                relate(source_mode, pair->out_id, extra->id, extra->type);
            }
        }
    }
}

/* The outputs that take over an earlier row of the same file: the first
 * output of a compiler driver (its linker's output), every output of a
 * command whose child wrote them. */
void take_over_outputs(struct zul_trace_info* info)
{
    const bool all = (info->flags & ZUL_TRACE_CHILD_WRITES) != 0;
    for (struct zul_trace_file* out = info->outputs; out != nullptr; out = all ? out->next : nullptr) {
        if (has(out->checksum)) {
            const int32_t id = take_over_row(info, out->path, out->checksum);
            if (id > 0) {
                out->id = id;
            }
        }
    }
}

/* Rows of the outputs that have none yet. */
void insert_outputs(struct zul_trace_info* info, bool source_mode)
{
    int due = 0;
    for (const struct zul_trace_file* out = info->outputs; out != nullptr; out = out->next) {
        due += out->id <= 0 && has(out->checksum) ? 1 : 0;
    }
    {
        ZulDbTransaction transaction(due > 1);
        for (const struct zul_trace_file* out = info->outputs; out != nullptr; out = out->next) {
            if (out->id <= 0 && has(out->checksum)) {
                insert_output(info, source_mode, out->path, out->checksum);
            }
        }
    }
    for (struct zul_trace_file* out = info->outputs; out != nullptr; out = out->next) {
        if (out->id <= 0 && has(out->checksum)) {
            out->id = output_id(info, source_mode, out->path, out->checksum);
        }
    }
}

/* Every output with a row against every input with a row. */
void relate_outputs_to_inputs(struct zul_trace_info* info)
{
    update_ids(info, info->inputs);
    int known = 0;
    for (const struct zul_trace_file* in = info->inputs; in != nullptr; in = in->next) {
        known += in->id > 0 ? 1 : 0;
    }
    if (known == 0) {
        return;
    }
    int outputs = 0;
    for (const struct zul_trace_file* out = info->outputs; out != nullptr; out = out->next) {
        outputs += out->id > 0 ? 1 : 0;
    }
    ZulDbTransaction transaction(known * outputs > 1);
    for (const struct zul_trace_file* out = info->outputs; out != nullptr; out = out->next) {
        if (out->id <= 0) {
            continue;
        }
        for (const struct zul_trace_file* in = info->inputs; in != nullptr; in = in->next) {
            if (in->id > 0) {
                relate(false, out->id, in->id, in->type);
            }
        }
    }
}

/* A shared multifile (dwz) depends on every pair input. */
void relate_multifile(const struct zul_trace_info* info)
{
    const struct zul_trace_file* first = info->outputs;
    if (first == nullptr || first->id <= 0) {
        return;
    }
    for (const struct zul_trace_pair* pair = info->pairs; pair != nullptr; pair = pair->next) {
        if (pair->in_id > 0) {
            zul_insert_target_target(first->id, pair->in_id);
        }
    }
}

}  // namespace

extern "C" int zul_parse_trace_info(struct zul_trace_info* info)
{
    if (info == nullptr) {
        return -1;
    }
    ZulBusyScope busy;
    if (!sum_outputs(info)) {
        return 0;
    }
    if (info->outputs != nullptr) {
        zul_trace_output_tool(info->outputs->path);
    }
    const bool source_mode = (info->flags & ZUL_TRACE_SOURCE_MODE) != 0;
    if (info->pairs != nullptr) {
        record_pairs(info, source_mode);
    }
    if ((info->flags & (ZUL_TRACE_COMPILER_OUT | ZUL_TRACE_CHILD_WRITES)) != 0 && !source_mode) {
        take_over_outputs(info);
    }
    insert_outputs(info, source_mode);
    if (!source_mode) {
        relate_outputs_to_inputs(info);
    }
    if ((info->flags & ZUL_TRACE_MULTIFILE) != 0) {
        relate_multifile(info);
    }
    return 0;
}

extern "C" int zul_outfile_is_test(const struct zul_trace_info* info)
{
    if (info == nullptr) {
        return 0;
    }
    const char* name = nullptr;
    if (info->outputs != nullptr) {
        name = info->outputs->path;
    } else if (info->pairs != nullptr) {
        name = info->pairs->out;
    }
    return zul_is_conftest_name(name);
}

extern "C" int zul_is_conftest_name(const char* path)
{
    if (path == nullptr) {
        return 0;
    }
    const char* base = zul_base_name(path);
    return zul_starts_with(base, "conftest") || zul_starts_with(base, "libconftest") ? 1 : 0;
}
