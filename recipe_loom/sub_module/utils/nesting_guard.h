/*
 * NestingGuard: counts how deeply the interpreter's own calls nest
 * (expansions inside expansions, and later rule searches and update steps)
 * in a counter that belongs to one run, and fails the run with
 * NestingTooDeep when a call would go past kMaxNesting levels. The count is
 * explicit so that the limit holds whatever the frames cost; the stack that
 * carries the calls is large enough for the limit (large_stack.h).
 */
#ifndef RECIPE_LOOM_UTILS_NESTING_GUARD_H
#define RECIPE_LOOM_UTILS_NESTING_GUARD_H

#include "make_exception/make_exception.h"

namespace recipe_loom {

inline constexpr int kMaxNesting = 15000;

class NestingGuard {
public:
    explicit NestingGuard(int& depth) : depth_(depth)
    {
        if (depth_ >= kMaxNesting) {
            throw NestingTooDeep();
        }
        ++depth_;
    }
    ~NestingGuard() { --depth_; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    int& depth_;
};

}  // namespace recipe_loom

#endif
