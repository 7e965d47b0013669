/*
 * The shared runs of blanks behind LogIndent.
 */
#include "update/log_indent.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace recipe_loom {

namespace {

// Turns a depth into a count of blanks and points that far before the end of a shared run: depth 3
// in a run of 256 starts at offset 244.
constexpr std::size_t kBlanksPerLevel = 4;

const std::string& blanks_of_at_least(std::size_t width)
{
    static std::vector<std::unique_ptr<std::string>> runs;
    if (runs.empty() || runs.back()->size() < width) {
        std::size_t size = std::max<std::size_t>(width, runs.empty() ? 256 : 2 * runs.back()->size());
        // The strings sit behind pointers, so growth of the vector moves none of them.
        runs.push_back(std::make_unique<std::string>(size, ' '));
    }
    return *runs.back();
}

}  // namespace

LogIndent::LogIndent(int depth) : width_(static_cast<std::size_t>(std::max(depth, 0)) * kBlanksPerLevel) {}

const char* LogIndent::c_str() const
{
    const std::string& run = blanks_of_at_least(width_);
    return run.c_str() + (run.size() - width_);
}

}  // namespace recipe_loom
