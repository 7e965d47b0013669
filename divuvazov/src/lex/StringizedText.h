/*
 * The output of a stringizing ("#" operator) as a literal reader's buffer:
 * choosing it as the buffer type of the readers in Omit.h selects their
 * escaping copy. The macro stage knows it as MacroScanner::TransformStr.
 */
#ifndef DIVUVAZOV_STRINGIZEDTEXT_H
#define DIVUVAZOV_STRINGIZEDTEXT_H

#include <string>

namespace Divuvazov {

struct StringizedText {
    explicit StringizedText(std::string& out) : text(out) {}
    std::string& text;
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_STRINGIZEDTEXT_H */
