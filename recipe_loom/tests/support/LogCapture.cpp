/*
 * The test's own makefile.log.
 */
#include "LogCapture.h"

#include "base/make_logger.h"

namespace recipe_loom::testing {

LogCapture::LogCapture()
{
    load_make_log_config("DEBUG", folder_.path(), "make", true);
}

// The body runs before folder_ is destroyed, so the logger is reset while its folder still exists.
LogCapture::~LogCapture()
{
    reset_make_log();
}

std::string LogCapture::text() const
{
    // Without the flush, messages still held by the logger could be absent from the text.
    make_log_flush();
    return read_file(folder_.file("makefile.log"));
}

std::size_t LogCapture::count(const std::string& text) const
{
    std::string log = this->text();
    std::size_t n = 0;
    // Continues after the whole match, so overlaps are not counted: "aa" occurs twice in "aaaa".
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) {
        ++n;
    }
    return n;
}

}  // namespace recipe_loom::testing
