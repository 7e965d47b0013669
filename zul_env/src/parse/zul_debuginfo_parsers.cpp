/*
 * The debug-information tools: dwz (with its shared multifile),
 * sepdebugcrcfix and debugedit. They rewrite their files in place unless an
 * output is named.
 */
#include "parse/zul_cmdline_scan.h"
#include "parse/zul_parsers.h"
#include "trace/zul_trace_record.h"
#include "util/zul_path.h"

namespace {

const char* const kDwzValueOptions[] = {"-l", "-L", "-m", "-M", "-o", "--multifile-name", "--output",
                                        "--low-mem-die-limit", "--max-die-limit"};

}  // namespace

extern "C" int zul_parse_dwz_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    const ZulOptionList values = zul_options(kDwzValueOptions);
    const char* output = zul_get_output_option(argc, argv, "--output");
    // A named output means one pair, made of the last valid input and that output, and the
    // function returns before the multifile lookup.
    if (output != nullptr) {
        return zul_parse_single_in2out_cmd(argc, argv, row, output, values);
    }
    if (zul_parse_simple_paired_cmd(argc, argv, row, values) != 0) {
        return -1;
    }
    const char* multifile = zul_get_option_value(argc, argv, "-m", "--multifile");
    // The pairs are recorded by now, so failing to get the record here skips only the flag and the
    // result stays 0.
    if (multifile != nullptr && zul_init_trace_info(row, multifile) != nullptr) {
        row->state.trace->flags |= ZUL_TRACE_MULTIFILE;
    }
    return 0;
}

extern "C" int zul_parse_sepdebugcrcfix_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    // With an empty list no option takes a value, so every argument without a leading '-' is
    // tested as an input.
    return zul_parse_simple_paired_cmd(argc, argv, row, ZulOptionList{});
}

extern "C" int zul_parse_debugedit_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    if (argv == nullptr || row == nullptr || argc < 2) {
        return -1;
    }
    // Only the last argument is taken as the file; argc is at least 2 here, so it cannot be the
    // program name. Passing it as both sides makes zul_record_single_pair set the in-place flag.
    const char* file = argv[argc - 1];
    if (file == nullptr || file[0] == '-' || !zul_is_readable(file)) {
        return -1;
    }
    return zul_record_single_pair(row, file, file);
}
