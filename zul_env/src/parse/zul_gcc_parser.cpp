/*
 * The compiler driver's parser (see zul_gcc_parser.h).
 */
#include "parse/zul_gcc_parser.h"

#include <stdlib.h>
#include <string.h>

#include "classify/zul_file_type.h"
#include "parse/zul_cmdline_scan.h"
#include "parse/zul_response_file.h"
#include "trace/zul_trace_record.h"
#include "util/zul_path.h"
#include "util/zul_text.h"

namespace {

/* Options of the driver whose next argument is their value. "-MD" is not
 * one of them: it takes no value, and the source after it is an input. */
const char* const zul_gcc_ignore_param_value[] = {
    "-o", "-A", "-B", "-I", "-D", "-z", "-x", "-T", "-u", "-U", "-V", "-l", "-G",
    "-arch", "-aux-info", "-idirafter", "-include", "-imacros", "-iprefix", "-iwithprefix",
    "-iwithprefixbefore", "-isystem", "-iquote", "-imultilib", "-isysroot", "-Xpreprocessor",
    "-Xassembler", "-Xclang", "-Xlinker", "-auxbase", "-auxbase-strip", "-dumpbase", "--param",
    "-MT", "-MQ", "-MF", "-soname", "-Xlinker", "--version-script"};

/* The suffix type of a path, without asking the file command: headers and
 * objects are known by their suffix alone. */
int32_t suffix_type(const char* path)
{
    // The last dot of the whole string decides: "a.b.o" is judged by ".o". A path without a dot
    // has no suffix to look up and counts as ZUL_FILE_OTHER.
    const char* dot = strrchr(path, '.');
    return dot != nullptr ? zul_suffix_file_type(dot) : ZUL_FILE_OTHER;
}

/* "%s/%s" of a folder and a name, in new memory. */
char* join_path(const char* folder, const char* name)
{
    // The joined path takes two appends, so the half-built "folder/" is freed whether or not the
    // second one worked. A null from either step comes back as null, and the caller owns the
    // result.
    char* with_slash = zul_append_filename_suffix(folder, "/");
    if (with_slash == nullptr) {
        return nullptr;
    }
    char* joined = zul_append_filename_suffix(with_slash, name);
    free(with_slash);
    return joined;
}

}  // namespace

extern "C" int zul_gcc_check_input_valid(const char* path)
{
    if (path == nullptr) {
        return -1;
    }
    // Objects are turned away by suffix before zul_check_input_valid is asked, so "a.o" gives 0
    // even when the file exists. The other answers of that function are folded to 0 or 1 below; -1
    // is left to mean a null path.
    if (suffix_type(path) == ZUL_FILE_OBJECT) {
        return 0;
    }
    return zul_check_input_valid(path) == 1 ? 1 : 0;
}

extern "C" int zul_gcc_output_name_valid(const char* name)
{
    if (name == nullptr) {
        return -1;
    }
    // The conditional binds more loosely than ||, so either name gives 0 and other names give 1.
    return strcmp(name, "-") == 0 || strcmp(name, "/dev/null") == 0 ? 0 : 1;
}

extern "C" int get_gcc_parse_mode(int argc, char** argv)
{
    bool preprocess = false;
    bool compile = false;
    bool assemble = false;
    for (int i = 1; i < argc && argv != nullptr; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr) {
            continue;
        }
        // A named output settles the mode wherever it stands, so the loop returns at once. The
        // other options are only noted, because a later -o must still win: "-c a.c -o a.o" is mode
        // 0, although -c came first.
        if (zul_starts_with(arg, "-o")) {
            return ZUL_GCC_OUTPUT_NAMED;
        }
        preprocess = preprocess || strcmp(arg, "-E") == 0;
        compile = compile || strcmp(arg, "-c") == 0;
        assemble = assemble || strcmp(arg, "-S") == 0;
    }
    // -E is tested before -c, since the driver then stops after preprocessing: "-E -c a.c" makes
    // no object, and none may be recorded.
    if (preprocess) {
        return ZUL_GCC_NO_FILES;
    }
    if (compile) {
        return ZUL_GCC_COMPILE;
    }
    return assemble ? ZUL_GCC_ASSEMBLY : ZUL_GCC_NO_FILES;
}

extern "C" char* zul_get_gcc_output_name(const char* input, int mode)
{
    if (input == nullptr || (mode != ZUL_GCC_COMPILE && mode != ZUL_GCC_ASSEMBLY)) {
        return nullptr;
    }
    // In mode 1 "a.c" gives "a.o", in mode 2 "a.s"; "a.h" gives "a.h.gch" in both. An object file
    // is not compiled, so it has no output name.
    switch (suffix_type(input)) {
    case ZUL_FILE_HEADER:
        return zul_append_filename_suffix(input, ".gch");
    case ZUL_FILE_OBJECT:
        return nullptr;
    default:
        return zul_change_filename_suffix(input, mode == ZUL_GCC_COMPILE ? ".o" : ".s");
    }
}

