/*
 * Test support: the makefile.log of a test, set up at DEBUG in a
 * temporary folder for the test's lifetime and read back whole.
 */
#ifndef RECIPE_LOOM_TESTS_SUPPORT_LOG_CAPTURE_H
#define RECIPE_LOOM_TESTS_SUPPORT_LOG_CAPTURE_H

#include <string>

#include "TestFolder.h"

namespace recipe_loom::testing {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const;
    // How often the text occurs in the log.
    std::size_t count(const std::string& text) const;

private:
    TestFolder folder_;
};

}  // namespace recipe_loom::testing

#endif
