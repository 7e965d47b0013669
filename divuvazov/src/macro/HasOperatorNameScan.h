/*
 * The __has_ questions that a file's bytes may put to the host: every
 * "NAME ( operand )" whose NAME ends in has_builtin, has_attribute,
 * has_cpp_attribute or has_c_attribute (either case: the operators
 * themselves and the wrappers that headers define around them, such as
 * __glibc_has_attribute or _GLIBCXX_HAS_BUILTIN), the operand an identifier
 * or two joined by "::". A cheap scan of the raw bytes, comments and false
 * groups included: what it finds are candidates that a run may ask for,
 * answered ahead with the first question that runs the host.
 */
#ifndef DIVUVAZOV_HASOPERATORNAMESCAN_H
#define DIVUVAZOV_HASOPERATORNAMESCAN_H

#include <cstddef>
#include <vector>

#include "base/HostAnswers.h"

namespace Divuvazov {

// Appends the questions found in the bytes, in their order.
void ScanHasOperatorQuestions(const unsigned char* data, std::size_t size, std::vector<HasOperatorQuery>& out);

}  // namespace Divuvazov

#endif /* DIVUVAZOV_HASOPERATORNAMESCAN_H */
