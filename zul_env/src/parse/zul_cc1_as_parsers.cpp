/*
 * The compiler proper (cc1, cc1plus) and the assembler (as).
 *
 * The compiler proper records no files of its own (its driver's row does):
 * it starts the header pass, unless its input is already preprocessed or
 * its output is thrown away. The assembler records its files only when a
 * build system or a script started it; started by the compiler driver, the
 * driver's row holds them already.
 */
#include <unistd.h>

#include "base/zul_busy.h"
#include "classify/zul_parent.h"
#include "parse/zul_cmdline_scan.h"
#include "parse/zul_header_pass.h"
#include "parse/zul_parsers.h"
#include "parse/zul_response_file.h"

namespace {

/* Options of the assembler whose next argument is their value. */
const char* const kAsValueOptions[] = {"-o", "--debug-prefix-map", "--defsym", "-I", "--MD"};

}  // namespace

extern "C" int zul_parse_cc1_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    (void)row;
    if (zul_header_pass_wanted(argc, argv)) {
        zul_trace_hfile(argc, argv);
    }
    return 0;
}

extern "C" int zul_parse_as_cmd(int argc, char** argv, struct zul_trace_cmd* row)
{
    if (argv == nullptr || row == nullptr) {
        return -1;
    }
    pid_t parent;
    {
        ZulBusyScope busy;  // the true parent, never a derived id
        parent = getppid();
    }
    if (zul_is_valid_parent(parent) != 1) {
        return 0;
    }
    ZulExpandedArgs args(argc, argv);
    struct zul_cmdline_spec spec;
    spec.output_option = "-o";
    spec.value_options = zul_options(kAsValueOptions);
    spec.row = row;
    return zul_parse_cmdline(args.argc(), args.argv(), &spec);
}
