/*
 * The header pass (see zul_header_pass.h).
 */
#include "parse/zul_header_pass.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/zul_busy.h"
#include "bounded/bounded.h"
#include "child/zul_preload.h"
#include "child/zul_spawn.h"
#include "parse/zul_dep_file.h"
#include "parse/zul_response_file.h"
#include "record/zul_checksum.h"
#include "record/zul_db_command.h"
#include "record/zul_db_connection.h"
#include "record/zul_db_rows.h"
#include "record/zul_trace_db.h"
#include "trace/zul_trace_record.h"
#include "util/zul_text.h"
#include "util/zul_text_list.h"

namespace {

constexpr const char kFolderPattern[] = "/tmp/zul_hdeps.XXXXXX";

/* A folder of its own for the pass's files, removed with its content. */
class PrivateFolder {
public:
    PrivateFolder()
    {
        // mkdtemp writes the final name over the six X's, so it needs a writable copy of the
        // pattern. The array has the pattern's exact size, terminator included, because the name
        // keeps its length.
        memcpy(path_, kFolderPattern, sizeof kFolderPattern);
        made_ = mkdtemp(path_) != nullptr;
    }
    ~PrivateFolder()
    {
        // Without a folder of its own the object must remove nothing. The content goes first,
        // since rmdir refuses a folder that is not empty.
        if (made_) {
            remove_content();
            rmdir(path_);
        }
    }
    // A copy would remove the same folder a second time, possibly while the first owner still uses
    // it.
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    bool made() const { return made_; }

    /* Creates the file name inside the folder, exclusively, and gives its
     * path; false when that fails. */
    bool create(const char* name, char* path, size_t size) const
    {
        if (sprintf_s(path, size, "%s/%s", path_, name) < 0) {
            return false;
        }
        // O_EXCL makes the call fail if the name already exists, so an existing file is never
        // reused. The descriptor is closed at once: only the path is needed, for the compiler to
        // open.
        int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        close(fd);
        return true;
    }

private:
    void remove_content()
    {
        DIR* dir = opendir(path_);
        if (dir == nullptr) {
            return;
        }
        int dir_fd = dirfd(dir);
        while (struct dirent* entry = readdir(dir)) {
            // Names are removed relative to the open directory. The two entries for the folder
            // itself and its parent are skipped, and the flag 0 unlinks files, not subfolders.
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) {
                unlinkat(dir_fd, entry->d_name, 0);
            }
        }
        // This closes dir_fd as well, which belongs to the stream and must not be closed
        // separately.
        closedir(dir);
    }

    char path_[sizeof kFolderPattern];
    bool made_ = false;
};

/* True when the source is standard input: an argument "-" that is not the
 * value of -o. */
bool reads_standard_input(int argc, char** argv)
{
    // The scan starts at 1, so argv[i - 1] exists. "cc1 - -o a.s" reads standard input, while in
    // "cc1 a.c -o -" the dash is the output. The pass gives its child an empty standard input, so
    // such a source could not be read again.
    for (int i = 1; i < argc; ++i) {
        if (argv[i] != nullptr && strcmp(argv[i], "-") == 0 &&
            (argv[i - 1] == nullptr || strcmp(argv[i - 1], "-o") != 0)) {
            return true;
        }
    }
    return false;
}

/* The compiler's argument vector for the pass. */
char** pass_arguments(int argc, char** argv, int mode, const char* s_path, const char* d_path)
{
    // "cc1 a.c -o a.s" becomes "cc1 a.c -o S -E -M -MF D", with S and D the two private files. The
    // value after -o must be replaced, or the pass would write over the build's own output. Null
    // arguments become empty strings, so the positions stay the same.
    ZulTextList list;
    for (int i = 0; i < argc; ++i) {
        const bool output_value = i > 0 && argv[i - 1] != nullptr && strcmp(argv[i - 1], "-o") == 0;
        list.append(output_value ? s_path : (argv[i] != nullptr ? argv[i] : ""));
    }
    list.append("-E");
    list.append(mode == ZUL_HDEPS_ALL ? "-M" : "-MM");
    list.append("-MF");
    list.append(d_path);
    // Append results are not checked one by one; a failure is asked for once, here. On success the
    // vector passes to the caller, which frees it with zul_free_argv.
    return list.failed() ? nullptr : list.release();
}

