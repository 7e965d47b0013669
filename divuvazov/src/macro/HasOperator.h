/*
 * The __has_ operators of conditions: __has_include and __has_include_next
 * (is there such a header on the include search list?), __has_builtin,
 * __has_attribute, __has_cpp_attribute and __has_c_attribute (what does the
 * host compiler answer?).
 *
 * The macro table knows their names as defined entries with the bit
 * IDENTIFY_HAS_OPERATOR, so that "#ifdef __has_include" holds. In a
 * condition the evaluator reads "NAME ( operand )" and asks a
 * HasOperatorOracle, which the run provides. In running text the expansion
 * gives the host's value for the four that ask the host, as gcc does
 * (MacroScannerHasOperator.cpp); __has_include there is an error.
 */
#ifndef DIVUVAZOV_HASOPERATOR_H
#define DIVUVAZOV_HASOPERATOR_H

#include <cstdint>
#include <string>

namespace Divuvazov {

enum class HasOperatorKind {
    NONE,
    INCLUDE,
    INCLUDE_NEXT,
    BUILTIN,
    ATTRIBUTE,
    CPP_ATTRIBUTE,
    C_ATTRIBUTE,
};

// The operator a name stands for; NONE for every other name.
HasOperatorKind HasOperatorOf(const std::string& name);
// The operator's name; nullptr for NONE.
const char* HasOperatorName(HasOperatorKind kind);

// The six names, for the macro table.
constexpr const char* HAS_OPERATOR_NAMES[] = {
    "__has_include",   "__has_include_next",  "__has_builtin",
    "__has_attribute", "__has_cpp_attribute", "__has_c_attribute",
};

// What the expansion asks when __has_builtin, __has_attribute,
// __has_cpp_attribute or __has_c_attribute stands in running text, where
// gcc expands it too: the host compiler's value for the name, the one the
// conditions get. The run installs it on its macro table
// (IdentifyLogger::SetHasOperatorAnswers).
class HasOperatorAnswers {
public:
    virtual ~HasOperatorAnswers() = default;
    // The host compiler's value of the operator for the name (an
    // identifier, or two joined by "::").
    virtual std::int64_t HostAnswer(HasOperatorKind kind, const std::string& name) = 0;
};

// The answers of one run's conditions: the host's, and the include search's.
class HasOperatorOracle : public HasOperatorAnswers {
public:
    // Whether the header would be found by an include line of the current
    // file (include_next: by an include_next line).
    virtual bool HasInclude(const std::string& name, bool angleForm, bool includeNext) = 0;
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_HASOPERATOR_H */
