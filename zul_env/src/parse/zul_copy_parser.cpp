/*
 * The file-copying commands cp, mv, ln and install, recorded only where a
 * build product is copied under another name: one source and one target
 * (or one source and -t FOLDER), no backup suffix.
 *  - install with strip (-s, --strip) writes a new object: the target (or
 *    FOLDER/NAME for a folder) is an output of the source;
 *  - otherwise the copy is recorded when the base names differ, the source
 *    is a regular file that looks like a program or a library (no '.' in
 *    its base name, or .so, .a, .o, or .so. inside) and the target is not a
 *    folder: cp libfoo.so.1 libfoo.so.
 */
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include "base/zul_busy.h"
#include "parse/zul_parsers.h"
#include "trace/zul_trace_record.h"
#include "util/zul_path.h"
#include "util/zul_text.h"

namespace {

struct CopyCommand {
    const char* operands[2] = {};
    int operand_count = 0;
    const char* suffix = nullptr;
    const char* target_dir = nullptr;
    bool strip = false;
};

bool ends_with(const char* text, const char* suffix)
{
    size_t length = strlen(text);
    size_t suffix_length = strlen(suffix);
    return length >= suffix_length && strcmp(text + length - suffix_length, suffix) == 0;
}

bool is_regular_file(const char* path)
{
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool is_folder(const char* path) { return zul_check_dir_exist(path) == 0; }

/* A program or library by its name. */
bool looks_like_product(const char* path)
{
    const char* base = zul_base_name(path);
    return strchr(base, '.') == nullptr || ends_with(base, ".so") || ends_with(base, ".a") || ends_with(base, ".o") ||
           strstr(base, ".so.") != nullptr;
}

void read_arguments(int argc, char** argv, bool install, CopyCommand* command)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr) {
            continue;
        }
        const bool has_next = i + 1 < argc;
        if (arg[0] != '-') {
            if (command->operand_count < 2) {
                command->operands[command->operand_count] = arg;
            }
            ++command->operand_count;
        } else if (strcmp(arg, "-S") == 0 && has_next) {
            command->suffix = argv[++i];
        } else if (strcmp(arg, "-t") == 0 && has_next) {
            command->target_dir = argv[++i];
        } else if ((strcmp(arg, "-g") == 0 || strcmp(arg, "-m") == 0 || strcmp(arg, "-o") == 0) && has_next) {
            ++i;
        } else if (zul_starts_with(arg, "--suffix=")) {
            command->suffix = arg + 9;
        } else if (zul_starts_with(arg, "--target-directory=")) {
            command->target_dir = arg + 19;
        } else if (strcmp(arg, "--strip") == 0 || (install && strcmp(arg, "-s") == 0)) {
            command->strip = true;
        }
    }
}

}  // namespace

extern "C" int zul_prase_cp_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    if (argv == nullptr || row == nullptr || argc < 1) {
        return -1;
    }
    const char* tool = row->name != nullptr ? row->name : (argv[0] != nullptr ? zul_base_name(argv[0]) : "");
    CopyCommand command;
    read_arguments(argc, argv, strcmp(tool, "install") == 0, &command);
    const int wanted = command.target_dir != nullptr ? 1 : 2;
    if (command.suffix != nullptr || command.operand_count != wanted) {
        return -1;
    }
    const char* source = command.operands[0];
    const char* target = command.target_dir != nullptr ? command.target_dir : command.operands[1];
    if (!is_regular_file(source)) {
        return -1;
    }
    char* output = nullptr;
    if (command.strip) {
        if (is_folder(target)) {
            size_t length = strlen(target);
            char* folder = length > 0 && target[length - 1] == '/' ? zul_copy_string(target)
                                                                   : zul_append_filename_suffix(target, "/");
            output = folder != nullptr ? zul_append_filename_suffix(folder, zul_base_name(source)) : nullptr;
            free(folder);
        } else {
            output = zul_copy_string(target);
        }
    } else if (strcmp(zul_base_name(source), zul_base_name(target)) != 0 && looks_like_product(source) &&
               !is_folder(target)) {
        output = zul_copy_string(target);
    }
    if (output == nullptr) {
        return -1;
    }
    struct zul_trace_info* info = zul_init_trace_info(row, output);
    free(output);
    if (info == nullptr) {
        return -1;
    }
    zul_append_trace_file(&info->inputs, source, 0);
    return 0;
}
