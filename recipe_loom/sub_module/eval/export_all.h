/*
 * The export-all state of a run: "not_specify" until a bare "export" or
 * "unexport" or the target .EXPORT_ALL_VARIABLES is read. Between "export"
 * and "unexport" the last one read wins; once EXPORT_ALL_VARIABLES is set,
 * nothing replaces it.
 */
#ifndef RECIPE_LOOM_EVAL_EXPORT_ALL_H
#define RECIPE_LOOM_EVAL_EXPORT_ALL_H

#include <string_view>

namespace recipe_loom {

enum class ExportAllState { not_specify, export_, unexport, EXPORT_ALL_VARIABLES };

// The state after `next` is read in state `current`.
constexpr ExportAllState next_export_all(ExportAllState current, ExportAllState next)
{
    return current == ExportAllState::EXPORT_ALL_VARIABLES ? current : next;
}

constexpr bool export_all_on(ExportAllState state)
{
    return state == ExportAllState::export_ || state == ExportAllState::EXPORT_ALL_VARIABLES;
}

std::string_view export_all_text(ExportAllState state);

}  // namespace recipe_loom

#endif
