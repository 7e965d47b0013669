/*
 * The names of the __has_ operators.
 */
#include "macro/HasOperator.h"

namespace Divuvazov {

namespace {
// In the order of HAS_OPERATOR_NAMES.
constexpr HasOperatorKind KINDS[] = {
    HasOperatorKind::INCLUDE,   HasOperatorKind::INCLUDE_NEXT,  HasOperatorKind::BUILTIN,
    HasOperatorKind::ATTRIBUTE, HasOperatorKind::CPP_ATTRIBUTE, HasOperatorKind::C_ATTRIBUTE,
};
// The assert below ties the two tables together by length alone; their matching order has to be
// kept by hand.
constexpr std::size_t COUNT = sizeof KINDS / sizeof KINDS[0];
static_assert(COUNT == sizeof HAS_OPERATOR_NAMES / sizeof HAS_OPERATOR_NAMES[0]);
}  // namespace

// The prefix test turns ordinary names away with one short comparison; a name that passes must
// still equal a table entry whole, so "__has_includes" gives NONE.
HasOperatorKind HasOperatorOf(const std::string& name)
{
    if (name.rfind("__has_", 0) != 0) {
        return HasOperatorKind::NONE;
    }
    for (std::size_t i = 0; i < COUNT; ++i) {
        if (name == HAS_OPERATOR_NAMES[i]) {
            return KINDS[i];
        }
    }
    return HasOperatorKind::NONE;
}

const char* HasOperatorName(HasOperatorKind kind)
{
    // NONE has no place in KINDS, so it falls through to nullptr.
    for (std::size_t i = 0; i < COUNT; ++i) {
        if (KINDS[i] == kind) {
            return HAS_OPERATOR_NAMES[i];
        }
    }
    return nullptr;
}

}  // namespace Divuvazov
