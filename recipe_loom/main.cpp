/*
 * The recipe_loom program: runs the interpreter's entry on a stack large
 * enough for its nesting limit, with the process's environment, prints the
 * outcome line and exits with its status. The program keeps one malloc
 * arena.
 */
#include <malloc.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "base/large_stack.h"
#include "entry/make_interface.h"

extern char** environ;

int main(int argc, char** argv)
{
    // One malloc arena: every allocation takes from the main heap, which
    // grows in large steps, never from a thread arena grown a few pages at
    // a time.
    mallopt(M_ARENA_MAX, 1);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    recipe_loom::InterfaceSettings settings;
    settings.process_ends_after_run = true;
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
