/*
 * error, warning, info.
 */
#include "functions/message_functions.h"

#include <cstdio>

#include "log/make_logger.h"

namespace recipe_loom {

// Prints a message call's joined arguments as one line on standard output, flushed at once; the
// call itself adds nothing to the output string it is given.
void print_line(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void FuncError::process(std::string&)
{
    std::string text = joined_arguments();
    if (name == "error") {
        MAKE_LOG_DEBUG("find error function, value: %s", text.c_str());
    }
    print_line(text);
}

}  // namespace recipe_loom
