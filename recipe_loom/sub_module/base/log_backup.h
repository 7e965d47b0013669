/*
 * Compressed backups of the log: a zip archive with one deflate entry named
 * after the log file. The archive is built in memory and written under a
 * fresh temporary name in the backup's folder, created exclusively, and
 * renamed over the backup only once it is complete; a failure on the way
 * leaves every existing file as it was.
 */
#ifndef RECIPE_LOOM_BASE_LOG_BACKUP_H
#define RECIPE_LOOM_BASE_LOG_BACKUP_H

#include <string>

namespace recipe_loom {

// Compresses the file at source_path (not following a symbolic link) into
// a zip at backup_path holding one entry called entry_name. Returns "" on
// success, otherwise a description of what failed.
std::string write_zip_backup(const std::string& source_path, const std::string& entry_name,
                             const std::string& backup_path);

}  // namespace recipe_loom

#endif
