/*
 * The generic option scanner and the option-value readers (see
 * zul_cmdline_scan.h).
 */
#include "parse/zul_cmdline_scan.h"

#include <string.h>

#include "trace/zul_trace_record.h"
#include "util/zul_path.h"
#include "util/zul_text.h"

namespace {

// A tool's own input_test replaces the default check instead of adding to it. Callers take only a
// result of exactly 1 as yes.
int is_input(const struct zul_cmdline_spec* spec, const char* arg)
{
    return spec->input_test != nullptr ? spec->input_test(arg) : zul_check_input_valid(arg);
}

}  // namespace

// Besides null, "-" and "/dev/null", an empty text counts as no output. The spelling is compared
// exactly, so "./-" still names a file.
bool zul_is_no_output(const char* output)
{
    return output == nullptr || output[0] == '\0' || strcmp(output, "-") == 0 || strcmp(output, "/dev/null") == 0;
}

// The scan goes on after a match, so the last output wins: "-o a.o -o b.o" gives "b.o". The result
// points into argv, so the caller must not free it.
extern "C" const char* zul_get_cmdline_out(int argc, char** argv, const struct zul_cmdline_spec* spec)
{
    if (argv == nullptr || spec == nullptr) {
        return nullptr;
    }
    const char* output = nullptr;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // This skip runs before both option tests, so a glued_output prefix can match only if it
        // begins with '-'.
        if (arg == nullptr || arg[0] != '-') {
            continue;
        }
        if (spec->output_option != nullptr && strcmp(arg, spec->output_option) == 0) {
            // An output option at the very end has no value and leaves an output found earlier in
            // place.
            if (i + 1 < argc) {
                output = argv[i + 1];
            }
        } else if (spec->glued_output != nullptr && zul_starts_with(arg, spec->glued_output) &&
                   arg[strlen(spec->glued_output)] != '\0') {
            // With the prefix "-o", "-ofoo" gives "foo". The test for text after the prefix keeps
            // a bare "-o" from yielding an empty output.
            output = arg + strlen(spec->glued_output);
        }
    }
    return output;
}

// The walk skips only what value_options lists; output_option is not consulted here. A tool whose
// output is a separate argument must therefore name that option in both, as zul_parse_as_cmd does
// with "-o", or the output could be listed as an input.
extern "C" int zul_get_cmdline_input(int argc, char** argv, const struct zul_cmdline_spec* spec,
                                     struct zul_trace_info* info)
{
    if (spec == nullptr || info == nullptr) {
        return 0;
    }
    int added = 0;
    zul_walk_arguments(argc, argv, spec->value_options, [&](const char* arg) {
        // A rejected argument still returns true, because false would end the walk and lose the
        // inputs after it.
        if (arg[0] == '-' || is_input(spec, arg) != 1) {
            return true;
        }
        if (spec->paired) {
            added += zul_append_trace_paired_file(&info->pairs, arg, arg) == 0 ? 1 : 0;
            info->flags |= ZUL_TRACE_IN_PLACE;
        } else {
            added += zul_append_trace_file(&info->inputs, arg, 0) == 0 ? 1 : 0;
        }
        return true;
    });
    return added;
}

// The output is checked before the record is requested, so a command without a usable output
// leaves the row alone. In paired mode no output is looked up and the record is requested with
// null.
extern "C" int zul_parse_cmdline(int argc, char** argv, const struct zul_cmdline_spec* spec)
{
    if (argv == nullptr || spec == nullptr || spec->row == nullptr) {
        return -1;
    }
    const char* output = nullptr;
    if (!spec->paired) {
        output = zul_get_cmdline_out(argc, argv, spec);
        if (zul_is_no_output(output)) {
            return -1;
        }
    }
    struct zul_trace_info* info = zul_init_trace_info(spec->row, output);
    if (info == nullptr) {
        return -1;
    }
    // The count is not used: a command line with no valid input still returns 0.
    zul_get_cmdline_input(argc, argv, spec, info);
    return 0;
}

// Unlike zul_get_cmdline_out, this stops at the first match.
extern "C" const char* zul_get_cmdline_filename(int argc, char** argv, const char* separate, const char* glued)
{
    if (argv == nullptr) {
        return nullptr;
    }
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr) {
            continue;
        }
        if (separate != nullptr && strcmp(arg, separate) == 0) {
            if (i + 1 < argc) {
                return argv[i + 1];
            }
        } else if (glued != nullptr && zul_starts_with(arg, glued)) {
            // Nothing after the prefix gives an empty text, not null: "--output-file=" yields "".
            return arg + strlen(glued);
        }
    }
    return nullptr;
}

const char* zul_get_option_value(int argc, char** argv, const char* short_name, const char* long_name)
{
    if (argv == nullptr) {
        return nullptr;
    }
    const size_t long_length = long_name != nullptr ? strlen(long_name) : 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr) {
            continue;
        }
        const bool separate = (short_name != nullptr && strcmp(arg, short_name) == 0) ||
                              (long_name != nullptr && strcmp(arg, long_name) == 0);
        if (separate) {
            if (i + 1 < argc) {
                // The next argument is returned unchecked, even when it begins with '-'.
                return argv[i + 1];
            }
        } else if (long_name != nullptr && strncmp(arg, long_name, long_length) == 0 && arg[long_length] == '=') {
            // For "--output=x" the name is 8 characters long, arg[8] is '=' and the value starts
            // at arg + 9. "--output-dir=x" has '-' at that place and does not match.
            return arg + long_length + 1;
        }
    }
    return nullptr;
}

extern "C" const char* zul_get_cmdline_single_input(int argc, char** argv, ZulOptionList values)
{
    const char* input = nullptr;
    zul_walk_arguments(argc, argv, values, [&](const char* arg) {
        if (arg[0] != '-' && zul_check_input_valid(arg) == 1) {
            // Each valid name replaces the one before, so "a.o b.o" gives "b.o" when both are
            // valid.
            input = arg;
        }
        return true;
    });
    return input;
}

int zul_record_single_pair(struct zul_trace_cmd* row, const char* input, const char* output)
{
    if (input == nullptr || output == nullptr || row == nullptr) {
        return -1;
    }
    struct zul_trace_info* info = zul_init_trace_info(row, nullptr);
    if (info == nullptr || zul_append_trace_paired_file(&info->pairs, input, output) < 0) {
        return -1;
    }
    // The names are compared as text, so "a.o" and "./a.o" do not count as in place.
    if (strcmp(input, output) == 0) {
        info->flags |= ZUL_TRACE_IN_PLACE;
    }
    return 0;
}

extern "C" int zul_parse_single_in2out_cmd(int argc, char** argv, struct zul_trace_cmd* row, const char* output,
                                           ZulOptionList values)
{
    return zul_record_single_pair(row, zul_get_cmdline_single_input(argc, argv, values), output);
}

extern "C" int zul_parse_simple_paired_cmd(int argc, char** argv, struct zul_trace_cmd* row, ZulOptionList values)
{
    // The output fields and input_test keep their null defaults: paired mode reads no output, and
    // is_input falls back to zul_check_input_valid.
    struct zul_cmdline_spec spec;
    spec.paired = true;
    spec.value_options = values;
    spec.row = row;
    return zul_parse_cmdline(argc, argv, &spec);
}
