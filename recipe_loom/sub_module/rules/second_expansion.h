/*
 * The second expansion of prerequisites (.SECONDEXPANSION): once the
 * makefiles are read and brought up to date, each prerequisite text that
 * was kept for it is expanded again in a fresh scope that holds the
 * automatic variables of its rule and target, and replaced, in its place,
 * by the names it yields (wildcards expanded against the work folder, the
 * order-only mark kept); each name is entered in the target table.
 */
#ifndef RECIPE_LOOM_RULES_SECOND_EXPANSION_H
#define RECIPE_LOOM_RULES_SECOND_EXPANSION_H

namespace recipe_loom {

class MakeContext;

void second_expand(MakeContext& context);

}  // namespace recipe_loom

#endif
