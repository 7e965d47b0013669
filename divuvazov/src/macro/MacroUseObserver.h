/*
 * What the expansion engine and the evaluator report of the macros a run
 * uses: each expansion of a macro (in running text or in a condition) and
 * each defined object-like macro that "#ifdef", "#ifndef" or defined asks
 * about, with the platform bits of the macro and of the names its
 * replacement uses. The engine only reports; what is kept of it is the
 * recorder's business (ArchitectureRecorder.h).
 */
#ifndef DIVUVAZOV_MACROUSEOBSERVER_H
#define DIVUVAZOV_MACROUSEOBSERVER_H

#include "macro/MacroInfo.h"

namespace Divuvazov {

class MacroUseObserver {
public:
    virtual ~MacroUseObserver() = default;

    // use: the macro's name, the line and file of the layer as read, its
    // platform bits with those of the related names; inSystemHeader: the
    // use stands in a system header.
    virtual void MacroExpanded(const MacroInfo& use, bool inSystemHeader) = 0;
    virtual void DefinedQueried(const MacroInfo& use, bool inSystemHeader) = 0;
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_MACROUSEOBSERVER_H */
