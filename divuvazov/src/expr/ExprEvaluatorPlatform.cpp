// The platform bits of a macro name in a condition, where its definitions
// put it, and the report of that use to the run's observer.
#include "expr/ExprEvaluator.h"

#include <set>
#include <string>
#include <vector>

#include "macro/IdentifyLogger.h"
#include "macro/MacroPlatforms.h"
#include "macro/MacroUseObserver.h"
#include "macro/MacroScanner.h"
#include "input/ScannerHandle.h"
#include "lex/TokenScanner.h"

int ExprEvaluator::GetCondMacroExpandPlatformType(TokenScanner* scanner, IdentifyLogger* table,
                                                  Divuvazov::MacroUseObserver* observer, Divuvazov::IdentifyInfo& info,
                                                  const std::string& name, std::uint32_t& platformType)
{
    if (!table->GetIdentify(name, info)) {
        platformType = 0;
        return 0;
    }
    // Where the definitions of the name put it; the names of its
    // replacement text give it nothing.
    const std::uint32_t mask = info.typeMask;
    Divuvazov::MacroInfo use;
    const ScannerHandle::BufferPtr layer =
        scanner != nullptr && scanner->GetHandle() != nullptr ? scanner->GetHandle()->GetCurScannerFileInputBuffer()
                                                              : nullptr;
    SetCurMacroInfo(table, use, name, layer, {});
    platformType = use.archType;
    if ((mask & Divuvazov::IDENTIFY_DEFINED) != 0 && (mask & Divuvazov::IDENTIFY_FUNCTION) == 0 &&
        (mask & Divuvazov::IDENTIFY_EXPANDING) == 0 && observer != nullptr) {
        const bool isSysFile = layer != nullptr && layer->GetFileInputBufferLoction().IsSysFile();
        observer->DefinedQueried(use, isSysFile);
    }
    return 0;
}

void ExprEvaluator::SetCurMacroInfo(IdentifyLogger* table, Divuvazov::MacroInfo& info, const std::string& name,
                                    const std::shared_ptr<ScannerInputBuffer>& layer,
                                    const std::set<std::string>& /*related*/)
{
    info.macroName = name;
    if (layer != nullptr) {
        FileInputBufferLocation& location = layer->GetFileInputBufferLoction();
        info.fileName = location.GetOriFileName();
        info.macroLine = location.GetOriLineNum();
    }
    info.archType = table->GetPlatforms().UsePlatforms(name, table->PeekIdentify(name));
}
