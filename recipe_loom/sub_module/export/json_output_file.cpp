/*
 * The numbered output file: folder creation, number search, the exclusive
 * claim and the whole write.
 */
#include "export/json_output_file.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "base/file_stat_cache.h"
#include "base/make_exception.h"
#include "base/make_logger.h"
#include "base/write_all.h"

namespace recipe_loom {

namespace {

constexpr std::string_view kOutputSuffix = ".output.json";

// The number in 'nameN.output.json', or 0 when the entry is not such a name.
unsigned long output_number(std::string_view entry, std::string_view name)
{
    // The size test comes first because the suffix position would wrap below zero for a short
    // entry. Its "<=" also demands at least one character between name and suffix, so for the name
    // "a" the entry "a.output.json" gives 0.
    if (entry.size() <= name.size() + kOutputSuffix.size() || entry.substr(0, name.size()) != name
        || entry.substr(entry.size() - kOutputSuffix.size()) != kOutputSuffix) {
        return 0;
    }
    std::string_view digits = entry.substr(name.size(), entry.size() - name.size() - kOutputSuffix.size());
    unsigned long value = 0;
    for (char c : digits) {
        // The bound is tested before the multiplication: value is at most 100000000 here, so the
        // result is at most 1000000009 and fits even a 32-bit unsigned long. A longer number
        // counts as no match.
        if (c < '0' || c > '9' || value > 100000000UL) {
            return 0;
        }
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    return value;
}

}  // namespace

void make_folders(const std::string& folder)
{
    forget_file_stats();
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        // Every folder on the way is there: each mkdir would find it.
        return;
    }
    std::string path;
    std::size_t pos = 0;
    // Each round makes one longer prefix. For "/a/b" the prefixes are "" (skipped), "/a" and
    // "/a/b"; pos then becomes 5, past the size of 4, and the loop ends.
    while (pos <= folder.size()) {
        std::size_t slash = folder.find('/', pos);
        if (slash == std::string::npos) {
            slash = folder.size();
        }
        path = folder.substr(0, slash);
        pos = slash + 1;
        if (path.empty()) {
            continue;
        }
        // EEXIST is no failure, since the parents usually exist and another process may make the
        // same folder meanwhile. It is also reported for a plain file of that name, which is why
        // the whole path is checked again after the loop.
        if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
            throw MakeError("cannot create the folder " + path + ": " + std::strerror(errno));
        }
    }
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        throw MakeError("cannot create the folder " + folder + ": not a folder");
    }
}

unsigned long highest_output_number(const std::string& folder, std::string_view name)
{
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) {
        return 0;
    }
    unsigned long highest = 0;
    while (dirent* entry = ::readdir(dir.get())) {
        highest = std::max(highest, output_number(entry->d_name, name));
    }
    return highest;
}

std::string write_numbered_json(const std::string& folder, std::string_view name, const std::string& text)
{
    return write_numbered_json(folder, name, [&text](const JsonPieceSink& sink) { sink(text); });
}

std::string write_numbered_json(const std::string& folder, std::string_view name,
                                const std::function<void(const JsonPieceSink&)>& produce)
{
    // Gaps are not filled: with numbers 1 and 3 in the folder the next file is 4. A folder without
    // matching files starts at 1.
    unsigned long number = highest_output_number(folder, name) + 1;
    for (int attempt = 0; attempt < 100000; ++attempt, ++number) {
        std::string path = folder + "/" + std::string(name) + std::to_string(number) + std::string(kOutputSuffix);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0640);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            throw MakeError("cannot create " + path + ": " + std::strerror(errno));
        }
        forget_file_stats();
        int error = 0;
        JsonPieceSink sink = [&](std::string_view piece) {
            if (!write_all(fd, piece.data(), piece.size())) {
                // errno is saved before the message is built, as the string work may change it.
                error = errno;
                throw MakeError("cannot write " + path + ": " + std::strerror(error));
            }
        };
        // The descriptor is a plain int that no destructor closes, so each way out of here has to
        // close it.
        try {
            produce(sink);
        } catch (...) {
            ::close(fd);
            ::unlink(path.c_str());
            throw;
        }
        // A delayed write error may show up only at close, so the file counts as written only
        // after this succeeds.
        if (::close(fd) != 0) {
            // Saved first because unlink may overwrite errno.
            error = errno;
            ::unlink(path.c_str());
            throw MakeError("cannot write " + path + ": " + std::strerror(error));
        }
        MAKE_LOG_INFO("Write json file:%s", path.c_str());
        return path;
    }
    throw MakeError("no free file number for " + std::string(name) + " in " + folder);
}

}  // namespace recipe_loom
