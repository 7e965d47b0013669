/*
 * The ARM compiler tool chain: armcc (read like the compiler driver, with
 * its own value options and --output_dir), armasm (nothing recorded),
 * armlink and fromelf. armar reads like ar (parse/zul_ar_parser.cpp).
 */
#include <stdlib.h>
#include <string.h>

#include "parse/zul_cmdline_scan.h"
#include "parse/zul_gcc_parser.h"
#include "parse/zul_parsers.h"
#include "parse/zul_response_file.h"
#include "trace/zul_trace_record.h"
#include "util/zul_path.h"
#include "util/zul_text.h"

namespace {

/* Options of armcc and armlink whose next argument is their value. */
const char* const zul_armcc_ignore_param_value[] = {"-o", "-via", "--cpu", "--output", "--feedback"};

/* Options of fromelf whose next argument is their value. */
const char* const kFromelfValueOptions[] = {"-o", "--output"};

/* The inputs of armlink: arguments holding '.' that are valid inputs. */
void zul_get_armlink_input_file(int argc, char** argv, struct zul_trace_info* info)
{
    zul_walk_arguments(argc, argv, zul_options(zul_armcc_ignore_param_value), [&](const char* arg) {
        if (strchr(arg, '.') != nullptr && zul_check_input_valid(arg) == 1) {
            zul_append_trace_file(&info->inputs, arg, 0);
        }
        return true;
    });
}

/* The first readable argument of fromelf that is not an option, without
 * an archive member part ("lib.a(member.o)" reads lib.a), in new memory. */
char* fromelf_input(int argc, char** argv)
{
    char* found = nullptr;
    zul_walk_arguments(argc, argv, zul_options(kFromelfValueOptions), [&](const char* arg) {
        if (arg[0] == '-') {
            return true;
        }
        const char* member = strchr(arg, '(');
        size_t length = member != nullptr ? static_cast<size_t>(member - arg) : strlen(arg);
        char* name = static_cast<char*>(zul_malloc_and_init(static_cast<long>(length + 1)));
        if (name == nullptr) {
            return false;
        }
        memcpy(name, arg, length);
        if (zul_is_readable(name)) {
            found = name;
            return false;
        }
        free(name);
        return true;
    });
    return found;
}

}  // namespace

extern "C" int zul_parse_armcc_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    ZulCompilerDialect armcc;
    armcc.value_options = zul_options(zul_armcc_ignore_param_value);
    armcc.output_dir_option = "--output_dir=";
    return zul_parse_compiler_command(argc, argv, row, armcc);
}

extern "C" int zul_parse_armasm_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    (void)argc;
    (void)argv;
    (void)row;
    return 0;
}

extern "C" int zul_parse_armlink_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    if (argv == nullptr || row == nullptr) {
        return -1;
    }
    const char* output = zul_get_output_option(argc, argv, "--output");
    if (zul_is_no_output(output)) {
        return -1;
    }
    struct zul_trace_info* info = zul_init_trace_info(row, output);
    if (info == nullptr) {
        return -1;
    }
    const char* feedback = zul_get_option_value(argc, argv, nullptr, "--feedback");
    if (feedback != nullptr) {
        zul_append_trace_file(&info->outputs, feedback, 0);
    }
    zul_get_armlink_input_file(argc, argv, info);
    return 0;
}

extern "C" int zul_parse_fromelf_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    if (argv == nullptr || row == nullptr) {
        return -1;
    }
    const char* output = zul_get_output_option(argc, argv, "--output");
    char* input = fromelf_input(argc, argv);
    if (output == nullptr || input == nullptr) {
        free(input);
        return -1;
    }
    // An output folder receives a file named after the input.
    char* placed = nullptr;
    size_t length = strlen(output);
    if (length > 0 && (output[length - 1] == '/' || zul_check_dir_exist(output) == 0)) {
        char* folder = output[length - 1] == '/' ? zul_copy_string(output) : zul_append_filename_suffix(output, "/");
        placed = folder != nullptr ? zul_append_filename_suffix(folder, input) : nullptr;
        free(folder);
    }
    int result = zul_record_single_pair(row, input, placed != nullptr ? placed : output);
    free(placed);
    free(input);
    return result;
}
