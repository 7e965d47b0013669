/*
 * What the tokenizer asks of whoever knows the macros: is this name a macro
 * here, and if so, expand it where it stands. The tokenizer itself knows
 * nothing of the macro table; the macro stage implements this interface
 * (macro/MacroInPlaceExpander.h) and whoever builds a tokenizer hands one in
 * through its ScannerIO.
 */
#ifndef DIVUVAZOV_INPLACEEXPANDER_H
#define DIVUVAZOV_INPLACEEXPANDER_H

#include <string>

#include "base/IdentifyInfo.h"

class TokenScanner;

namespace Divuvazov {

class InPlaceExpander {
public:
    // The table entry of name, or null when the table has none. The entry
    // stays valid until the table changes.
    virtual const IdentifyInfo* FindIdentify(const std::string& name) = 0;
    // Whether "#pragma GCC poison" has named name: a use of it in the
    // source is then an error. Asked for names read without expansion (the
    // entry of FindIdentify tells it for the others).
    virtual bool IsPoisoned(const std::string& name) = 0;
    // Whether a __has_ operator (an entry with IDENTIFY_HAS_OPERATOR) is
    // expanded where the scanner reads now, like a call: in running text,
    // not in a condition, whose evaluator reads it.
    virtual bool HasOperatorsExpand() = 0;
    // Expands the macro *info whose name the scanner has just read from its
    // handle in running text; for a function-like macro the "(" of the call
    // has been read too, and the arguments are read here. The character
    // after the name or the call is given back to the input
    // (TokenScanner::UnreadCurrent), the expansion pushed in front of it and
    // marked as expanded text. For a __has_ operator the "(" has been read
    // and its value is pushed. 0, or -1 after an error that has been logged.
    virtual int ExpandInPlace(TokenScanner& scanner, const std::string& name, const IdentifyInfo& info) = 0;

protected:
    ~InPlaceExpander() = default;
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_INPLACEEXPANDER_H */
