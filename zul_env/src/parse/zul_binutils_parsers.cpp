/*
 * The object-file tools of the binutils: strip, objcopy, elfedit and
 * ranlib. Most of them rewrite their files in place (pairs of a file with
 * itself) unless an output is named.
 */
#include <stdlib.h>
#include <string.h>

#include "classify/program_groups.h"
#include "parse/zul_cmdline_scan.h"
#include "parse/zul_parsers.h"
#include "trace/zul_trace_record.h"
#include "util/zul_path.h"
#include "util/zul_text.h"

namespace {

const char* const kStripValueOptions[] = {
    "-I", "-O", "-F", "-R", "-K", "-N", "-o", "--input-target", "--output-target", "--target",
    "--remove-section", "--remove-relocations", "--strip-symbol", "--keep-symbol", "--output-file"};

const char* const kObjcopyValueOptions[] = {
    "-I", "-O", "-B", "-F", "-j", "-R", "-N", "-K", "-L", "-G", "-W", "-i", "--input-target",
    "--output-target", "--binary-architecture", "--target", "--only-section", "--remove-section",
    "--remove-relocations", "--strip-symbol", "--strip-unneeded-symbol", "--keep-symbol", "--localize-symbol",
    "--globalize-symbol", "--keep-global-symbol", "--weaken-symbol", "--keep-symbols", "--localize-symbols",
    "--globalize-symbols", "--keep-global-symbols", "--weaken-symbols"};

const char* const kElfeditValueOptions[] = {"-e", "-L", "-o"};

const char* const kRanlibValueOptions[] = {"--plugin"};

/* The file of a section option's value NAME=FILE: the text after '='. When
 * the value has no '=', the file is the next argument (and *i moves on). */
const char* section_file(int argc, char** argv, int* i, const char* value)
{
    const char* equal = strchr(value, '=');
    if (equal != nullptr) {
        return equal + 1;
    }
    if (*i + 1 < argc) {
        return argv[++*i];
    }
    return nullptr;
}

/* The value of a long option of objcopy: "--NAME X" (moving *i) or
 * "--NAME=X"; null when arg is not the option. */
const char* long_value(int argc, char** argv, int* i, const char* name)
{
    const char* arg = argv[*i];
    size_t length = strlen(name);
    if (strncmp(arg, name, length) != 0) {
        return nullptr;
    }
    if (arg[length] == '=') {
        return arg + length + 1;
    }
    if (arg[length] == '\0' && *i + 1 < argc) {
        return argv[++*i];
    }
    return nullptr;
}

void add_readable(struct zul_trace_file** list, const char* path)
{
    if (path != nullptr && zul_is_readable(path)) {
        zul_append_trace_file(list, path, 0);
    }
}

}  // namespace

extern "C" int zul_parse_strip_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    const ZulOptionList values = zul_options(kStripValueOptions);
    const char* output = zul_get_cmdline_filename(argc, argv, "-o", "--output-file=");
    if (output == nullptr) {
        output = zul_get_cmdline_filename(argc, argv, "--output-file", nullptr);
    }
    if (output != nullptr) {
        return zul_parse_single_in2out_cmd(argc, argv, row, output, values);
    }
    return zul_parse_simple_paired_cmd(argc, argv, row, values);
}

extern "C" int zul_parse_objcopy_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    if (argv == nullptr || row == nullptr || argc < 2) {
        return -1;
    }
    const char* output = argv[argc - 1];
    if (output == nullptr || output[0] == '-' || output[0] == '@') {
        return -1;
    }
    const bool output_exists = zul_is_readable(output);
    struct zul_trace_info* info = zul_init_trace_info(row, output);
    if (info == nullptr) {
        return -1;
    }
    const ZulOptionList values = zul_options(kObjcopyValueOptions);
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr) {
            continue;
        }
        const char* value;
        if ((value = long_value(argc, argv, &i, "--add-gnu-debuglink")) != nullptr) {
            add_readable(&info->inputs, value);
        } else if ((value = long_value(argc, argv, &i, "--add-section")) != nullptr ||
                   (value = long_value(argc, argv, &i, "--update-section")) != nullptr) {
            add_readable(&info->inputs, section_file(argc, argv, &i, value));
        } else if ((value = long_value(argc, argv, &i, "--dump-section")) != nullptr) {
            // objcopy writes the section into that file.
            const char* file = section_file(argc, argv, &i, value);
            if (file != nullptr) {
                zul_append_trace_file(&info->outputs, file, 0);
            }
        } else if (values.contains(arg)) {
            ++i;
        } else if (arg[0] != '-' && arg[0] != '@') {
            add_readable(&info->inputs, arg);
        }
    }
    if (output_exists) {
        info->flags |= ZUL_TRACE_IN_PLACE;
    }
    return 0;
}

extern "C" int zul_parse_elfedit_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    if (zul_parse_simple_paired_cmd(argc, argv, row, zul_options(kElfeditValueOptions)) != 0) {
        return -1;
    }
    struct zul_trace_info* info = row->state.trace;
    const char* last = argv[argc - 1];
    if (info->pairs != nullptr && last != nullptr && strcmp(last, info->pairs->in) != 0) {
        char* replaced = zul_copy_string(last);
        if (replaced != nullptr) {
            free(info->pairs->in);
            info->pairs->in = replaced;
            info->flags = 0;
        }
    }
    return 0;
}

/* gcc-ranlib hands its command line to the real ranlib, its child, which
 * rewrites the archive: the wrapper takes over the child's rows. */
extern "C" int zul_parse_ranlib_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    const int result = zul_parse_simple_paired_cmd(argc, argv, row, zul_options(kRanlibValueOptions));
    if (result == 0 && row->state.trace != nullptr && zul_is_gcc_archive_wrapper(argv[0]) == 1) {
        row->state.trace->flags |= ZUL_TRACE_CHILD_WRITES;
    }
    return result;
}
