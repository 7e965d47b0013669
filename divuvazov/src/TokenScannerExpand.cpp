/*
 * Expansion in place: a macro met in running text is expanded by the
 * expansion engine, the result pushed back in front of the input as a layer
 * marked as expanded text, and scanning goes on inside it. Every expansion
 * of a macro with platform bits, or of one whose expansion used such a
 * macro, is recorded as a macro use.
 */
#include <set>

#include "DivuvazovMarkers.h"
#include "IdentifyLogger.h"
#include "MacroPos.h"
#include "MacroScanner.h"
#include "TokenScanner.h"

namespace {

// Marks a macro as being expanded for as long as it is held, so that every
// way out of an expansion clears the mark again.
class ExpandingMark {
public:
    ExpandingMark(IdentifyLogger* table, const std::string& name) : table(table), name(name)
    {
        std::uint32_t mask = 0;
        if (table->GetIdentifyTypeMask(name, mask)) {
            table->SetIdentifyTypeMask(name, mask | Divuvazov::IDENTIFY_EXPANDING);
            held = true;
        }
    }
    ~ExpandingMark() { Clear(); }
    ExpandingMark(const ExpandingMark&) = delete;
    ExpandingMark& operator=(const ExpandingMark&) = delete;
    void Clear()
    {
        std::uint32_t mask = 0;
        if (held && table->GetIdentifyTypeMask(name, mask)) {
            table->SetIdentifyTypeMask(name, mask & ~Divuvazov::IDENTIFY_EXPANDING);
        }
        held = false;
    }

private:
    IdentifyLogger* table;
    std::string name;
    bool held = false;
};

}  // namespace

int TokenScanner::ParseMacroCall(const Divuvazov::IdentifyInfo& info)
{
    args.clear();
    argText.clear();
    Divuvazov::MacroScanArgs request;
    request.paramCount = static_cast<std::uint32_t>(info.macroArgs.size());
    request.variadic = (info.typeMask & Divuvazov::IDENTIFY_VARIADIC) != 0;
    request.macroName = identifier;
    if (MacroScanner::MacroScanArgs(io->scannerHandle, request, args, argText) != 0) {
        return -1;
    }
    if ((info.typeMask & Divuvazov::IDENTIFY_PRAGMA) != 0 && MacroScanner::ParsePragmaArg(args, argText) != 0) {
        return -1;
    }
    return 0;
}

int TokenScanner::ParseTokenMacroExpand(EchoHold& hold, const Divuvazov::IdentifyInfo& info)
{
    ScannerHandle* handle = io->scannerHandle;
    IdentifyLogger* table = io->macroTable;
    const std::string name = identifier;

    // The character after the name (or the call) is read again after the
    // expansion; so is a byte 0 there, which is white space in a file.
    const unsigned char next = Current();
    if (!InputEmpty() || AtNulByte()) {
        handle->UnGetUchar();
    }

    static const std::vector<std::string> noArgs;
    const bool functionLike = (info.typeMask & Divuvazov::IDENTIFY_FUNCTION) != 0;
    expansionText.clear();
    if (MacroScanner::MacroExpandText(handle, table, name, functionLike ? args : noArgs, expansionText) != 0) {
        return STEP_ERROR;
    }

    std::set<std::string> related;
    {
        ExpandingMark mark(table, name);
        expansionResult.clear();
        if (MacroScanner::MacroExpand(handle, table, expansionText, expansionResult, related) != 0) {
            return STEP_ERROR;
        }
        if (const auto& layer = handle->GetCurScannerFileInputBuffer()) {
            layer->SetBufferMask(Divuvazov::BUFFER_TOKENS_SCANNED);
        }
        RecordMacroUse(name, related);
    }
    MacroScanner::TrimWhiteSpace(expansionResult);

    // Read in this order: the expansion, a separator that keeps it from
    // joining what follows, the character after the call.
    if (!MacroScanner::IsWhite(next)) {
        handle->InputBufferPushText(Divuvazov::EXPANSION_SEPARATOR);
    }
    if (expansionResult.empty()) {
        handle->InputBufferPushText(Divuvazov::PLACEHOLDER);
    } else {
        handle->InputBufferPushText(std::vector<unsigned char>(expansionResult.begin(), expansionResult.end()));
    }
    handle->EnableExpanded();

    hold.Release();
    OutputPut(Divuvazov::EXPANSION_SEPARATOR);
    Consume();
    return STEP_GO_ON;
}

void TokenScanner::RecordMacroUse(const std::string& name, const std::set<std::string>& related)
{
    const auto& layer = io->scannerHandle->GetCurScannerFileInputBuffer();
    if (io->macroPos == nullptr || layer == nullptr) {
        return;
    }
    FileInputBufferLocation& loc = layer->GetFileInputBufferLoction();
    Divuvazov::MacroInfo use;
    use.macroName = name;
    use.macroLine = loc.GetOriLineNum();
    use.fileName = loc.GetOriFileName();
    std::uint32_t platform = 0;
    io->macroTable->GetMacroArchAttr(name, platform);
    if (!related.empty()) {
        io->macroTable->GetMacroPlatformTypeFromRelatedMacro(related, platform);
    }
    use.archType = platform;
    io->macroPos->AddCondMacroInfo(platform, loc.IsSysFile(), use);
}
