/*
 * Rule: the prerequisites, in order, and the recipe lines of one rule of a
 * target. A target has one rule, or one per "::" rule line. Recipe lines
 * are shared by every target that a rule line names.
 */
#ifndef RECIPE_LOOM_RULES_RULE_H
#define RECIPE_LOOM_RULES_RULE_H

#include <memory>
#include <vector>

#include "eval/command.h"
#include "eval/prerequisite.h"

namespace recipe_loom {

struct Rule {
    std::vector<Prerequisite> prerequisites;
    std::vector<std::shared_ptr<Command>> commands;
};

}  // namespace recipe_loom

#endif
