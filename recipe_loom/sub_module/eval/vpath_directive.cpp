/*
 * vpath entries from the makefile.
 */
#include "eval/vpath_directive.h"

#include <algorithm>

#include "base/constant.h"
#include "base/make_logger.h"
#include "base/text.h"
#include "eval/expand.h"
#include "eval/make_context.h"
#include "read/directive_keywords.h"

namespace recipe_loom {

// Keeps the file search settings in context.file_search_info. Directive lines edit the vpaths list
// in place, so their order matters: a removal reaches only entries added before it. VPATH and
// GPATH go to fields of their own, so a bare vpath leaves those as they are.
void process_vpath_keywords(MakeContext& context, std::string_view rest)
{
    // The comment is cut before expansion, so a # that comes out of a variable stays in the text.
    // Words are split afterwards, so one variable can supply both pattern and folders.
    std::string text = expand(trim(cut_comment(rest)), context.global_variables(), context);
    std::vector<std::string_view> words = split_white(text);
    std::vector<VPath>& vpaths = context.file_search_info.vpaths;
    if (words.empty()) {
        MAKE_LOG_DEBUG("[VPath] clear all search paths previously specified");
        vpaths.clear();
        return;
    }
    if (words.size() == 1) {
        std::string_view pattern = words.front();
        std::erase_if(vpaths, [&](const VPath& entry) { return entry.pattern.original == pattern; });
        return;
    }
    std::string folders;
    for (std::size_t i = 1; i < words.size(); ++i) {
        folders += i > 1 ? " " : "";
        folders += words[i];
    }
    // From "%.c src lib" the entry gets the pattern %.c and the folders "src lib".
    vpaths.emplace_back(words.front(), folders);
}

void parse_general_vpath(MakeContext& context)
{
    VariableList& global = context.global_variables();
    FileSearchInfo& search = context.file_search_info;
    if (const Variable* vpath = global.get_var(kVpath); vpath != nullptr && !vpath->value().empty()) {
        search.general_vpath.emplace("%", expand_var_with_name(kVpath, global, context));
    }
    if (const Variable* gpath = global.get_var(kGpath); gpath != nullptr && !gpath->value().empty()) {
        search.gpath = split_search_path(expand_var_with_name(kGpath, global, context));
    }
}

}  // namespace recipe_loom
