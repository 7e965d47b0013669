/*
 * The suffix table and the content fallback (see zul_file_type.h).
 */
#include "classify/zul_file_type.h"

#include <string.h>

#include "base/zul_busy.h"
#include "child/zul_cmd_runner.h"
#include "child/zul_programs.h"
#include "util/zul_text.h"

namespace {

// Maps a path to a file type number in two stages. zul_input_file_type looks up the text from the
// last '.' in the suffix table; on a miss zul_get_file_type runs the file command and
// zul_content_kind_of sorts its output, where text gives one type and all else the other.
// zul_is_source_file judges the number alone and never opens the file. The rows hold the numbers
// of zul_file_type as literals, so a renumbered enum must be carried into them by hand.
struct SuffixRow {
    const char* suffix;
    int32_t type;
};

/* The table in its order of lookup (the first match counts). */
constexpr SuffixRow kSuffixTable[] = {
    {".c", 1}, {".C", 1}, {".cc", 1}, {".CC", 1}, {".cp", 1}, {".CP", 1}, {".rc", 1}, {".cpp", 1},
    {".CPP", 1}, {".cxx", 1}, {".CXX", 1}, {".x", 1}, {".c++", 1}, {".C++", 1}, {".c++", 1}, {".m", 1},
    {".mm", 1}, {".M", 1},
    {".F", 2}, {".fpp", 2}, {".F03", 2}, {".F08", 2}, {".FPP", 2}, {".FTN", 2}, {".F95", 2}, {".f", 2},
    {".for", 2}, {".FOR", 2}, {".ftn", 2}, {".f90", 2}, {".F90", 2}, {".f95", 2}, {".f03", 2}, {".f08", 2},
    {".i", 4}, {".ii", 4}, {".mi", 4}, {".mii", 4},
    {".s", 5}, {".S", 5}, {".sx", 5}, {".asm", 5},
    {".o", 6}, {".obj", 6}, {".os", 6},
    {".h", 3}, {".H", 3}, {".hh", 3}, {".HH", 3}, {".hp", 3}, {".HP", 3}, {".hpp", 3}, {".HPP", 3},
    {".hxx", 3}, {".HXX", 3}, {".h++", 3}, {".H++", 3}, {".tcc", 3}, {".TCC", 3}, {".inc", 3}, {".imp", 3},
    {".impl", 3}, {".tpp", 3}, {".inl", 3}, {".ixx", 3}, {".ipp", 3},
    {".gch", 8},
    {".so", 7}, {".a", 7},
    {".ld", 9},
    {".d", 10}, {".dd", 10},
    {".vex", 13},
};
// Stops the build when a row is lost or added by accident; a deliberate change of the table must
// change this number too.
static_assert(sizeof kSuffixTable / sizeof kSuffixTable[0] == 73, "the suffix table has 73 rows");

constexpr size_t kFileOutputSize = 4096;

}  // namespace

int32_t zul_suffix_file_type(const char* suffix)
{
    // The comparison respects case, which is why many suffixes have a row for each spelling.
    for (const SuffixRow& row : kSuffixTable) {
        if (strcmp(row.suffix, suffix) == 0) {
            return row.type;
        }
    }
    return ZUL_FILE_UNKNOWN;
}

int zul_content_kind_of(const char* mime, bool whole_buffer)
{
    // Output that filled the buffer may have been cut short, so it is not judged at all.
    if (whole_buffer) {
        return ZUL_CONTENT_OTHER;
    }
    // A prefix is enough because the line goes on after the type, as in "text/x-c;
    // charset=us-ascii".
    if (zul_starts_with(mime, "text")) {
        return ZUL_CONTENT_TEXT;
    }
    if (zul_starts_with(mime, "application/x-sharedlib") || zul_starts_with(mime, "application/x-archive")) {
        return ZUL_CONTENT_BINARY_LIB;
    }
    return ZUL_CONTENT_OTHER;
}

extern "C" int zul_get_file_type(const char* path)
{
    if (path == nullptr) {
        return ZUL_CONTENT_OTHER;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    // -b leaves out the file name, so the output begins with the MIME type that the prefix tests
    // expect. -L judges the target of a symbolic link, and "--" keeps a path that begins with '-'
    // from being taken as an option.
    const char* argv[] = {ZUL_FILE_PROGRAM, "-b", "-L", "-i", "--", path, nullptr};
    // The extra byte holds the terminator even when all 4096 bytes were filled.
    char output[kFileOutputSize + 1];
    size_t filled = 0;
    int read = zul_run_for_output(argv, output, kFileOutputSize, &filled);
    if (read < 0) {
        return ZUL_CONTENT_OTHER;
    }
    output[filled] = '\0';
    return zul_content_kind_of(output, read == 1);
}

extern "C" int32_t zul_input_file_type(const char* path)
{
    if (path == nullptr) {
        return ZUL_FILE_OTHER;
    }
    const char* dot = strrchr(path, '.');
    if (dot == nullptr) {
        return ZUL_FILE_OTHER;
    }
    // The last '.' may belong to a version or a directory: libx.so.1 gives ".1" and /a.b/notes
    // gives ".b/notes". Neither is in the table, so the content decides.
    int32_t type = zul_suffix_file_type(dot);
    if (type != ZUL_FILE_UNKNOWN) {
        return type;
    }
    // A shared library or archive recognised by content still becomes ZUL_FILE_OTHER;
    // ZUL_FILE_LIBRARY comes from the suffix table.
    return zul_get_file_type(path) == ZUL_CONTENT_TEXT ? ZUL_FILE_TEXT : ZUL_FILE_OTHER;
}

extern "C" int zul_is_source_file(int32_t type)
{
    switch (type) {
    case ZUL_FILE_C_SOURCE:
    case ZUL_FILE_FORTRAN_SOURCE:
    case ZUL_FILE_HEADER:
    case ZUL_FILE_ASM_SOURCE:
    case ZUL_FILE_LINKER_SCRIPT:
    case ZUL_FILE_SOURCE_11:
    case ZUL_FILE_PATCH:
    case ZUL_FILE_VEX_SOURCE:
    case ZUL_FILE_TEXT:
        return 1;
    default:
        return 0;
    }
}
