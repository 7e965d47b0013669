/*
 * The zip backup writer, over libzip: the source file goes in through a
 * stdio stream opened without following links, the archive comes out of an
 * in-memory buffer source and is written to an exclusive temporary file.
 */
#include "log/log_backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "utils/path_text.h"
#include "utils/write_all.h"

namespace recipe_loom {

namespace {

// The fastest deflate level: a log is mostly repeated text, which even
// this level packs tightly, and a rotation stops the run while it packs.
constexpr zip_uint32_t kDeflateLevel = 1;

// Reads errno, so it must be called right after the failing call, before any cleanup can change
// it.
std::string errno_text(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// The archive's bytes, or an error text in `error`.
std::vector<char> build_archive(const std::string& source_path, const std::string& entry_name,
                                std::string& error)
{
    std::vector<char> bytes;
    int fd = ::open(source_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = errno_text("open log for compression");
        return bytes;
    }
    FILE* input = ::fdopen(fd, "rb");
    // The descriptor still belongs to this function when fdopen fails; after a success, closing
    // the stream closes it too.
    if (input == nullptr) {
        error = errno_text("fdopen");
        ::close(fd);
        return bytes;
    }
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    if (out == nullptr) {
        error = zip_error_strerror(&zerr);
        zip_error_fini(&zerr);
        std::fclose(input);
        return bytes;
    }
    // Takes a second reference, because closing or discarding the archive gives up its own, and
    // the finished bytes are read from `out` after that. If the open below fails, the archive has
    // taken neither, which is why that branch frees twice.
    zip_source_keep(out);
    zip_t* archive = zip_open_from_source(out, ZIP_TRUNCATE, &zerr);
    if (archive == nullptr) {
        error = zip_error_strerror(&zerr);
        zip_error_fini(&zerr);
        zip_source_free(out);
        zip_source_free(out);
        std::fclose(input);
        return bytes;
    }
    // The stream source owns `input` from here on.
    zip_source_t* in = zip_source_filep_create(input, 0, -1, &zerr);
    if (in == nullptr) {
        error = zip_error_strerror(&zerr);
        // Without a stream source nothing else owns the file, so it is closed here.
        std::fclose(input);
        zip_discard(archive);
        zip_source_free(out);
        zip_error_fini(&zerr);
        return bytes;
    }
    zip_int64_t index = zip_file_add(archive, entry_name.c_str(), in, ZIP_FL_ENC_UTF_8);
    // Only a successful add hands `in` to the archive. It is therefore freed here, but not in the
    // branches further down, where the archive releases it.
    if (index < 0) {
        error = zip_strerror(archive);
        zip_source_free(in);
        zip_discard(archive);
        zip_source_free(out);
        zip_error_fini(&zerr);
        return bytes;
    }
    // zip_close does the actual reading and packing, so an unreadable log shows up here; after a
    // failure the archive is still open and must be discarded.
    if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kDeflateLevel) != 0
        || zip_close(archive) != 0) {
        error = zip_strerror(archive);
        zip_discard(archive);
        zip_source_free(out);
        zip_error_fini(&zerr);
        return bytes;
    }
    if (zip_source_open(out) == 0) {
        // The end position gives the archive's size; the source is then wound back to read it from
        // the start.
        zip_source_seek(out, 0, SEEK_END);
        zip_int64_t size = zip_source_tell(out);
        zip_source_seek(out, 0, SEEK_SET);
        if (size > 0) {
            bytes.resize(static_cast<std::size_t>(size));
            // A short read leaves no bytes, so the check for an empty result below reports it as
            // an error.
            if (zip_source_read(out, bytes.data(), bytes.size()) != size) {
                bytes.clear();
            }
        }
        zip_source_close(out);
    }
    if (bytes.empty()) {
        error = "the zip archive came out empty";
    }
    zip_source_free(out);
    zip_error_fini(&zerr);
    return bytes;
}


}  // namespace

std::string write_zip_backup(const std::string& source_path, const std::string& entry_name,
                             const std::string& backup_path)
{
    std::string error;
    std::vector<char> bytes = build_archive(source_path, entry_name, error);
    if (!error.empty()) {
        return error;
    }
    std::string folder(folder_part(backup_path));
    // Placed in the backup's own folder, so the rename stays within one file system and readers
    // never see a half-written backup under the final name.
    std::string temp = join_path(folder.empty() ? "." : folder, ".makefile.log.zip.XXXXXX");
    // Replaces the X characters inside `temp`, which from then on holds the real name for the
    // rename and the unlink.
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return errno_text("create temporary backup");
    }
    // mkostemp creates the file for its owner alone; this lets the group read it as well.
    bool ok = ::fchmod(fd, 0640) == 0 && write_all(fd, bytes.data(), bytes.size());
    if (!ok) {
        error = errno_text("write temporary backup");
    }
    // Closes in every case, but reports a failure only when no earlier error is waiting to be
    // returned.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno_text("close temporary backup");
    }
    if (ok && ::rename(temp.c_str(), backup_path.c_str()) != 0) {
        ok = false;
        error = errno_text("rename backup into place");
    }
    // Removes the temporary file after any failure since its creation; an empty returned text
    // means the backup is in place.
    if (!ok) {
        ::unlink(temp.c_str());
    }
    return error;
}

}  // namespace recipe_loom
