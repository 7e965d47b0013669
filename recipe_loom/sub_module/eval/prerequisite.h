/*
 * Prerequisite: one prerequisite name of a rule with its marks: order-only,
 * waiting for the second expansion, or an intermediate file found through
 * a chain of pattern rules.
 */
#ifndef RECIPE_LOOM_EVAL_PREREQUISITE_H
#define RECIPE_LOOM_EVAL_PREREQUISITE_H

#include <string>

namespace recipe_loom {

struct Prerequisite {
    std::string name;
    bool is_order_only = false;
    bool is_need_secondary_expansion = false;
    bool is_intermediate = false;
};

}  // namespace recipe_loom

#endif
