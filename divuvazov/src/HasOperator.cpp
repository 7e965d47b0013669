/*
 * The names of the __has_ operators.
 */
#include "HasOperator.h"

namespace Divuvazov {

// Maps a name to its operator kind, or to NONE. The prefix test turns ordinary names away early;
// after it, the matching index in HAS_OPERATOR_NAMES selects from kinds, so both must keep the
// same order.
HasOperatorKind HasOperatorOf(const std::string& name)
{
    if (name.rfind("__has_", 0) != 0) {
        return HasOperatorKind::NONE;
    }
    static const HasOperatorKind kinds[] = {
        HasOperatorKind::INCLUDE,   HasOperatorKind::INCLUDE_NEXT,  HasOperatorKind::BUILTIN,
        HasOperatorKind::ATTRIBUTE, HasOperatorKind::CPP_ATTRIBUTE, HasOperatorKind::C_ATTRIBUTE,
    };
    for (std::size_t i = 0; i < sizeof kinds / sizeof kinds[0]; ++i) {
        if (name == HAS_OPERATOR_NAMES[i]) {
            return kinds[i];
        }
    }
    return HasOperatorKind::NONE;
}

}  // namespace Divuvazov
