/*
 * The zip backup writer, over libzip: the source file goes in deflated
 * already, through a source of our own over a descriptor opened without
 * following links; the archive comes out of an in-memory buffer source and
 * is written to an exclusive temporary file.
 * libzip (with the crypto library it brings) is loaded at the first
 * rotation, not at every start of the program: a recursive build starts
 * the program once per sub-make, and most runs never rotate.
 */
#include "base/log_backup.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/parallel_deflate.h"
#include "base/path_text.h"
#include "base/write_all.h"

namespace recipe_loom {

namespace {

// The fastest deflate level: a log is mostly repeated text, which even
// this level packs tightly, and a rotation stops the run while it packs
// (on several threads, parallel_deflate.h).
constexpr zip_uint32_t kDeflateLevel = 1;

#ifndef RECIPE_LOOM_LIBZIP_SONAME
#define RECIPE_LOOM_LIBZIP_SONAME "libzip.so.4"
#endif

// The libzip functions the writer uses, bound by name.
struct ZipApi {
    decltype(&::zip_error_init) error_init;
    decltype(&::zip_error_fini) error_fini;
    decltype(&::zip_error_strerror) error_strerror;
    decltype(&::zip_strerror) strerror_of;
    decltype(&::zip_source_buffer_create) source_buffer_create;
    decltype(&::zip_source_function_create) source_function_create;
    decltype(&::zip_source_keep) source_keep;
    decltype(&::zip_source_free) source_free;
    decltype(&::zip_source_open) source_open;
    decltype(&::zip_source_seek) source_seek;
    decltype(&::zip_source_tell) source_tell;
    decltype(&::zip_source_read) source_read;
    decltype(&::zip_source_close) source_close;
    decltype(&::zip_open_from_source) open_from_source;
    decltype(&::zip_file_add) file_add;
    decltype(&::zip_set_file_compression) set_file_compression;
    decltype(&::zip_close) close;
    decltype(&::zip_discard) discard;
};

template <typename Fn>
bool bind(void* handle, const char* name, Fn& target, std::string& error)
{
    target = reinterpret_cast<Fn>(::dlsym(handle, name));
    if (target == nullptr && error.empty()) {
        error = std::string("libzip has no ") + name;
    }
    return target != nullptr;
}

// The bound library, loaded once per process; null with `error` set when
// it cannot be loaded.
const ZipApi* zip_api(std::string& error)
{
    static ZipApi api;
    static std::string failure;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        void* handle = ::dlopen(RECIPE_LOOM_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* text = ::dlerror();
            failure = std::string("cannot load " RECIPE_LOOM_LIBZIP_SONAME ": ") + (text != nullptr ? text : "");
        } else {
            bind(handle, "zip_error_init", api.error_init, failure);
            bind(handle, "zip_error_fini", api.error_fini, failure);
            bind(handle, "zip_error_strerror", api.error_strerror, failure);
            bind(handle, "zip_strerror", api.strerror_of, failure);
            bind(handle, "zip_source_buffer_create", api.source_buffer_create, failure);
            bind(handle, "zip_source_function_create", api.source_function_create, failure);
            bind(handle, "zip_source_keep", api.source_keep, failure);
            bind(handle, "zip_source_free", api.source_free, failure);
            bind(handle, "zip_source_open", api.source_open, failure);
            bind(handle, "zip_source_seek", api.source_seek, failure);
            bind(handle, "zip_source_tell", api.source_tell, failure);
            bind(handle, "zip_source_read", api.source_read, failure);
            bind(handle, "zip_source_close", api.source_close, failure);
            bind(handle, "zip_open_from_source", api.open_from_source, failure);
            bind(handle, "zip_file_add", api.file_add, failure);
            bind(handle, "zip_set_file_compression", api.set_file_compression, failure);
            bind(handle, "zip_close", api.close, failure);
            bind(handle, "zip_discard", api.discard, failure);
        }
    }
    if (!failure.empty()) {
        error = failure;
        return nullptr;
    }
    return &api;
}

std::string errno_text(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// The log as libzip reads it: the deflate stream of the bytes the file
// holds when it is opened, made on several threads (parallel_deflate.h)
// and handed to libzip as data that is compressed already, with its CRC
// once it is made. Owns the descriptor.
class LogSource {
public:
    explicit LogSource(int fd) : fd_(fd) {}
    ~LogSource() { ::close(fd_); }
    LogSource(const LogSource&) = delete;
    LogSource& operator=(const LogSource&) = delete;

    static zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        return static_cast<LogSource*>(self)->answer(data, length, command);
    }

private:
    zip_int64_t answer(void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command) {
            case ZIP_SOURCE_OPEN:
                return open();
            case ZIP_SOURCE_READ:
                return read(static_cast<char*>(data), length);
            case ZIP_SOURCE_CLOSE:
                return 0;
            case ZIP_SOURCE_STAT:
                return stat(data, length);
            case ZIP_SOURCE_GET_FILE_ATTRIBUTES:
                return attributes(data, length);
            case ZIP_SOURCE_ERROR:
                if (length < 2 * sizeof(int)) {
                    return -1;
                }
                static_cast<int*>(data)[0] = zip_error_;
                static_cast<int*>(data)[1] = system_error_;
                return 2 * sizeof(int);
            case ZIP_SOURCE_FREE:
                delete this;
                return 0;
            case ZIP_SOURCE_SUPPORTS:
                return ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_OPEN) | ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_READ)
                       | ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_CLOSE)
                       | ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_STAT)
                       | ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_GET_FILE_ATTRIBUTES)
                       | ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_ERROR)
                       | ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_FREE)
                       | ZIP_SOURCE_MAKE_COMMAND_BITMASK(ZIP_SOURCE_SUPPORTS);
            default:
                return fail(ZIP_ER_OPNOTSUPP, 0);
        }
    }

    zip_int64_t fail(int zip_error, int system_error)
    {
        zip_error_ = zip_error;
        system_error_ = system_error;
        return -1;
    }

    // Lines that other processes append while the archive is made are not
    // taken: the entry holds what the file held at the start.
    bool take_size()
    {
        struct stat st;
        if (::fstat(fd_, &st) != 0) {
            return false;
        }
        size_ = static_cast<zip_uint64_t>(st.st_size);
        mtime_ = st.st_mtime;
        mode_ = st.st_mode;
        sized_ = true;
        return true;
    }

    zip_int64_t open()
    {
        if (!sized_ && !take_size()) {
            return fail(ZIP_ER_READ, errno);
        }
        if (!deflated_) {
            DeflateSettings settings;
            settings.level = kDeflateLevel;
            if (!deflate_file(fd_, size_, settings, stream_).empty()) {
                return fail(ZIP_ER_READ, EIO);
            }
            size_ = stream_.size;
            deflated_ = true;
        }
        piece_ = 0;
        offset_ = 0;
        return 0;
    }

    zip_int64_t read(char* out, zip_uint64_t length)
    {
        zip_uint64_t done = 0;
        while (done < length && piece_ < stream_.pieces.size()) {
            const std::vector<unsigned char>& piece = stream_.pieces[piece_];
            std::size_t take = static_cast<std::size_t>(std::min<zip_uint64_t>(length - done, piece.size() - offset_));
            std::memcpy(out + done, piece.data() + offset_, take);
            done += take;
            offset_ += take;
            if (offset_ == piece.size()) {
                ++piece_;
                offset_ = 0;
            }
        }
        return static_cast<zip_int64_t>(done);
    }

    // The structure libzip gave room for, zeroed, once the file's size, time
    // and mode are known; null with the error set otherwise.
    template <typename Answer>
    Answer* answer_room(void* data, zip_uint64_t length)
    {
        if (length < sizeof(Answer)) {
            fail(ZIP_ER_INVAL, 0);
            return nullptr;
        }
        if (!sized_ && !take_size()) {
            fail(ZIP_ER_READ, errno);
            return nullptr;
        }
        auto* answer = static_cast<Answer*>(data);
        std::memset(answer, 0, sizeof *answer);
        return answer;
    }

    // Deflated data: libzip copies it as it stands and takes the CRC from
    // the statistics it asks for once it has read the data.
    zip_int64_t stat(void* data, zip_uint64_t length)
    {
        auto* st = answer_room<zip_stat_t>(data, length);
        if (st == nullptr) {
            return -1;
        }
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME | ZIP_STAT_COMP_METHOD;
        st->size = size_;
        st->mtime = mtime_;
        st->comp_method = ZIP_CM_DEFLATE;
        if (deflated_) {
            st->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
            st->crc = stream_.crc;
            st->comp_size = stream_.deflated;
        }
        return sizeof(zip_stat_t);
    }

    // The entry keeps the file's Unix mode, as libzip's file source gives it.
    zip_int64_t attributes(void* data, zip_uint64_t length)
    {
        auto* attributes = answer_room<zip_file_attributes_t>(data, length);
        if (attributes == nullptr) {
            return -1;
        }
        attributes->version = 1;
        attributes->valid = ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
        attributes->host_system = ZIP_OPSYS_UNIX;
        attributes->external_file_attributes =
            (static_cast<zip_uint32_t>(mode_) << 16) | ((mode_ & S_IWUSR) != 0 ? 0u : 1u);
        return sizeof(zip_file_attributes_t);
    }

    int fd_;
    DeflatedFile stream_;
    bool deflated_ = false;
    std::size_t piece_ = 0;
    std::size_t offset_ = 0;
    zip_uint64_t size_ = 0;
    time_t mtime_ = 0;
    mode_t mode_ = 0;
    bool sized_ = false;
    int zip_error_ = ZIP_ER_OK;
    int system_error_ = 0;
};

