/*
 * One operand of a "#if" expression, and the value of an integer or
 * character constant as the tokenizer hands it over.
 */
#ifndef DIVUVAZOV_NUMBERINFO_H
#define DIVUVAZOV_NUMBERINFO_H

#include <cstdint>

namespace Divuvazov {

struct NumberInfo {
    // The operand's 64 bits; an unsigned operand reads the same bits as
    // unsigned.
    std::int64_t value = 0;
    bool isUnsigned = false;
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_NUMBERINFO_H */
