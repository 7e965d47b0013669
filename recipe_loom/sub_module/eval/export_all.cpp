/*
 * Export-all state texts.
 */
#include "eval/export_all.h"

namespace recipe_loom {

// Gives the fixed text of an export-all state as a view of a string literal, valid for the whole
// run; a value outside the enumerators reads as "not_specify".
std::string_view export_all_text(ExportAllState state)
{
    switch (state) {
    case ExportAllState::not_specify:
        return "not_specify";
    case ExportAllState::export_:
        return "export";
    case ExportAllState::unexport:
        return "unexport";
    case ExportAllState::EXPORT_ALL_VARIABLES:
        return "EXPORT_ALL_VARIABLES";
    }
    return "not_specify";
}

}  // namespace recipe_loom