// Only asked of headers whose id is 0: a header under /usr/ that is found by name is never hashed,
// and its checksum says nothing.
bool has_checksum(const struct zul_trace_file* file) { return file->checksum[0] != '\0'; }

}  // namespace

int zul_hdeps_mode()
{
    const char* mode = getenv("ZUL_TRACE_HDEPS");
    if (mode == nullptr) {
        return ZUL_HDEPS_OFF;
    }
    // The match is exact. Values other than "m" and "mm", the empty one included, leave the pass
    // off.
    if (strcmp(mode, "m") == 0) {
        return ZUL_HDEPS_ALL;
    }
    return strcmp(mode, "mm") == 0 ? ZUL_HDEPS_PROJECT : ZUL_HDEPS_OFF;
}

int zul_collect_headers(int argc, char** argv, const char* program, int mode, char** source,
                        struct zul_trace_file** headers)
{
    if (argc < 1 || argv == nullptr || program == nullptr || source == nullptr || headers == nullptr ||
        (mode != ZUL_HDEPS_ALL && mode != ZUL_HDEPS_PROJECT) || reads_standard_input(argc, argv)) {
        return -1;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    // The folder lives until the function returns, so every early exit removes it, and the rule
    // has to be read before then.
    PrivateFolder folder;
    if (!folder.made()) {
        return -1;
    }
    char name[64];
    char s_path[PATH_MAX];
    char d_path[PATH_MAX];
    const int pid = static_cast<int>(getpid());
    // Both files exist before the compiler starts. For process 4711 they are "zul_trace4711.s" and
    // "zul_trace4711.d".
    if (sprintf_s(name, sizeof name, "zul_trace%d.s", pid) < 0 || !folder.create(name, s_path, sizeof s_path) ||
        sprintf_s(name, sizeof name, "zul_trace%d.d", pid) < 0 || !folder.create(name, d_path, sizeof d_path)) {
        return -1;
    }
    char** pass_argv = pass_arguments(argc, argv, mode, s_path, d_path);
    if (pass_argv == nullptr) {
        return -1;
    }
    // The environment object is kept in a variable because the spec takes its envp from it; it
    // must last until the child has ended.
    ZulChildEnv env(ZulPreloadPolicy::None);
    ZulChildSpec spec;
    spec.path = program;
    spec.argv = pass_argv;
    spec.envp = env.envp();
    spec.quiet = true;
    int status = zul_spawn_and_wait(spec);
    zul_free_argv(pass_argv);
    // A negative status means there is no child result to read. WEXITSTATUS has a meaning only
    // after a normal exit, so WIFEXITED comes first. After a signal or an error exit the rule may
    // be incomplete, and it is dropped.
    if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return -1;
    }
    char* rule = zul_get_file_content(d_path);
    if (rule == nullptr) {
        return -1;
    }
    int parsed = zul_parse_dep_rule(rule, source, headers);
    free(rule);
    return parsed;
}

