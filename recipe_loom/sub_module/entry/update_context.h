/*
 * UpdateContext: what a run keeps across its restarts: the make context
 * of the current pass, how often the run was restarted because a makefile
 * changed, the makefile targets still to update, and the goals with the
 * index of the one being updated.
 */
#ifndef RECIPE_LOOM_ENTRY_UPDATE_CONTEXT_H
#define RECIPE_LOOM_ENTRY_UPDATE_CONTEXT_H

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "eval/make_context.h"

namespace recipe_loom {

struct UpdateContext {
    std::unique_ptr<MakeContext> cur_make_context;
    int restart_count = 0;
    std::size_t cur_target_index = 0;
    std::deque<std::shared_ptr<Target>> makefile_target_list;
    std::vector<std::string> target_names_to_update;
};

}  // namespace recipe_loom

#endif
