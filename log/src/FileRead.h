/*
 * Reading a whole small file (configuration files) through a descriptor
 * that is not inherited by programs the process starts.
 */
#ifndef LOG_SRC_FILEREAD_H
#define LOG_SRC_FILEREAD_H

#include <string>

namespace Logging {

// False when the file cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& text);
// From the start of an open file, whatever its current position.
bool ReadWholeFile(int fd, std::string& text);

}  // namespace Logging

#endif /* LOG_SRC_FILEREAD_H */
