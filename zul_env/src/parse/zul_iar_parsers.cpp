/*
 * The IAR tool chain: the compiler iccarm and the archiver iarchive.
 *
 * Both take most of their arguments from a command file (-f FILE, written
 * by the IAR build tools, often with a byte-order mark). The command is
 * then the arguments with the file's words in place of "-f FILE"; that
 * command is recorded as a further command row, the parent of the files,
 * and its words are scanned. Words are separated by white space; double
 * quotes group a word and are dropped.
 */
#include <stdlib.h>
#include <string.h>

#include "classify/zul_file_type.h"
#include "parse/zul_cmdline_scan.h"
#include "parse/zul_parsers.h"
#include "parse/zul_response_file.h"
#include "record/zul_db_command.h"
#include "trace/zul_trace_record.h"
#include "util/zul_bytes.h"
#include "util/zul_path.h"
#include "util/zul_text.h"
#include "util/zul_text_list.h"

namespace {

/* Options of iccarm whose next argument is their value. */
const char* const kIccarmValueOptions[] = {"-D", "-lCN", "-lB", "-I", "--source_encoding"};

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

bool ends_with(const char* text, const char* suffix)
{
    size_t length = strlen(text);
    size_t suffix_length = strlen(suffix);
    return length >= suffix_length && strcmp(text + length - suffix_length, suffix) == 0;
}

/* The words of a command file's text, appended to words. */
bool zul_iarbuild_nargv(const char* text, ZulTextList& words)
{
    ZulBytes word;
    for (const char* p = text; *p != '\0';) {
        while (is_white(*p)) {
            ++p;
        }
        if (*p == '\0') {
            break;
        }
        word.clear();
        bool quoted = false;
        for (; *p != '\0' && (quoted || !is_white(*p)); ++p) {
            if (*p == '"') {
                quoted = !quoted;
            } else if (!word.append(p, 1)) {
                return false;
            }
        }
        const char* bytes = word.size() > 0 ? reinterpret_cast<const char*>(word.data()) : "";
        if (!words.append(bytes, word.size())) {
            return false;
        }
    }
    return true;
}

/* The text of a command file without its byte-order mark and the white
 * space at its end, in new memory; null when nothing is left. */
char* read_validdata_from_tmpfile(const char* path)
{
    char* content = zul_get_file_content(path);
    if (content == nullptr) {
        return nullptr;
    }
    const char* start = content;
    if (strncmp(start, "\xEF\xBB\xBF", 3) == 0) {
        start += 3;
    }
    size_t length = strlen(start);
    while (length > 0 && is_white(start[length - 1])) {
        --length;
    }
    char* text = nullptr;
    if (length > 0) {
        text = static_cast<char*>(malloc(length + 1));
        if (text != nullptr) {
            memcpy(text, start, length);
            text[length] = '\0';
        }
    }
    free(content);
    return text;
}

/* The index of the "-f" argument that names a command file, or 0. */
int command_file_index(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] != nullptr && strcmp(argv[i], "-f") == 0) {
            return i;
        }
    }
    return 0;
}

/* iccarm -o FOLDER: the object goes into the folder, named after the first
 * C source. */
void zul_get_iarbuild_output_file(ZulTextList& words)
{
    for (size_t i = 1; i + 1 < words.count(); ++i) {
        if (strcmp(words.at(i), "-o") != 0) {
            continue;
        }
        const char* output = words.at(i + 1);
        if (ends_with(output, ".o")) {
            return;
        }
        for (size_t j = 1; j < words.count(); ++j) {
            const char* dot = strrchr(words.at(j), '.');
            if (dot == nullptr || zul_suffix_file_type(dot) != ZUL_FILE_C_SOURCE) {
                continue;
            }
            char* object = zul_change_filename_suffix(words.at(j), ".o");
            char* folder = object != nullptr ? zul_append_filename_suffix(output, "/") : nullptr;
            char* placed = folder != nullptr ? zul_append_filename_suffix(folder, object) : nullptr;
            if (placed != nullptr) {
                free(words.items()[i + 1]);
                words.items()[i + 1] = placed;
            }
            free(folder);
            free(object);
            return;
        }
        return;
    }
}