// The archive's bytes, or an error text in `error`.
std::vector<char> build_archive(const std::string& source_path, const std::string& entry_name,
                                std::string& error)
{
    std::vector<char> bytes;
    const ZipApi* api = zip_api(error);
    if (api == nullptr) {
        return bytes;
    }
    const ZipApi& zip = *api;
    int fd = ::open(source_path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = errno_text("open log for compression");
        return bytes;
    }
    // The source owns the descriptor from here on.
    auto* source = new LogSource(fd);
    zip_error_t zerr;
    zip.error_init(&zerr);
    zip_source_t* out = zip.source_buffer_create(nullptr, 0, 0, &zerr);
    if (out == nullptr) {
        error = zip.error_strerror(&zerr);
        zip.error_fini(&zerr);
        LogSource::callback(source, nullptr, 0, ZIP_SOURCE_FREE);
        return bytes;
    }
    zip.source_keep(out);
    zip_t* archive = zip.open_from_source(out, ZIP_TRUNCATE, &zerr);
    if (archive == nullptr) {
        error = zip.error_strerror(&zerr);
        zip.error_fini(&zerr);
        zip.source_free(out);
        zip.source_free(out);
        LogSource::callback(source, nullptr, 0, ZIP_SOURCE_FREE);
        return bytes;
    }
    // The function source frees `source` when it is freed itself.
    zip_source_t* in = zip.source_function_create(LogSource::callback, source, &zerr);
    if (in == nullptr) {
        error = zip.error_strerror(&zerr);
        LogSource::callback(source, nullptr, 0, ZIP_SOURCE_FREE);
        zip.discard(archive);
        zip.source_free(out);
        zip.error_fini(&zerr);
        return bytes;
    }
    zip_int64_t index = zip.file_add(archive, entry_name.c_str(), in, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        error = zip.strerror_of(archive);
        zip.source_free(in);
        zip.discard(archive);
        zip.source_free(out);
        zip.error_fini(&zerr);
        return bytes;
    }
    if (zip.set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kDeflateLevel) != 0
        || zip.close(archive) != 0) {
        error = zip.strerror_of(archive);
        zip.discard(archive);
        zip.source_free(out);
        zip.error_fini(&zerr);
        return bytes;
    }
    if (zip.source_open(out) == 0) {
        zip.source_seek(out, 0, SEEK_END);
        zip_int64_t size = zip.source_tell(out);
        zip.source_seek(out, 0, SEEK_SET);
        if (size > 0) {
            bytes.resize(static_cast<std::size_t>(size));
            if (zip.source_read(out, bytes.data(), bytes.size()) != size) {
                bytes.clear();
            }
        }
        zip.source_close(out);
    }
    if (bytes.empty()) {
        error = "the zip archive came out empty";
    }
    zip.source_free(out);
    zip.error_fini(&zerr);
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
    std::string temp = join_path(folder.empty() ? "." : folder, ".makefile.log.zip.XXXXXX");
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return errno_text("create temporary backup");
    }
    bool ok = ::fchmod(fd, 0640) == 0 && write_all(fd, bytes.data(), bytes.size());
    if (!ok) {
        error = errno_text("write temporary backup");
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno_text("close temporary backup");
    }
    if (ok && ::rename(temp.c_str(), backup_path.c_str()) != 0) {
        ok = false;
        error = errno_text("rename backup into place");
    }
    if (!ok) {
        ::unlink(temp.c_str());
    }
    return error;
}

}  // namespace recipe_loom
