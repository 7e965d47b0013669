/*
 * The command line of a template command (see zul_template.h): each
 * argument after the program name, in order, by the first rule that
 * applies:
 *  1. OUTLONG=X: X is an output;
 *  2. OUTSHORT X: X is an output (and is skipped);
 *  3. INLONG=X with X a valid input: X is an input;
 *  4. INSHORT X: X is an input when valid (and is skipped either way);
 *  5. an ignore entry: nothing;
 *  6. a valid input: an input.
 */
#include <string.h>

#include "parse/zul_template.h"
#include "trace/zul_trace_record.h"
#include "util/zul_path.h"
#include "util/zul_text.h"

extern "C" int zul_is_in_short_args_arr(const char* arg, int count, char* const* list)
{
    if (arg == nullptr || list == nullptr) {
        return -1;
    }
    return zul_match_namelist(count, list, arg) == 1 ? 1 : -1;
}

extern "C" int zul_is_in_long_args_arr(const char* arg, int count, char* const* list, const char** value)
{
    if (arg == nullptr || list == nullptr) {
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        size_t length = strlen(list[i]);
        if (strncmp(arg, list[i], length) == 0 && arg[length] == '=') {
            if (value != nullptr) {
                *value = arg + length + 1;
            }
            return 2;
        }
    }
    return -1;
}

namespace {

/* Rules 1 and 2: 1 when arg named an output (2 when it also took the next
 * argument), else 0. */
int zul_add_template_file_to_data_out(int argc, char** argv, int i, struct zul_trace_info* info)
{
    const struct zul_template_conf& conf = g_zul_template_conf;
    const char* value = nullptr;
    if (zul_is_in_long_args_arr(argv[i], conf.output_long_args.count, conf.output_long_args.items, &value) == 2) {
        zul_append_trace_file(&info->outputs, value, 0);
        return 1;
    }
    if (zul_is_in_short_args_arr(argv[i], conf.output_short_args.count, conf.output_short_args.items) == 1) {
        if (i + 1 < argc && argv[i + 1] != nullptr) {
            zul_append_trace_file(&info->outputs, argv[i + 1], 0);
        }
        return 2;
    }
    return 0;
}

/* Rules 3 and 4, as above. */
int zul_add_template_file_to_data_in(int argc, char** argv, int i, struct zul_trace_info* info)
{
    const struct zul_template_conf& conf = g_zul_template_conf;
    const char* value = nullptr;
    if (zul_is_in_long_args_arr(argv[i], conf.input_long_args.count, conf.input_long_args.items, &value) == 2 &&
        zul_check_input_valid(value) == 1) {
        zul_append_trace_file(&info->inputs, value, 0);
        return 1;
    }
    if (zul_is_in_short_args_arr(argv[i], conf.input_short_args.count, conf.input_short_args.items) == 1) {
        if (i + 1 < argc && zul_check_input_valid(argv[i + 1]) == 1) {
            zul_append_trace_file(&info->inputs, argv[i + 1], 0);
        }
        return 2;
    }
    return 0;
}

}  // namespace

extern "C" int zul_parse_template_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    if (argv == nullptr || row == nullptr) {
        return -1;
    }
    struct zul_trace_info* info = zul_init_trace_info(row, nullptr);
    if (info == nullptr) {
        return -1;
    }
    const struct zul_template_conf& conf = g_zul_template_conf;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) {
            continue;
        }
        int taken = zul_add_template_file_to_data_out(argc, argv, i, info);
        if (taken == 0) {
            taken = zul_add_template_file_to_data_in(argc, argv, i, info);
        }
        if (taken != 0) {
            i += taken - 1;
            continue;
        }
        if (zul_is_in_short_args_arr(argv[i], conf.ignore_args.count, conf.ignore_args.items) == 1) {
            continue;
        }
        if (zul_check_input_valid(argv[i]) == 1) {
            zul_append_trace_file(&info->inputs, argv[i], 0);
        }
    }
    return 0;
}