namespace {

/* Names the output of every pair for mode 1 or 2, put into output_dir
 * ("%s/%s") when it is not null. */
int name_compile_outputs(int mode, struct zul_trace_info* info, const char* output_dir)
{
    if (info == nullptr || (mode != ZUL_GCC_COMPILE && mode != ZUL_GCC_ASSEMBLY)) {
        return -1;
    }
    for (struct zul_trace_pair* pair = info->pairs; pair != nullptr; pair = pair->next) {
        char* name = zul_get_gcc_output_name(pair->in, mode);
        // A pair without an output name skips the join, as join_path needs both parts. The joined
        // path is a new string, so the bare name is freed; if the join fails, the name becomes
        // null.
        if (name != nullptr && output_dir != nullptr) {
            char* placed = join_path(output_dir, name);
            free(name);
            name = placed;
        }
        // The pair owns its output name. The old one is freed before it is replaced, so naming the
        // same record again leaks nothing, and a pair that yields no name ends with a null output.
        free(pair->out);
        pair->out = name;
    }
    return 0;
}

}  // namespace

extern "C" int zul_parse_gcc_multi_output_file(int mode, struct zul_trace_info* info)
{
    return name_compile_outputs(mode, info, nullptr);
}

int zul_parse_compiler_command(int argc, char** argv, struct zul_trace_cmd* row, const ZulCompilerDialect& dialect)
{
    if (argv == nullptr || row == nullptr) {
        return -1;
    }
    // The mode is read from the expanded vector, not from the caller's, so that a -c or -o written
    // inside a response file counts.
    ZulExpandedArgs args(argc, argv);
    const int mode = get_gcc_parse_mode(args.argc(), args.argv());
    if (mode == ZUL_GCC_NO_FILES) {
        return 0;
    }
    struct zul_cmdline_spec spec;
    spec.value_options = dialect.value_options;
    spec.row = row;
    if (mode == ZUL_GCC_OUTPUT_NAMED) {
        // With a named output the input test is fixed, whatever the dialect says:
        // compile_input_test applies to the paired modes only.
        spec.output_option = "-o";
        spec.glued_output = dialect.glued_output;
        spec.input_test = zul_gcc_check_input_valid;
        if (zul_parse_cmdline(args.argc(), args.argv(), &spec) != 0) {
            return -1;
        }
        // The flag goes on the record reached through the row, so it is set only after the scan
        // has succeeded.
        row->state.trace->flags |= ZUL_TRACE_COMPILER_OUT;
        return 0;
    }
    // Each source has an output of its own here, so the scan builds pairs. Their outputs are named
    // afterwards by name_compile_outputs, which walks that same list.
    spec.paired = true;
    spec.input_test = dialect.compile_input_test;
    if (zul_parse_cmdline(args.argc(), args.argv(), &spec) != 0) {
        return -1;
    }
    // The folder stays null for a dialect without such an option, and the outputs then keep the
    // names derived from their sources.
    const char* output_dir = nullptr;
    if (dialect.output_dir_option != nullptr) {
        output_dir = zul_get_cmdline_filename(args.argc(), args.argv(), nullptr, dialect.output_dir_option);
    }
    return name_compile_outputs(mode, row->state.trace, output_dir);
}

extern "C" int zul_parse_gcc_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    ZulCompilerDialect gcc;
    gcc.value_options = zul_options(zul_gcc_ignore_param_value);
    gcc.glued_output = "-o";
    gcc.compile_input_test = zul_gcc_check_input_valid;
    return zul_parse_compiler_command(argc, argv, row, gcc);
}

extern "C" struct zul_trace_file* zul_get_gcc_lib_path(int argc, char** argv)
{
    struct zul_trace_file* folders = nullptr;
    for (int i = 1; i < argc && argv != nullptr; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr || !zul_starts_with(arg, "-L")) {
            continue;
        }
        // "-L/usr/lib" yields the text after the two letters. A bare "-L" takes the next argument
        // and moves i past it, so the value is not read as an option itself. A bare "-L" at the
        // end yields null and is skipped.
        const char* folder = arg[2] != '\0' ? arg + 2 : (i + 1 < argc ? argv[++i] : nullptr);
        if (folder != nullptr && zul_is_readable(folder)) {
            zul_append_trace_file(&folders, folder, 0);
        }
    }
    return folders;
}
