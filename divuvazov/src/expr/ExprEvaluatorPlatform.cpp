// The platform bits of a macro name in a condition, with the macros that its
// replacement uses, and the report of that use to the run's observer.
#include "expr/ExprEvaluator.h"

#include <set>
#include <string>
#include <vector>

#include "macro/IdentifyLogger.h"
#include "macro/MacroUseObserver.h"
#include "macro/MacroScanner.h"
#include "input/ScannerHandle.h"
#include "lex/TokenScanner.h"

namespace {

// Sets the being-expanded mark of a macro for as long as it lives, so that
// its own name inside its expansion is not expanded again; the mark is gone
// again on every way out.
class ExpandingMark {
public:
    ExpandingMark(IdentifyLogger* table, Divuvazov::IdentifyInfo& info, const std::string& name)
        : table_(table), info_(info), name_(name)
    {
        info_.typeMask |= Divuvazov::IDENTIFY_EXPANDING;
        table_->SetIdentifyTypeMask(name_, info_.typeMask);
    }
    ~ExpandingMark()
    {
        info_.typeMask &= ~Divuvazov::IDENTIFY_EXPANDING;
        std::uint32_t mask = 0;
        if (table_->GetIdentifyTypeMask(name_, mask)) {
            table_->SetIdentifyTypeMask(name_, mask & ~Divuvazov::IDENTIFY_EXPANDING);
        }
    }
    ExpandingMark(const ExpandingMark&) = delete;
    ExpandingMark& operator=(const ExpandingMark&) = delete;

private:
    IdentifyLogger* table_;
    Divuvazov::IdentifyInfo& info_;
    const std::string& name_;
};

}  // namespace

int ExprEvaluator::GetCondMacroExpandPlatformType(TokenScanner* scanner, IdentifyLogger* table,
                                                  Divuvazov::MacroUseObserver* observer, Divuvazov::IdentifyInfo& info,
                                                  const std::string& name, std::uint32_t& platformType)
{
    if (!table->GetIdentify(name, info)) {
        platformType = 0;
        return 0;
    }
    const std::uint32_t mask = info.typeMask;
    if ((mask & Divuvazov::IDENTIFY_DEFINED) == 0 || (mask & Divuvazov::IDENTIFY_FUNCTION) != 0 ||
        (mask & Divuvazov::IDENTIFY_EXPANDING) != 0) {
        // Also a white-listed name that the source does not define: its
        // list's bits.
        platformType = info.platformType;
        return 0;
    }

    // A defined object-like macro carries the bits of the macros its
    // replacement uses, at any depth.
    ScannerHandle* handle = scanner->GetHandle();
    std::string text;
    // An object-like macro's replacement takes no arguments.
    static const MacroArgs noArgs;
    if (MacroScanner::MacroExpandText(handle, table, name, noArgs, text) != 0) {
        return -1;
    }
    Divuvazov::MacroInfo use;
    {
        ExpandingMark mark(table, info, name);
        std::string expanded;
        std::set<std::string> related;
        // Only the names met count here: an invocation that the text leaves
        // open (#define AA BB() is no failure.
        std::string openTail;
        MacroScanner::ExpandOptions options;
        options.openTail = &openTail;
        const int rc = MacroScanner::MacroExpand(handle, table, text, expanded, related, options);
        if (rc != 0) {
            return rc;
        }
        const ScannerHandle::BufferPtr layer = handle->GetCurScannerFileInputBuffer();
        SetCurMacroInfo(table, use, name, layer, related);
        const bool isSysFile = layer != nullptr && layer->GetFileInputBufferLoction().IsSysFile();
        if (observer != nullptr) {
            observer->DefinedQueried(use, isSysFile);
        }
    }
    platformType = use.archType;
    return 0;
}

void ExprEvaluator::SetCurMacroInfo(IdentifyLogger* table, Divuvazov::MacroInfo& info, const std::string& name,
                                    const std::shared_ptr<ScannerInputBuffer>& layer,
                                    const std::set<std::string>& related)
{
    info.macroName = name;
    if (layer != nullptr) {
        FileInputBufferLocation& location = layer->GetFileInputBufferLoction();
        info.fileName = location.GetOriFileName();
        info.macroLine = location.GetOriLineNum();
    }
    table->GetMacroArchAttr(name, info.archType);
    if (!related.empty()) {
        table->GetMacroPlatformTypeFromRelatedMacro(related, info.archType);
    }
}