// Works in two rounds: the first looks up and hashes the headers and counts the writes due, the
// second does the writes. The slow hashing thus stays outside the transaction.
void zul_record_headers(const char* source, struct zul_trace_file* headers)
{
    // A configure check's source is no part of the build: its command is
    // recorded without files, and so are its headers.
    if (source == nullptr || zul_db() == nullptr || zul_is_conftest_name(source) == 1) {
        return;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    const int32_t pwd_id = zul_db_get_pwd_id();
    char checksum[ZUL_CHECKSUM_SIZE];
    if (pwd_id < 1 || zul_get_sha256sum(source, checksum, sizeof checksum) != 0) {
        return;
    }
    int32_t source_id = zul_get_obj_id_by_checksum(ZUL_TABLE_SOURCE, source, pwd_id, checksum);
    // The insert reports only success, so the new id is found by repeating the look-up. A negative
    // id is not followed by an insert and ends the recording below.
    if (source_id == 0 && zul_insert_source_file(source, pwd_id, checksum, 0) == 0) {
        source_id = zul_get_obj_id_by_checksum(ZUL_TABLE_SOURCE, source, pwd_id, checksum);
    }
    if (source_id <= 0) {
        return;
    }
    // Counts the writes to come: one new header and two known ones make 2 + 1 + 1 = 4, a single
    // known header makes 1. Headers that could not be hashed and have no row add 0.
    int due = 0;
    for (struct zul_trace_file* header = headers; header != nullptr; header = header->next) {
        // Headers under /usr/ are looked up by path alone and hashed only when unknown, which
        // spares reading system headers for each compilation. Other headers are told apart by
        // content too, so their checksum must be there before the look-up.
        if (zul_starts_with(header->path, "/usr/")) {
            header->id = zul_get_obj_id_by_filename(ZUL_TABLE_HEAD, header->path);
            if (header->id == 0 && zul_get_sha256sum(header->path, header->checksum, sizeof header->checksum) != 0) {
                header->checksum[0] = '\0';
            }
        } else if (zul_get_sha256sum(header->path, header->checksum, sizeof header->checksum) == 0) {
            header->id = zul_get_obj_id_by_checksum(ZUL_TABLE_HEAD, header->path, pwd_id, header->checksum);
        } else {
            header->checksum[0] = '\0';
        }
        // One insert for a header not yet known, one relation for each.
        due += (header->id == 0 && has_checksum(header)) ? 2 : (header->id > 0 ? 1 : 0);
    }
    ZulDbTransaction transaction(due > 1);
    for (struct zul_trace_file* header = headers; header != nullptr; header = header->next) {
        if (header->id == 0 && has_checksum(header)) {
            zul_insert_head_file_sqlite(header->path, pwd_id, header->checksum);
            header->id = zul_get_obj_id_by_checksum(ZUL_TABLE_HEAD, header->path, pwd_id, header->checksum);
        }
        // A header still without a row, for instance one that could not be read, is left out, and
        // the others are recorded all the same.
        if (header->id > 0) {
            zul_insert_source_head(source_id, header->id);
        }
    }
}

bool zul_header_pass_wanted(int argc, char** argv)
{
    if (argv == nullptr) {
        return false;
    }
    const char* output = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == nullptr) {
            continue;
        }
        if (strcmp(argv[i], "-fpreprocessed") == 0) {
            return false;
        }
        // A later -o replaces an earlier one, so "-o a.s -o /dev/null" is refused. A last argument
        // "-o" has no value and changes nothing.
        if (strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            output = argv[i + 1];
        }
    }
    return output != nullptr && strcmp(output, "/dev/null") != 0;
}

void zul_run_header_pass(int argc, char** argv, const char* program)
{
    const int mode = zul_hdeps_mode();
    // Both conditions are checked before the compiler runs a second time, the costly part of the
    // pass.
    if (mode == ZUL_HDEPS_OFF || zul_db() == nullptr) {
        return;
    }
    // Both start as null so that the release at the end has defined values even when collecting
    // fails before setting them.
    char* source = nullptr;
    struct zul_trace_file* headers = nullptr;
    if (zul_collect_headers(argc, argv, program, mode, &source, &headers) == 0) {
        zul_record_headers(source, headers);
    }
    free(source);
    zul_free_trace_file(headers);
}

extern "C" void zul_trace_hfile(int argc, char** argv)
{
    if (zul_hdeps_mode() == ZUL_HDEPS_OFF || zul_db() == nullptr) {
        return;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    char program[PATH_MAX];
    // readlink does not terminate the text. One byte is held back for that, so program[length]
    // stays inside the array even for the longest result.
    ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) {
        return;
    }
    program[length] = '\0';
    zul_run_header_pass(argc, argv, program);
}
