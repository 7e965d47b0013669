/*
 * Where the library reports its own failures: the self-log file, and for the
 * few failures that come before it (or of it), standard error. Standard
 * output is left to the program that carries the library.
 */
#ifndef LOG_SRC_SELFLOG_H
#define LOG_SRC_SELFLOG_H

#include <string>

namespace Logging {

// Path of the self-log file; empty while it is not set up.
std::string GetLogSelfFile();
void SetLogSelfFile(const std::string& path);

// One fall-back diagnostic line on standard error (a newline is added).
void PrintDiagnostic(const std::string& text);

}  // namespace Logging

#endif /* LOG_SRC_SELFLOG_H */
