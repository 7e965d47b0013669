/*
 * Test support: a makefile read with the built-in functions installed and
 * its goals brought up to date through the target updating, the way the
 * run control starts them (update_target), in a work folder that is not
 * the test's current one.
 */
#ifndef RECIPE_LOOM_TESTS_SUPPORT_GOAL_UPDATE_H
#define RECIPE_LOOM_TESTS_SUPPORT_GOAL_UPDATE_H

#include <memory>
#include <string>

#include "MakefileRun.h"
#include "update/dry_run_trail.h"

namespace recipe_loom::testing {

class GoalUpdate {
public:
    // Reads folder/Makefile without the built-in rules; $(MAKE) is
    // "folder/bin/recipe_loom --log-level INFO".
    explicit GoalUpdate(const std::string& folder, bool just_print = false);

    MakeContext& context() { return run_.context(); }
    MakefileRun& run() { return run_; }

    // The update's result, 0 for success.
    int update(const std::string& goal);

private:
    MakefileRun run_;
    DryRunTrail dry_run_trail_;
};

}  // namespace recipe_loom::testing

#endif
