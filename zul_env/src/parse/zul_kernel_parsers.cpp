/*
 * Tools of kernel and distribution builds: the x86 boot image builder
 * (arch/x86/boot/tools/build), sortextable and recordmcount (which rewrite
 * objects in place), pesign, and perl running the kernel's module signer or
 * Debian's dh_strip_nondeterminism.
 */
#include <string.h>

#include "child/zul_strip_list.h"
#include "parse/zul_cmdline_scan.h"
#include "parse/zul_parsers.h"
#include "trace/zul_trace_record.h"
#include "util/zul_path.h"
#include "util/zul_text.h"

namespace {

bool ends_with(const char* text, const char* suffix)
{
    size_t length = strlen(text);
    size_t suffix_length = strlen(suffix);
    // The lengths are compared first; otherwise a text shorter than the suffix would give a
    // pointer before its start.
    return length >= suffix_length && strcmp(text + length - suffix_length, suffix) == 0;
}

bool is_readable_operand(const char* arg)
{
    // Arguments beginning with '-' or '@' are ruled out by their first letter, even if a file of
    // that name exists.
    return arg != nullptr && arg[0] != '-' && arg[0] != '@' && zul_is_readable(arg);
}

/* Every readable operand is rewritten in place. */
int parse_in_place_operands(int argc, char** argv, struct zul_trace_cmd* row)
{
    if (argv == nullptr || row == nullptr) {
        return -1;
    }
    struct zul_trace_info* info = zul_init_trace_info(row, nullptr);
    if (info == nullptr) {
        return -1;
    }
    for (int i = 1; i < argc; ++i) {
        if (is_readable_operand(argv[i])) {
            // The same path is both input and output of the pair, because the tool writes its
            // result over the file it read.
            zul_append_trace_paired_file(&info->pairs, argv[i], argv[i]);
        }
    }
    // Set even when no operand was readable, so the record tells the kind of command in either
    // case.
    info->flags |= ZUL_TRACE_IN_PLACE;
    return 0;
}

/* perl ./scripts/sign-file ALGORITHM KEY CERTIFICATE MODULE: the readable
 * arguments are read, the last of them (the module) is signed. */
int zul_parse_sign_file_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    // Two rounds are needed, as the record is created with its output name, and the last readable
    // argument is known only after a full scan.
    const char* last = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] != nullptr && zul_is_readable(argv[i])) {
            last = argv[i];
        }
    }
    if (last == nullptr) {
        return -1;
    }
    struct zul_trace_info* info = zul_init_trace_info(row, last);
    if (info == nullptr) {
        return -1;
    }
    // For "perl ./scripts/sign-file sha512 key.pem cert.x509 mod.ko" the script, key, certificate
    // and module are inputs if readable, and mod.ko is also the output. The word "sha512" drops
    // out unless a file has that name.
    for (int i = 1; i < argc; ++i) {
        if (argv[i] != nullptr && zul_is_readable(argv[i])) {
            zul_append_trace_file(&info->inputs, argv[i], 0);
        }
    }
    return 0;
}

}  // namespace

extern "C" int zul_parse_build_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    // Comparing only the end of argv[0] accepts both relative and absolute calls, and refuses
    // other programs that are merely called "build".
    if (argv == nullptr || row == nullptr || argc < 2 || argv[0] == nullptr ||
        !ends_with(argv[0], "arch/x86/boot/tools/build")) {
        return -1;
    }
    // The last argument is the output and is not tested for being readable, since it may not exist
    // yet. The loop below stops before it, so an image left by an earlier build is not taken for
    // an input.
    struct zul_trace_info* info = zul_init_trace_info(row, argv[argc - 1]);
    if (info == nullptr) {
        return -1;
    }
    for (int i = 1; i < argc - 1; ++i) {
        if (argv[i] != nullptr && zul_is_readable(argv[i])) {
            zul_append_trace_file(&info->inputs, argv[i], 0);
        }
    }
    return 0;
}

extern "C" int zul_parse_sortextable_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    return parse_in_place_operands(argc, argv, row);
}

extern "C" int zul_parse_recordmcount_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    return parse_in_place_operands(argc, argv, row);
}

extern "C" int zul_parse_pesign_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    // Each file may be given by the short or the long spelling of its option.
    return zul_record_single_pair(row, zul_get_option_value(argc, argv, "-i", "--in"),
                                  zul_get_option_value(argc, argv, "-o", "--out"));
}

extern "C" int zul_parse_perl_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    if (argv == nullptr || row == nullptr || argc < 2 || argv[1] == nullptr) {
        return -1;
    }
    // An exact comparison: the signer is recognised only under this relative path, as called from
    // the top of the kernel tree.
    if (strcmp(argv[1], "./scripts/sign-file") == 0) {
        return zul_parse_sign_file_cmd(argc, argv, row);
    }
    // All three arguments must match exactly. Other perl commands end with 0 and an untouched row:
    // they count as handled, with no files to record.
    if (argc == 3 && strcmp(argv[1], "-w") == 0 && argv[2] != nullptr &&
        strcmp(argv[2], "/usr/bin/dh_strip_nondeterminism") == 0) {
        return zul_parse_dh_strip_cmd(row);
    }
    return 0;
}
