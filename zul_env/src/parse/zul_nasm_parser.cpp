/*
 * The Netwide Assembler (nasm). With -o the output is named; without it,
 * nasm writes each source's output beside it, named after the source
 * without its suffix plus the extension of the output format (-f): none
 * for bin (the default), ".obj" for obj, win32 and win64, ".ith", ".srec"
 * and ".dbg" for those formats, ".o" for the others (elf, coff, macho ...).
 */
#include <stdlib.h>
#include <string.h>

#include "classify/zul_file_type.h"
#include "parse/zul_cmdline_scan.h"
#include "parse/zul_parsers.h"
#include "trace/zul_trace_record.h"
#include "util/zul_path.h"
#include "util/zul_text.h"

namespace {

/* Options of nasm whose next argument is their value (-MG, -MP and -M take
 * none). */
const char* const zul_nasm_ignore_param_value[] = {"-@", "-o", "-O", "-D", "-d", "-f", "-F", "-i", "-I", "-l",
                                                   "-MF", "-MD", "-MT", "-MQ", "-P", "-p", "-U", "-u", "-X",
                                                   "-Z"};

struct FormatExtension {
    const char* format;
    const char* extension;
};

const FormatExtension kFormatExtensions[] = {
    {"bin", ""}, {"obj", ".obj"}, {"win32", ".obj"}, {"win64", ".obj"},
    {"ith", ".ith"}, {"srec", ".srec"}, {"dbg", ".dbg"}};

int is_nasm_input(const char* arg)
{
    return zul_check_input_valid(arg) == 1 && zul_is_source_file(zul_input_file_type(arg)) == 1 ? 1 : 0;
}

/* The output extension of the format the command asks for. */
const char* output_extension(int argc, char** argv)
{
    const char* format = "bin";
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) {
            continue;
        }
        if (strcmp(argv[i], "-f") == 0 && i + 1 < argc && argv[i + 1] != nullptr) {
            format = argv[++i];
        } else if (zul_starts_with(argv[i], "-f") && argv[i][2] != '\0') {
            format = argv[i] + 2;
        }
    }
    for (const FormatExtension& row : kFormatExtensions) {
        if (strcmp(row.format, format) == 0) {
            return row.extension;
        }
    }
    return ".o";
}

}  // namespace

extern "C" int zul_parse_nasm_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    if (argv == nullptr || row == nullptr) {
        return -1;
    }
    struct zul_cmdline_spec spec;
    spec.value_options = zul_options(zul_nasm_ignore_param_value);
    spec.input_test = is_nasm_input;
    spec.row = row;
    spec.output_option = "-o";
    spec.glued_output = "-o";
    if (zul_get_cmdline_out(argc, argv, &spec) != nullptr) {
        if (zul_parse_cmdline(argc, argv, &spec) != 0) {
            return -1;
        }
        row->state.trace->flags |= ZUL_TRACE_COMPILER_OUT;
        return 0;
    }
    spec.paired = true;
    if (zul_parse_cmdline(argc, argv, &spec) != 0) {
        return -1;
    }
    const char* extension = output_extension(argc, argv);
    for (struct zul_trace_pair* pair = row->state.trace->pairs; pair != nullptr; pair = pair->next) {
        char* named = zul_change_filename_suffix(pair->in, extension);
        if (named == nullptr) {
            continue;
        }
        // The output lies beside the source, in its folder.
        const char* base = zul_base_name(pair->in);
        size_t folder = static_cast<size_t>(base - pair->in);
        char* placed = static_cast<char*>(zul_malloc_and_init(static_cast<long>(folder + strlen(named) + 1)));
        if (placed != nullptr) {
            memcpy(placed, pair->in, folder);
            memcpy(placed + folder, named, strlen(named));
            free(pair->out);
            pair->out = placed;
        }
        free(named);
    }
    return 0;
}
