/*
 * What the macro table reports of its lookups: every hit of GetIdentify,
 * with the entry found, goes to the observer installed on the table, if
 * any, and so does each expansion that the input reads in place. The evaluator installs one while it reads a condition, to gather the
 * platform bits of the names the condition uses (ConditionPlatformBits.h);
 * the table itself keeps nothing of them.
 */
#ifndef DIVUVAZOV_MACROLOOKUPOBSERVER_H
#define DIVUVAZOV_MACROLOOKUPOBSERVER_H

#include <string>

#include "base/IdentifyInfo.h"

namespace Divuvazov {

class MacroLookupObserver {
public:
    virtual ~MacroLookupObserver() = default;
    virtual void MacroLookedUp(const std::string& name, const IdentifyInfo& entry) = 0;
    // The expansion of name that the input reads next, after its lookup and
    // those of the macros it expanded through; closed is false when a call
    // left open at its end takes arguments from the input after it.
    virtual void ExpansionRead(const std::string& /*name*/, const std::string& /*text*/, bool /*closed*/) {}
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_MACROLOOKUPOBSERVER_H */
