/*
 * Command rows (see zul_db_command.h).
 */
#include "record/zul_db_command.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "base/zul_busy.h"
#include "base/zul_diag.h"
#include "child/zul_parent_env.h"
#include "record/zul_checksum.h"
#include "record/zul_db_connection.h"
#include "record/zul_db_rows.h"
#include "trace/zul_trace_record.h"
#include "util/zul_path.h"
#include "util/zul_text.h"

namespace {

// Turns a command's arguments into a row of the trace database, tied to its tool, its working
// directory and its parent command. Tool and directory are looked up by path, inserted when
// missing, and looked up again for the new id. zul_parse_cmd_default runs the whole sequence and
// puts the new id into ZUL_PCOMMAND_ID only after the insert. The parent is read from that same
// variable, so this order makes the new row a child of the command named there before.
constexpr size_t kPathSize = 4096;
constexpr unsigned kTimeSize = 32;

}  // namespace

extern "C" char* zul_get_cmd_log(int argc, char* const* argv)
{
    if (argc <= 0 || argv == nullptr) {
        return nullptr;
    }
    size_t size = 1;
    for (int i = 0; i < argc; ++i) {
        // Each word counts one byte more for its blank, and the initial 1 is for the terminator.
        // Words of 3 and 5 bytes give 1 + 4 + 6 = 11, of which 3 + 1 + 5 + 1 = 10 are filled.
        size += zul_shell_word_size(argv[i] != nullptr ? argv[i] : "") + 1;
    }
    char* text = static_cast<char*>(zul_malloc_and_init(static_cast<long>(size)));
    if (text == nullptr) {
        return nullptr;
    }
    size_t filled = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) {
            text[filled++] = ' ';
        }
        filled += zul_put_shell_word(argv[i] != nullptr ? argv[i] : "", text + filled);
    }
    text[filled] = '\0';
    return text;
}

extern "C" int32_t zul_db_insert_tool(const char* program)
{
    if (program == nullptr || program[0] == '\0') {
        return -1;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    char path[kPathSize];
    if (zul_get_absolute_path(program, strlen(program), path, sizeof path) != 0) {
        return -1;
    }
    int32_t id = zul_get_obj_id_by_filename(ZUL_TABLE_TOOL, path);
    // Only 0 leads to an insert; a negative result is passed on to the caller like a found id.
    if (id != 0) {
        return id;
    }
    char checksum[ZUL_CHECKSUM_SIZE];
    // A tool that cannot be summed is still recorded, with an empty checksum, so that its commands
    // have a tool id to refer to.
    if (zul_get_sha256sum(path, checksum, sizeof checksum) != 0) {
        checksum[0] = '\0';
    }
    if (insert_process_file(path, checksum) != 0) {
        zul_log("sprintf_s failed, iRet = %d, function %s line %d\n", -1, "insert_process_file", __LINE__);
        return -1;
    }
    return zul_get_obj_id_by_filename(ZUL_TABLE_TOOL, path);
}

extern "C" int32_t zul_db_get_pwd_id(void)
{
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    char cwd[kPathSize];
    if (getcwd(cwd, sizeof cwd) == nullptr) {
        return -1;
    }
    int32_t id = zul_get_obj_id_by_filename(ZUL_TABLE_PATH, cwd);
    if (id != 0) {
        return id;
    }
    zul_insert_path_file(cwd);
    return zul_get_obj_id_by_filename(ZUL_TABLE_PATH, cwd);
}

int32_t zul_parent_command_id()
{
    const char* text = getenv("ZUL_PCOMMAND_ID");
    // Testing the first character keeps out the signs and leading blanks that strtol would accept.
    // "42" gives 42, while "-1", " 7", "12x" and "3000000000" (above INT32_MAX) all give 0, which
    // stands for no parent.
    if (text == nullptr || text[0] < '0' || text[0] > '9') {
        return 0;
    }
    errno = 0;
    char* end = nullptr;
    long value = strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > INT32_MAX) {
        return 0;
    }
    return static_cast<int32_t>(value);
}

void zul_format_start_time(char* buffer, unsigned size)
{
    buffer[0] = '\0';
    time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local) == nullptr || strftime(buffer, size, "%F %T", &local) == 0) {
        buffer[0] = '\0';
    }
}

extern "C" int32_t zul_parse_build_command(int argc, char* const* argv, int32_t pwd_id)
{
    if (argv == nullptr) {
        return -1;
    }
    if (argc <= 0 || argv[0] == nullptr) {
        return 0;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    int32_t tool_id = zul_db_insert_tool(argv[0]);
    char* text = zul_get_cmd_log(argc, argv);
    int32_t id = 0;
    // Without a tool id, a text or a directory id no command row is written and the result stays
    // 0, though the tool's own row may have been added by then.
    if (tool_id >= 1 && text != nullptr && pwd_id >= 1) {
        char start[kTimeSize];
        zul_format_start_time(start, sizeof start);
        id = zul_db_insert_command(start, text, tool_id, pwd_id, zul_parent_command_id());
    }
    free(text);
    return id;
}

extern "C" void zul_set_parentid(int32_t id)
{
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    char text[kZulIdTextSize];
    zul_format_id(text, id);
    setenv("ZUL_PCOMMAND_ID", text, 1);
    // The program may build its children's environments on its own: the
    // exec family and posix_spawn put the id there (zul_parent_env.h).
    zul_parent_env_set_id(id);
}

extern "C" void zul_parse_cmd_default(int argc, char* const* argv, struct zul_trace_cmd* row)
{
    if (row == nullptr || zul_db() == nullptr) {
        return;
    }
    int32_t id = zul_parse_build_command(argc, argv, zul_db_get_pwd_id());
    if (id > 0) {
        row->state.cmd_id = id;
        if (row->state.trace != nullptr) {
            row->state.trace->cmd_id = id;
        }
        zul_set_parentid(id);
    }
}
