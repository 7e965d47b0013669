/*
 * TargetInfo: the target table of a make context (name -> Target, in
 * insertion order) and the makefile targets, newest first.
 */
#ifndef RECIPE_LOOM_EVAL_TARGET_INFO_H
#define RECIPE_LOOM_EVAL_TARGET_INFO_H

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/ordered_table.h"
#include "rules/target.h"

namespace recipe_loom {

class TargetInfo {
public:
    Target* get_target(std::string_view name) const { return targets.find(name); }
    std::shared_ptr<Target> get_target_shared(std::string_view name) const
    {
        return targets.find_shared(name);
    }
    void del_target(std::string_view name) { targets.erase(name); }

    // Stores the target under its name stripped of white space. An empty
    // name is not stored; a name that is stored already fails with
    // MakeScanException "target %s exist". The target's name must already be
    // stripped.
    void add_target(std::shared_ptr<Target> target);

    OrderedTable<Target> targets;
    // Newest first: each makefile read is put at the front.
    std::deque<std::shared_ptr<Target>> makefile_target_list;
    bool is_updating_makefiles = false;
};

}  // namespace recipe_loom

#endif
