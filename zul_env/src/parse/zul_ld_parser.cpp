/*
 * The linker's command line (ld, lld, ld.lld, ld.gold, ld.bfd): its output,
 * its inputs with the libraries resolved (parse/zul_ld_inputs.h), and the
 * map file that ZUL_LD_MAP_PATH asks for.
 */
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "bounded/bounded.h"

#include "classify/zul_file_type.h"
#include "parse/zul_cmdline_scan.h"
#include "parse/zul_ld_inputs.h"
#include "parse/zul_parsers.h"
#include "parse/zul_response_file.h"
#include "trace/zul_trace_record.h"
#include "util/zul_path.h"
#include "util/zul_text.h"

namespace {

/* Options of the linker whose next argument is their value. */
const char* const kLdValueOptions[] = {
    "-o", "-O", "-a", "-A", "-b", "-c", "-e", "-f", "-F", "-G", "-h", "-I", "-l", "-L", "-m", "-R", "-T",
    "-dT", "-u", "-y", "-Y", "-z", "-assert", "-plugin", "--depaudit", "--exclude-libs",
    "--exclude-modules-for-implib", "--exclude-symbols", "--heap", "--image-base", "--major-image-version",
    "--major-os-version", "--major-subsystem-version", "--minor-image-version", "--minor-os-version",
    "--minor-subsystem-version", "--output-def", "--dll-search-prefix", "--stack", "--subsystem", "--dsbt-size",
    "--dsbt-index", "--bank-window", "-dynamic-linker"};

/* Options after which -l takes archives only, and those that end that. */
const char* const kLdStaticOptions[] = {"-static", "-Bstatic", "-dn", "-non_shared", "--static"};
const char* const kLdDynamicOptions[] = {"-Bdynamic", "-dy", "-call_shared"};

/* A library of a -l option; with archives only, its archive by name. */
void append_library(struct zul_ld_lists* lists, const char* name, bool archives_only)
{
    if (!archives_only || name[0] == ':') {
        zul_append_trace_lib(lists, name);
        return;
    }
    char archive[PATH_MAX];
    if (sprintf_s(archive, sizeof archive, ":lib%s.a", name) >= 0) {
        zul_append_trace_lib(lists, archive);
    }
}

/* The value of an option written as "OPTION X", "OPTIONX" (glued, when
 * allowed) or "LONG=X"; *i moves past a separate value. Null when the
 * argument is not that option. */
const char* option_value(int argc, char** argv, int* i, const char* option, bool glued, const char* long_glued)
{
    const char* arg = argv[*i];
    if (strcmp(arg, option) == 0) {
        if (*i + 1 >= argc) {
            return nullptr;
        }
        return argv[++*i];
    }
    if (glued && zul_starts_with(arg, option)) {
        return arg + strlen(option);
    }
    if (long_glued != nullptr && zul_starts_with(arg, long_glued)) {
        return arg + strlen(long_glued);
    }
    return nullptr;
}

bool is_dependency_file(const char* path)
{
    const char* dot = strrchr(path, '.');
    return dot != nullptr && zul_suffix_file_type(dot) == ZUL_FILE_DEPENDENCY;
}

/* The map options: the folder of ZUL_LD_MAP_PATH and the command's own
 * -Map file, kept in the row for the end of the process. */
void take_map_options(int argc, char** argv, struct zul_trace_cmd* row)
{
    const char* folder = getenv("ZUL_LD_MAP_PATH");
    if (folder == nullptr || folder[0] == '\0' || zul_check_dir_exist(folder) != 0) {
        return;
    }
    const char* user_map = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr || !zul_starts_with(argv[i], "-Map")) {
            continue;
        }
        if (strcmp(argv[i], "-Map") == 0) {
            user_map = i + 1 < argc ? argv[i + 1] : nullptr;
        } else {
            user_map = strlen(argv[i]) > 5 ? argv[i] + 5 : nullptr;
        }
    }
    free(row->state.ld_map_dir);
    free(row->state.user_map_file);
    row->state.ld_map_dir = zul_copy_string(folder);
    row->state.user_map_file = zul_copy_string(user_map);
}

}  // namespace

extern "C" int zul_get_ld_input_file(int argc, char** argv, struct zul_ld_lists* lists)
{
    if (argv == nullptr || lists == nullptr) {
        return -1;
    }
    // After -static (or -Bstatic and its other spellings) the linker takes
    // only archives for -l, as if each were -l:libNAME.a, up to -Bdynamic.
    bool archives_only = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr) {
            continue;
        }
        if (zul_options(kLdStaticOptions).contains(arg) || zul_options(kLdDynamicOptions).contains(arg)) {
            archives_only = zul_options(kLdStaticOptions).contains(arg);
            continue;
        }
        if (strcmp(arg, "-MD") == 0 && i + 1 < argc && argv[i + 1] != nullptr && is_dependency_file(argv[i + 1])) {
            ++i;
            continue;
        }
        if (strcmp(arg, "-Map") == 0) {
            ++i;  // the map file is written, not read
            continue;
        }
        const char* value;
        if ((value = option_value(argc, argv, &i, "-T", false, "--script=")) != nullptr ||
            (value = option_value(argc, argv, &i, "--script", false, nullptr)) != nullptr) {
            zul_parse_script_file(lists, value);
        } else if ((value = option_value(argc, argv, &i, "-L", true, "--library-path=")) != nullptr ||
                   (value = option_value(argc, argv, &i, "--library-path", false, nullptr)) != nullptr) {
            zul_append_trace_path(lists, value);
        } else if ((value = option_value(argc, argv, &i, "-l", true, "--library=")) != nullptr ||
                   (value = option_value(argc, argv, &i, "--library", false, nullptr)) != nullptr) {
            append_library(lists, value, archives_only);
        } else if (zul_options(kLdValueOptions).contains(arg)) {
            ++i;
        } else if (strchr(arg, '.') != nullptr && !zul_starts_with(arg, "/tmp/") && zul_check_input_valid(arg) == 1) {
            zul_append_trace_file(&lists->input, arg, 0);
        }
    }
    return 0;
}

extern "C" int zul_parse_ld_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    if (argv == nullptr || row == nullptr) {
        return -1;
    }
    ZulExpandedArgs args(argc, argv);
    const int count = args.argc();
    char** vector = args.argv();
    take_map_options(count, vector, row);

    struct zul_ld_lists lists = {};
    const char* output = nullptr;
    for (int i = 1; i < count; ++i) {
        const char* arg = vector[i];
        if (arg == nullptr) {
            continue;
        }
        if (lists.sysroot == nullptr && zul_starts_with(arg, "--sysroot=")) {
            lists.sysroot = zul_copy_string(arg + 10);
        }
        if (strcmp(arg, "-o") == 0 && i + 1 < count) {
            output = vector[i + 1];
        } else if (zul_starts_with(arg, "--output=")) {
            output = arg + 9;
        }
    }
    if (zul_is_no_output(output)) {
        zul_free_ld_lists(&lists);
        return -1;
    }
    zul_get_ld_input_file(count, vector, &lists);
    zul_resolve_ld_libs(&lists);
    struct zul_trace_info* info = zul_init_trace_info(row, output);
    if (info != nullptr) {
        for (struct zul_trace_file* input = lists.input; input != nullptr; input = input->next) {
            zul_copy_trace_file(&info->inputs, input);
        }
    }
    zul_free_ld_lists(&lists);
    return info != nullptr ? 0 : -1;
}
