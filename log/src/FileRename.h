/*
 * Renaming that never replaces an existing file.
 */
#ifndef LOG_SRC_FILERENAME_H
#define LOG_SRC_FILERENAME_H

#include <string>

namespace Logging {

// 0, or -1 with errno (EEXIST when the target exists).
int RenameNoReplace(const std::string& from, const std::string& to);

}  // namespace Logging

#endif /* LOG_SRC_FILERENAME_H */
