/*
 * Adding targets to the table.
 */
#include "eval/target_info.h"

#include <cstdio>

#include "base/make_exception.h"
#include "base/make_logger.h"
#include "base/text.h"

namespace recipe_loom {

void TargetInfo::add_target(std::shared_ptr<Target> target)
{
    std::string_view name = trim(target->name);
    if (name.empty()) {
        std::fprintf(stderr, "recipe_loom: a target with an empty name was not added\n");
        MAKE_LOG_INFO("Target name is empty.");
        return;
    }
    // The check comes before put(), so a duplicate leaves the earlier target in the table.
    if (targets.find(name) != nullptr) {
        std::string text(name);
        MAKE_LOG_WARNING("Target %s exist", text.c_str());
        throw MakeScanException("target " + text + " exist");
    }
    // name is a view into the Target's own string. Moving the shared_ptr leaves the Target where
    // it is, so the view holds during the call.
    targets.put(name, std::move(target));
}

}  // namespace recipe_loom
