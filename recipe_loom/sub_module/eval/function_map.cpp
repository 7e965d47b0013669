/*
 * The table of built-in functions and the call road: argument count,
 * arguments beyond the last one, the function object made on the stack.
 */
#include "eval/function_map.h"

#include "base/make_logger.h"
#include "eval/control_functions.h"
#include "eval/file_function.h"
#include "eval/file_name_functions.h"
#include "eval/make_context.h"
#include "eval/message_functions.h"
#include "eval/shell_function.h"
#include "eval/text_functions.h"
#include "eval/variable_functions.h"
#include "eval/word_functions.h"

namespace recipe_loom {

namespace {

// One instantiation per class gives each the plain Runner signature that the table stores. The
// constructor may already expand the arguments, with whatever effects that has, before process()
// starts.
template <typename Func>
void run_function(std::string_view name, const std::vector<std::string_view>& arguments, VariableList& scope,
                  MakeContext& context, std::string& out)
{
    Func function(name, scope, context, arguments);
    function.process(out);
}

// The arguments with those beyond the last one folded into it: the pieces
// are views of one text, split at single commas, so the last argument is
// the text from its start to the end of the final piece.
std::vector<std::string_view> fold_extra_arguments(const std::vector<std::string_view>& arguments, std::size_t max)
{
    // Needs max of at least 1 and no more than the number of arguments, which call_function checks
    // before it calls.
    std::vector<std::string_view> folded(arguments.begin(), arguments.begin() + static_cast<long>(max));
    // For "-I,a,b" with max 2 the pieces are "-I", "a" and "b"; the last view is stretched from
    // the start of "a" to the end of "b" and reads "a,b", commas included, without a copy. This
    // holds only while all pieces lie in one buffer.
    const char* start = arguments[max - 1].data();
    const char* end = arguments.back().data() + arguments.back().size();
    folded.back() = std::string_view(start, static_cast<std::size_t>(end - start));
    return folded;
}

}  // namespace

// Each entry gives the runner, the least and the most arguments, then exact and colon_message. A
// most of 0 turns folding off, so "if", "call", "shell" and "file" receive every piece separately.
// "error", "warning" and "info" share one class, and the called name passed to it is what tells
// them apart. The keys are views of string literals, so they stay valid.
FunctionMap::FunctionMap()
    : entries_{
          {"subst", {&run_function<FuncSubstitute>, 3, 3, true, true}},
          {"patsubst", {&run_function<FuncPatternSubstitute>, 3, 3}},
          {"strip", {&run_function<FuncStrip>, 1, 1}},
          {"findstring", {&run_function<FuncFindString>, 2, 2}},
          {"filter", {&run_function<FuncFilter>, 2, 2}},
          {"filter-out", {&run_function<FuncFilterOut>, 2, 2}},
          {"sort", {&run_function<FuncSort>, 1, 1}},
          {"word", {&run_function<FuncWord>, 2, 2}},
          {"wordlist", {&run_function<FuncWordList>, 3, 3}},
          {"words", {&run_function<FuncWords>, 1, 1}},
          {"firstword", {&run_function<FuncFirstWord>, 1, 1}},
          {"lastword", {&run_function<FuncLastWord>, 1, 1}},
          {"dir", {&run_function<FuncDir>, 1, 1}},
          {"notdir", {&run_function<FuncNotDir>, 1, 1}},
          {"suffix", {&run_function<FuncSuffix>, 1, 1}},
          {"basename", {&run_function<FuncBaseName>, 1, 1}},
          {"addsuffix", {&run_function<FuncAddSuffix>, 2, 2}},
          {"addprefix", {&run_function<FuncAddPrefix>, 2, 2}},
          {"join", {&run_function<FuncJoin>, 2, 2}},
          {"wildcard", {&run_function<FuncWildCard>, 1, 1}},
          {"realpath", {&run_function<FuncRealPath>, 1, 1}},
          {"abspath", {&run_function<FuncAbsPath>, 1, 1}},
          {"origin", {&run_function<FuncOrigin>, 1, 1}},
          {"if", {&run_function<FuncIf>, 2, 0, false, true}},
          {"or", {&run_function<FuncOr>, 0, 0}},
          {"and", {&run_function<FuncAnd>, 0, 0}},
          {"foreach", {&run_function<FuncForeach>, 3, 3}},
          {"call", {&run_function<FuncCall>, 1, 0}},
          {"value", {&run_function<FuncValue>, 1, 1}},
          {"eval", {&run_function<FuncEval>, 1, 1}},
          {"flavor", {&run_function<FuncFlavor>, 1, 1}},
          {"error", {&run_function<FuncError>, 0, 0}},
          {"warning", {&run_function<FuncError>, 0, 0}},
          {"info", {&run_function<FuncError>, 0, 0}},
          {"shell", {&run_function<FuncShell>, 1, 0}},
          {"file", {&run_function<FuncFile>, 1, 0}},
      }
{
}

// The pointer leads into entries_ and lives as long as the table; null means the name is unknown.
const FunctionMap::Entry* FunctionMap::find(std::string_view name) const
{
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

bool FunctionMap::has_function(std::string_view name) const { return find(name) != nullptr; }

void FunctionMap::call_function(std::string_view name, const std::vector<std::string_view>& arguments,
                                VariableList& scope, MakeContext& context, std::string& out) const
{
    const Entry* entry = find(name);
    if (entry == nullptr) {
        return;
    }
    // Too few arguments and a wrong exact count share the warning but not the outcome: "subst"
    // with two arguments ends the run, with four it only warns and leaves out untouched.
    bool short_of = arguments.size() < entry->min_arguments;
    if (short_of || (entry->exact && arguments.size() != entry->min_arguments)) {
        // A string_view need not end in a null character, which %s relies on, so the name is
        // copied.
        std::string text(name);
        if (entry->colon_message) {
            MAKE_LOG_WARNING("Insufficient number of arguments to function:%s", text.c_str());
        } else {
            MAKE_LOG_WARNING("Insufficient number of arguments to function %s", text.c_str());
        }
        if (short_of) {
            // This throws, so the return below is reached only for the surplus of an exact
            // function.
            context.fail_at_current_place("insufficient number of arguments (" + std::to_string(arguments.size())
                                          + ") to function '" + text + "'");
        }
        return;
    }
    // The test for 0 comes first because 0 means no limit; without it every call of such a
    // function would be folded, and max - 1 would wrap round.
    if (entry->max_arguments != 0 && arguments.size() > entry->max_arguments) {
        // The folded vector is a temporary that lives until this statement ends, which covers the
        // whole run of the function object that refers to it.
        entry->run(name, fold_extra_arguments(arguments, entry->max_arguments), scope, context, out);
        return;
    }
    entry->run(name, arguments, scope, context, out);
}

const FunctionMap& FUNCTION_MAP()
{
    // Built on the first call and shared by every later one.
    static const FunctionMap table;
    return table;
}

// The context stores a bare pointer and owns nothing; the table is static, so it is not tied to
// one context's lifetime.
void init(MakeContext& context) { context.functions = &FUNCTION_MAP(); }

}  // namespace recipe_loom
