/*
 * The elfutils tools: eu-strip (with its separate debug file),
 * eu-elfcompress and eu-unstrip.
 */
#include <stdlib.h>
#include <string.h>

#include "parse/zul_cmdline_scan.h"
#include "parse/zul_parsers.h"
#include "trace/zul_trace_record.h"
#include "util/zul_path.h"
#include "util/zul_text.h"

namespace {

// "-f" and "-o" are listed so that the debug file and the output are not mistaken for the file to
// strip.
const char* const kEuStripValueOptions[] = {"-o", "--output", "--remove-section", "--keep-section", "-R", "-F", "-f"};

// In "-t zlib a.so" the listed "-t" hides "zlib", leaving a.so as the only operand.
const char* const kEuElfcompressValueOptions[] = {"-n", "-t", "-o", "--name", "--type", "--output"};

/* The first readable argument that does not begin with '-', skipping the
 * values of the listed options. */
const char* first_readable_operand(int argc, char** argv, ZulOptionList values)
{
    const char* found = nullptr;
    zul_walk_arguments(argc, argv, values, [&](const char* arg) {
        if (arg[0] != '-' && zul_is_readable(arg)) {
            found = arg;
        }
        // Returning false once a name is found ends the walk, so the first readable operand wins,
        // whereas zul_get_cmdline_single_input keeps the last.
        return found == nullptr;
    });
    return found;
}

}  // namespace

// With neither -o nor -f, each valid input is paired with itself. With -o, one input is paired
// with the output. With -f, the debug file and the input go into the file lists, in addition to
// the pair if -o is given too.
extern "C" int zul_parse_eu_strip_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    if (argv == nullptr || row == nullptr) {
        return -1;
    }
    const ZulOptionList values = zul_options(kEuStripValueOptions);
    const char* output = zul_get_output_option(argc, argv, "--output");
    const char* debug = zul_get_cmdline_filename(argc, argv, "-f", nullptr);
    if (output == nullptr && debug == nullptr) {
        return zul_parse_simple_paired_cmd(argc, argv, row, values);
    }
    const char* input = first_readable_operand(argc, argv, values);
    if (input == nullptr) {
        return -1;
    }
    if (output != nullptr && zul_record_single_pair(row, input, output) != 0) {
        return -1;
    }
    struct zul_trace_info* info = zul_init_trace_info(row, nullptr);
    if (info == nullptr) {
        return -1;
    }
    // For "-f a.debug a.so" the outputs are a.debug and a.so, and the input is a.so. The name
    // comparison keeps the input from being appended as an output again when -f names the same
    // file.
    if (debug != nullptr) {
        zul_append_trace_file(&info->outputs, debug, 0);
        zul_append_trace_file(&info->inputs, input, 0);
        // Without -o the input itself is stripped in place.
        if (output == nullptr && strcmp(debug, input) != 0) {
            zul_append_trace_file(&info->outputs, input, 0);
        }
        info->flags |= ZUL_TRACE_IN_PLACE;
    }
    return 0;
}

extern "C" int zul_parse_eu_elfcompress_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    const ZulOptionList values = zul_options(kEuElfcompressValueOptions);
    const char* output = zul_get_output_option(argc, argv, "--output");
    // A named output limits the record to one pair; without it every valid input is paired with
    // itself.
    if (output != nullptr) {
        return zul_parse_single_in2out_cmd(argc, argv, row, output, values);
    }
    return zul_parse_simple_paired_cmd(argc, argv, row, values);
}

extern "C" int zul_parse_eu_unstrip_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    if (argv == nullptr || row == nullptr || argc <= 3) {
        return -1;
    }
    // Both files are taken by position from the end: in "eu-unstrip -o out a.so a.debug" argc is
    // 5, so argv[3] is a.so and argv[4] is a.debug.
    const char* stripped = argv[argc - 2];
    const char* debug = argv[argc - 1];
    // The null tests must stay first, since the later ones read the first character of each name.
    if (stripped == nullptr || debug == nullptr || stripped[0] == '-' || debug[0] == '-' ||
        !zul_is_readable(stripped) || !zul_is_readable(debug)) {
        return -1;
    }
    struct zul_trace_info* info = zul_init_trace_info(row, nullptr);
    if (info == nullptr) {
        return -1;
    }
    const char* output = zul_get_output_option(argc, argv, "--output");
    const char* folder = zul_get_cmdline_filename(argc, argv, "-d", "--output-directory=");
    if (output != nullptr) {
        zul_append_trace_file(&info->outputs, output, 0);
    }
    if (folder != nullptr) {
        size_t length = strlen(folder);
        // The folder needs exactly one joining slash: "out" becomes "out/", while "out/" is only
        // copied. Appending "a.so" then gives "out/a.so".
        char* with_slash = length > 0 && folder[length - 1] == '/' ? zul_copy_string(folder)
                                                                   : zul_append_filename_suffix(folder, "/");
        char* placed = with_slash != nullptr ? zul_append_filename_suffix(with_slash, stripped) : nullptr;
        if (placed != nullptr) {
            zul_append_trace_file(&info->outputs, placed, 0);
        }
        // Both texts are owned here. Either may be null after a failed step, which free accepts;
        // the output is then left out and parsing goes on.
        free(placed);
        free(with_slash);
    }
    // With no destination named, the debug file is the one rewritten, so it is listed as an output
    // here and as an input below.
    if (output == nullptr && folder == nullptr) {
        zul_append_trace_file(&info->outputs, debug, 0);
        info->flags |= ZUL_TRACE_IN_PLACE;
    }
    zul_append_trace_file(&info->inputs, stripped, 0);
    zul_append_trace_file(&info->inputs, debug, 0);
    return 0;
}
