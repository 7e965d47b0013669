/*
 * The environment of a rule's recipe lines: the variables visible from
 * the rule's scope outwards (the first occurrence of a name wins) that are
 * marked for export, or that export-all, the name MAKEFILES or an origin
 * from outside (environment, environment override, command line) exports.
 * Variables of origin "default" and "automatic" are exported only when
 * marked. A recursive variable that did not come from the environment is
 * passed expanded in the rule's scope. The program's own options follow in
 * RECIPE_LOOM_FLAGS (entry/make_flags.h).
 */
#ifndef RECIPE_LOOM_EVAL_EXPORT_ENVIRONMENT_H
#define RECIPE_LOOM_EVAL_EXPORT_ENVIRONMENT_H

#include <string>
#include <utility>
#include <vector>

namespace recipe_loom {

class MakeContext;
class VariableList;

using Environment = std::vector<std::pair<std::string, std::string>>;

Environment compute_export_environment(MakeContext& context, VariableList& rule_scope);

}  // namespace recipe_loom

#endif
