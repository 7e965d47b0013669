/*
 * A stand-in for the log library in the engine's unit tests: every LogOutput
 * call is formatted and kept, so that tests can check the exact lines.
 */
#ifndef DIVUVAZOV_TESTS_LOGCAPTURE_H
#define DIVUVAZOV_TESTS_LOGCAPTURE_H

#include <string>
#include <vector>

struct CapturedLine {
    std::string level;
    std::string file;      // stem of the source file that logged
    std::string function;
    long line;
    std::string text;
};

namespace LogCapture {
// Lines logged since the last Clear().
const std::vector<CapturedLine>& Lines();
void Clear();
// True when a line of this level with exactly this text was logged.
bool Has(const std::string& level, const std::string& text);
// All lines of one level, texts only.
std::vector<std::string> Texts(const std::string& level);
}  // namespace LogCapture

#endif
