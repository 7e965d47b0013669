/*
 * NestingGuard: counts how deeply the interpreter's own calls nest
 * (expansions inside expansions, and later rule searches and update steps)
 * in a NestingState that belongs to one run, and fails the run with
 * NestingTooDeep when a call would go past kMaxNesting levels. The count is
 * explicit so that the limit holds whatever the frames cost; the stack that
 * carries the calls is large enough for the limit (large_stack.h).
 */
#ifndef RECIPE_LOOM_BASE_NESTING_GUARD_H
#define RECIPE_LOOM_BASE_NESTING_GUARD_H

#include "base/make_exception.h"

namespace recipe_loom {

inline constexpr int kMaxNesting = 15000;

// The nesting count of one run, and whether the failure that is unwinding
// the nested calls now has been reported already.
struct NestingState {
    int depth = 0;
    bool failure_reported = false;
};

class NestingGuard {
public:
    explicit NestingGuard(NestingState& state) : state_(state)
    {
        if (state_.depth >= kMaxNesting) {
            fail();
        }
        ++state_.depth;
    }
    ~NestingGuard()
    {
        if (--state_.depth == 0) {
            state_.failure_reported = false;
        }
    }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    [[gnu::noinline, gnu::cold, noreturn]] static void fail() { throw NestingTooDeep(); }

    NestingState& state_;
};

}  // namespace recipe_loom

#endif
