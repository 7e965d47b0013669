/*
 * The modification time of a target's file in nanoseconds: none for a
 * phony target and for a file that is not found; the member's date for an
 * archive member target; with check_symlink, the newest time along the
 * chain of symbolic links to the file. The path found is recorded on the
 * target.
 */
#ifndef RECIPE_LOOM_RULES_MODIFY_TIME_H
#define RECIPE_LOOM_RULES_MODIFY_TIME_H

#include <cstdint>
#include <optional>
#include <string_view>

namespace recipe_loom {

class MakeContext;
class Target;

std::optional<std::int64_t> get_target_modify_time(MakeContext& context, Target& target, bool check_symlink);

// The time of the file at path (taken against the folder), or none.
std::optional<std::int64_t> file_modify_time(std::string_view folder, std::string_view path, bool check_symlink);

}  // namespace recipe_loom

#endif