/* The command of "-f FILE": the arguments with the file's words in its
 * place, recorded as a further command row. False when it cannot be made
 * or recorded. */
bool zul_parse_iarbuild_command(int argc, char** argv, int f_index, bool compiler, struct zul_trace_cmd* row,
                                ZulTextList& words)
{
    char* text = read_validdata_from_tmpfile(argv[f_index + 1]);
    if (text == nullptr) {
        return false;
    }
    for (int i = 0; i < f_index; ++i) {
        words.append(argv[i] != nullptr ? argv[i] : "");
    }
    zul_iarbuild_nargv(text, words);
    free(text);
    for (int i = f_index + 2; i < argc; ++i) {
        words.append(argv[i] != nullptr ? argv[i] : "");
    }
    if (words.failed()) {
        return false;
    }
    if (compiler) {
        zul_get_iarbuild_output_file(words);
    }
    const int32_t before = row->state.cmd_id;
    zul_parse_cmd_default(static_cast<int>(words.count()), words.items(), row);
    return row->state.cmd_id > 0 && row->state.cmd_id != before;
}

/* iccarm: objects (".o") are outputs, other valid inputs holding '.' are
 * inputs. */
void zul_get_iccarm_input_file_and_output(int argc, char** argv, struct zul_trace_info* info)
{
    zul_walk_arguments(argc, argv, zul_options(kIccarmValueOptions), [&](const char* arg) {
        if (ends_with(arg, ".o")) {
            zul_append_trace_file(&info->outputs, arg, 0);
        } else if (strchr(arg, '.') != nullptr && zul_check_input_valid(arg) == 1) {
            zul_append_trace_file(&info->inputs, arg, 0);
        }
        return true;
    });
}

/* iarchive, from the last argument back: -o X names the archive (also an
 * input when it exists), valid object files are inputs. */
void zul_get_iarchive_output_file(int argc, char** argv, struct zul_trace_info* info)
{
    for (int i = argc - 1; i >= 1; --i) {
        const char* arg = argv[i];
        if (arg == nullptr) {
            continue;
        }
        if (strcmp(arg, "-o") == 0 && i + 1 < argc) {
            zul_append_trace_file(&info->outputs, argv[i + 1], 0);
            if (zul_is_readable(argv[i + 1])) {
                zul_append_trace_file(&info->inputs, argv[i + 1], 0);
            }
        } else if (strlen(arg) > 2 && zul_check_input_valid(arg) == 1 && zul_input_file_type(arg) == ZUL_FILE_OBJECT) {
            zul_append_trace_file(&info->inputs, arg, 0);
        }
    }
}

using IarScan = void (*)(int argc, char** argv, struct zul_trace_info* info);

/* The two tools' common road: the record, the command file, the scan. */
int zul_parse_param_f_default(int argc, char** argv, struct zul_trace_cmd* row, bool compiler, IarScan scan)
{
    if (argv == nullptr || row == nullptr) {
        return -1;
    }
    struct zul_trace_info* info = zul_init_trace_info(row, nullptr);
    if (info == nullptr) {
        return -1;
    }
    const int f_index = command_file_index(argc, argv);
    if (f_index == 0) {
        scan(argc, argv, info);
        return 0;
    }
    ZulTextList words;
    if (!zul_parse_iarbuild_command(argc, argv, f_index, compiler, row, words)) {
        return -1;
    }
    scan(static_cast<int>(words.count()), words.items(), info);
    return 0;
}

}  // namespace

extern "C" int zul_parse_iccarm_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    return zul_parse_param_f_default(argc, argv, row, true, zul_get_iccarm_input_file_and_output);
}

extern "C" int zul_parse_iarchive_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    return zul_parse_param_f_default(argc, argv, row, false, zul_get_iarchive_output_file);
}
