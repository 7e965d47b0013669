/*
 * The archiver (ar, and armar, which reads the same command line).
 *
 * The operation is given by key letters: the first argument that does not
 * begin with '-', or arguments of single-dash letters. d, m, q, r and s
 * change the archive, which is then an output (and an input when it exists
 * already, the in-place case); x extracts members, which are outputs of the
 * archive. The modifiers a, b and i put the relative member before the
 * archive name, and N a count: those arguments are not files.
 *
 * GCC's wrapper gcc-ar reads the same command line and hands it to the
 * real ar, its child, which writes the archive: the wrapper's record takes
 * over the rows of the child's outputs, as the compiler driver takes over
 * those of its linker, so the archive has one row.
 */
#include <stdlib.h>
#include <string.h>

#include "classify/program_groups.h"
#include "parse/zul_parsers.h"
#include "parse/zul_response_file.h"
#include "trace/zul_trace_record.h"
#include "util/zul_path.h"
#include "util/zul_text.h"

namespace {

enum class ArOperation { None, Modify, Extract };

/* What the key letters and the arguments of one command say. */
struct ArCommand {
    bool operation_seen = false;  // the first option (the key letters) was read
    bool modify = false;          // d, m, q, r
    bool symbol_index = false;    // s alone also writes the archive
    bool extract = false;         // x
    bool relative_member = false; // a, b, i: a member name before the archive
    bool count = false;           // N: a count before the archive
    char** files = nullptr;       // pointers into the argument vector
    int file_count = 0;

    ArOperation operation() const
    {
        if (modify) {
            return ArOperation::Modify;
        }
        if (extract) {
            return ArOperation::Extract;
        }
        return symbol_index ? ArOperation::Modify : ArOperation::None;
    }
};

/* Reads the key letters of one argument. */
void zul_get_p_keyletter(const char* letters, ArCommand* command)
{
    for (const char* c = letters; *c != '\0'; ++c) {
        switch (*c) {
        case 'd': case 'm': case 'q': case 'r':
            command->modify = true;
            break;
        case 's':
            command->symbol_index = true;
            break;
        case 'x':
            command->extract = true;
            break;
        case 'a': case 'b': case 'i':
            command->relative_member = true;
            break;
        case 'N':
            command->count = true;
            break;
        default:
            break;
        }
    }
    command->operation_seen = true;
}

/* Sorts the arguments into options, key letters and files. */
int zul_get_ar_files(int argc, char** argv, ArCommand* command)
{
    command->files = static_cast<char**>(calloc(static_cast<size_t>(argc) + 1, sizeof(char*)));
    if (command->files == nullptr) {
        return -1;
    }
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr) {
            continue;
        }
        if (strcmp(arg, "--plugin") == 0 || strcmp(arg, "--target") == 0) {
            ++i;
        } else if (zul_starts_with(arg, "--") || strcmp(arg, "-X32_64") == 0) {
            // an option of its own
        } else if (arg[0] == '-') {
            zul_get_p_keyletter(arg + 1, command);
        } else if (!command->operation_seen) {
            zul_get_p_keyletter(arg, command);
        } else {
            command->files[command->file_count++] = argv[i];
        }
    }
    return 0;
}

/* Fills the record from the operation and the files. */
int zul_fill_ar_trace_info(const ArCommand* command, struct zul_trace_cmd* row)
{
    const ArOperation operation = command->operation();
    int first = 0;
    if (command->modify && command->relative_member) {
        ++first;
    }
    if (command->count) {
        ++first;
    }
    if (operation == ArOperation::None || first >= command->file_count) {
        return -1;
    }
    const char* archive = command->files[first];
    const bool archive_exists = zul_is_readable(archive);
    struct zul_trace_info* info = zul_init_trace_info(row, operation == ArOperation::Modify ? archive : nullptr);
    if (info == nullptr) {
        return -1;
    }
    if (operation == ArOperation::Modify) {
        if (archive_exists) {
            zul_append_trace_file(&info->inputs, archive, 0);
            info->flags |= ZUL_TRACE_IN_PLACE;
        }
        for (int i = first + 1; i < command->file_count; ++i) {
            if (zul_check_input_valid(command->files[i]) == 1) {
                zul_append_trace_file(&info->inputs, command->files[i], 0);
            }
        }
        return 0;
    }
    if (archive_exists) {
        zul_append_trace_file(&info->inputs, archive, 0);
    }
    for (int i = first + 1; i < command->file_count; ++i) {
        zul_append_trace_file(&info->outputs, command->files[i], 0);
    }
    return 0;
}

}  // namespace

extern "C" int zul_parse_ar_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    if (argv == nullptr || row == nullptr) {
        return -1;
    }
    ZulExpandedArgs args(argc, argv);
    ArCommand command;
    int result = zul_get_ar_files(args.argc(), args.argv(), &command);
    if (result == 0) {
        result = zul_fill_ar_trace_info(&command, row);
    }
    free(command.files);
    if (result == 0 && row->state.trace != nullptr && zul_is_gcc_archive_wrapper(argv[0]) == 1) {
        row->state.trace->flags |= ZUL_TRACE_CHILD_WRITES;
    }
    return result;
}

extern "C" int zul_parse_armar_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    return zul_parse_ar_cmd(argc, argv, row);
}
