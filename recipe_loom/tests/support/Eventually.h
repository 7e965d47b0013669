/*
 * Test support: waiting a bounded time for something another process
 * does (a killed child reaped, a started child visible in /proc).
 */
#ifndef RECIPE_LOOM_TESTS_SUPPORT_EVENTUALLY_H
#define RECIPE_LOOM_TESTS_SUPPORT_EVENTUALLY_H

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <thread>

namespace recipe_loom::testing {

// True once the condition holds, false when it still fails after 10 s.
template <typename Condition>
bool eventually(Condition condition)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// True once no process of that id is left.
inline bool process_goes(pid_t pid)
{
    return eventually([pid] { return ::kill(pid, 0) != 0; });
}

}  // namespace recipe_loom::testing

#endif
