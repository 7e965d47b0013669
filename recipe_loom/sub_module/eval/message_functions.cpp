/*
 * error, warning, info.
 */
#include "eval/message_functions.h"

#include <cstdio>
#include <string>

#include "base/make_logger.h"
#include "eval/make_context.h"

namespace recipe_loom {

namespace {

void write_line(std::FILE* stream, std::string_view prefix, std::string_view text)
{
    std::string line(prefix);
    line.append(text).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

}  // namespace

void print_line(std::string_view text) { write_line(stdout, {}, text); }

void FuncError::process(std::string&)
{
    std::string text = joined_arguments();
    if (name == "warning") {
        // As make writes it: the place of the line being read or
        // expanded, then the text, on standard error.
        const MakefilePlace& place = make_context.current_place;
        std::string prefix = (place.known() ? place.describe() : std::string("recipe_loom")) + ": ";
        write_line(stderr, prefix, text);
        return;
    }
    if (name == "error") {
        MAKE_LOG_DEBUG("find error function, value: %s", text.c_str());
    }
    print_line(text);
}

}  // namespace recipe_loom
