/*
 * Running a piece of work on a large stack. The interpreter's
 * expansions, rule searches and update steps call each other directly and
 * may nest as deep as the nesting limit allows (see nesting_guard.h); the
 * main thread's stack (8 MiB by default) is far too small for that, so the
 * entry and the tests run the interpreter through run_with_large_stack. An
 * exception thrown by the work is carried back and thrown again in the
 * calling thread.
 */
#ifndef RECIPE_LOOM_BASE_LARGE_STACK_H
#define RECIPE_LOOM_BASE_LARGE_STACK_H

#include <cstddef>
#include <functional>

namespace recipe_loom {

// Address space reserved for the interpreter's stack; pages are only
// committed when touched.
inline constexpr std::size_t kInterpreterStackBytes = std::size_t(2) << 30;

// Runs work on a stack of stack_bytes of its own, in the calling thread,
// and returns when it is done. Throws std::system_error when the stack
// cannot be mapped or switched to.
void run_with_large_stack(const std::function<void()>& work,
                          std::size_t stack_bytes = kInterpreterStackBytes);

}  // namespace recipe_loom

#endif
