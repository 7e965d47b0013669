/*
 * The continuation loop of the update steps.
 */
#include "main_context/target_update_call.h"

#include "make_context/make_context.h"

namespace recipe_loom {

void call_asyn_func(MakeContext& context)
{
    while (context.cur_asyn_func_info) {
        std::function<void()> step = std::move(context.cur_asyn_func_info);
        context.cur_asyn_func_info = nullptr;
        step();
    }
}

}  // namespace recipe_loom
