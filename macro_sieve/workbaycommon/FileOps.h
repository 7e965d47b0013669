// File-system steps shared by the start-up code: folder creation that
// tolerates concurrent creators, exclusive creation of log files, checked
// mode changes and atomic replacement of small shared files.
#pragma once

#include <stdexcept>
#include <string>
#include <sys/types.h>

namespace workbaycommon {

// A failed system call on a path; the text reads "[Errno N] <reason>: '<path>'".
class OsError : public std::runtime_error {
public:
    OsError(int err, const std::string& path);
    int error_number() const { return err_; }

private:
    int err_;
};

bool path_exists(const std::string& path);
bool is_directory(const std::string& path);
// A regular file, symbolic links followed.
bool is_regular_file(const std::string& path);

// Creates `path` and its missing parents with the default mode. A folder that
// already exists, or that another process creates meanwhile, is success.
// Returns true when this call created the last folder of the path.
bool make_dirs(const std::string& path);

// Creates an empty file exclusively (never through a symbolic link) and sets
// `mode` on it. Returns true when created, false when a regular file is already
// there; anything else in its place is an error.
bool create_exclusive_file(const std::string& path, mode_t mode);

void change_mode(const std::string& path, mode_t mode);

std::string read_text_file(const std::string& path);

// Replaces the file's content through a temporary file in the same folder and
// a rename. An existing regular file keeps its mode; a new one gets `new_mode`.
void replace_file_atomically(const std::string& path, const std::string& content, mode_t new_mode);

}  // namespace workbaycommon
