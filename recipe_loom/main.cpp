/*
 * The recipe_loom program: runs the interpreter's entry on a thread with a
 * stack large enough for its nesting limit, with the process's environment,
 * prints the outcome line and exits with its status.
 */
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "main_context/make_interface.h"
#include "utils/large_stack.h"

extern char** environ;

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    recipe_loom::InterfaceSettings settings;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        settings.environment.emplace_back(*entry);
    }
    int status = 255;
    try {
        recipe_loom::run_with_large_stack(
            [&] { status = recipe_loom::run_make_interface(arguments, settings, std::cout); });
    } catch (const std::exception& error) {
        std::cout << "Failed to invoke the make interface. Except:" << error.what() << "." << std::flush;
        status = 255;
    }
    return status;
}
