/*
 * MakefilePlace: a line of a makefile the way make names it in its
 * messages, 'file:line', the file as the run reads it (the makefile's name,
 * an included file relative to the work folder). One makefile's places
 * share its name. A place without a file is unknown: a built-in text, the
 * command line, the environment.
 */
#ifndef RECIPE_LOOM_EVAL_MAKEFILE_PLACE_H
#define RECIPE_LOOM_EVAL_MAKEFILE_PLACE_H

#include <memory>
#include <string>

namespace recipe_loom {

struct MakefilePlace {
    std::shared_ptr<const std::string> file;
    int line = 0;

    bool known() const { return file != nullptr; }
    // 'file:line'; the place must be known.
    std::string describe() const { return *file + ":" + std::to_string(line); }
};

}  // namespace recipe_loom

#endif
