/*
 * The generic option scanner that most parsers share, and the small readers
 * of option values.
 *
 * A scanner description (zul_cmdline_spec) says how one tool's command
 * line reads: which option names the output (as a separate argument, or
 * glued to the option), which options take the next argument as their
 * value (that value is never an input), and which arguments are inputs. Not paired, the scanner finds
 * the output and lists the inputs; paired (in-place tools), every input is
 * a pair of the file with itself.
 *
 * Arguments are read from the first one after the program name; option
 * lists match an argument only when it equals an entry.
 */
#ifndef ZUL_PARSE_CMDLINE_SCAN_H
#define ZUL_PARSE_CMDLINE_SCAN_H

#include <stddef.h>

#include "util/zul_text.h"

struct zul_trace_cmd;
struct zul_trace_info;

/* Options compared by exact equality. */
struct ZulOptionList {
    const char* const* items = nullptr;
    int count = 0;

    bool contains(const char* arg) const { return zul_match_namelist(count, items, arg) == 1; }
};

template <size_t N>
constexpr ZulOptionList zul_options(const char* const (&items)[N])
{
    return ZulOptionList{items, static_cast<int>(N)};
}

/* Calls visit(arg) for every argument after the program name that is not
 * one of the listed options or its value, in order; stops when visit
 * returns false. */
template <class Visit>
void zul_walk_arguments(int argc, char** argv, ZulOptionList values, Visit visit)
{
    for (int i = 1; i < argc && argv != nullptr; ++i) {
        const char* arg = argv[i];
        if (arg == nullptr) {
            continue;
        }
        if (values.contains(arg)) {
            ++i;
            continue;
        }
        if (!visit(arg)) {
            return;
        }
    }
}

/* A test of one argument: 1 when it holds. */
using ZulArgTest = int (*)(const char* arg);

struct zul_cmdline_spec {
    bool paired = false;              /* true: every input is a pair (input, input) */
    const char* output_option = nullptr;  /* its next argument is the output */
    const char* glued_output = nullptr;   /* prefix of an output written in the same argument */
    ZulOptionList value_options;      /* options whose next argument is skipped */
    ZulArgTest input_test = nullptr;  /* null: zul_check_input_valid */
    struct zul_trace_cmd* row = nullptr;
};

extern "C" {
/* Fills the row's trace record as the description says: 0, or -1 when
 * nothing was recorded (no output, "-" or "/dev/null" when not paired). */
int zul_parse_cmdline(int argc, char** argv, const struct zul_cmdline_spec* spec);

/* The output of the arguments beginning with '-' (the last one found), or
 * null. */
const char* zul_get_cmdline_out(int argc, char** argv, const struct zul_cmdline_spec* spec);

/* Adds the inputs to info (pairs in paired mode, with the in-place flag);
 * the number added. */
int zul_get_cmdline_input(int argc, char** argv, const struct zul_cmdline_spec* spec, struct zul_trace_info* info);

/* The first value of an option: the argument after one equal to separate,
 * or the text after glued in an argument beginning with it (either may be
 * null); null when none is given. */
const char* zul_get_cmdline_filename(int argc, char** argv, const char* separate, const char* glued);

/* The last valid input that does not begin with '-', skipping the values of
 * the listed options; null when there is none. */
const char* zul_get_cmdline_single_input(int argc, char** argv, ZulOptionList values);

/* One pair (the single input, output), in place when the two are equal: 0,
 * or -1 when there is no input or no output. */
int zul_parse_single_in2out_cmd(int argc, char** argv, struct zul_trace_cmd* row, const char* output,
                                ZulOptionList values);

/* The paired scanner with the default input test. */
int zul_parse_simple_paired_cmd(int argc, char** argv, struct zul_trace_cmd* row, ZulOptionList values);
}

/* The row's record with one pair (input, output), in place when the two
 * are equal: 0, or -1 for a missing side or without memory. */
int zul_record_single_pair(struct zul_trace_cmd* row, const char* input, const char* output);

/* True for an output that names no file: null, "-" or "/dev/null". */
bool zul_is_no_output(const char* output);

/* The first value of an option in its three spellings: "-x X" (the short
 * name), "--long X" and "--long=X" (the long name); either name may be
 * null. */
const char* zul_get_option_value(int argc, char** argv, const char* short_name, const char* long_name);

/* The output option: "-o X", "--output X" or "--output=X" with the long name
 * given (null: only -o). */
inline const char* zul_get_output_option(int argc, char** argv, const char* long_name)
{
    return zul_get_option_value(argc, argv, "-o", long_name);
}

#endif
