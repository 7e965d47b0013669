/*
 * The continuation loop and the update of a top-level target through the
 * target updating.
 */
#include "update/target_update_call.h"

#include "eval/make_context.h"
#include "update/target_updater.h"

namespace recipe_loom {

void call_asyn_func(MakeContext& context)
{
    while (context.cur_asyn_func_info) {
        std::function<void()> step = std::move(context.cur_asyn_func_info);
        context.cur_asyn_func_info = nullptr;
        step();
    }
}

std::shared_ptr<void> start_target_update(MakeContext& context, const std::shared_ptr<Target>& target,
                                          std::function<void(int)> done)
{
    std::shared_ptr<TargetUpdater> updater = TargetUpdater::create(context, *target);
    updater->update(std::move(done));
    return updater;
}

}  // namespace recipe_loom
