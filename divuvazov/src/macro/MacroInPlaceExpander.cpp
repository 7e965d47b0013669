/*
 * Expansion in place: a macro met in running text is expanded by the
 * expansion engine, the result pushed back in front of the input as a layer
 * marked as expanded text, and scanning goes on inside it. Every expansion
 * is reported to the run's observer as a macro use, with the platform bits
 * of the macro and of the names its expansion used.
 */
#include <set>

#include "base/DivuvazovLog.h"
#include "base/DivuvazovMarkers.h"
#include "lex/TokenScanner.h"
#include "macro/IdentifyLogger.h"
#include "macro/MacroInPlaceExpander.h"

#include "macro/MacroPlatforms.h"
#include "macro/MacroScanner.h"
#include "macro/MacroUseObserver.h"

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

// Hands directive lines among a call's arguments on, first copying the
// definition the call started with: the directive may change the entry.
class DefinitionKeeper : public Divuvazov::ArgumentDirectives {
public:
    DefinitionKeeper(Divuvazov::ArgumentDirectives* inner, const Divuvazov::IdentifyInfo*& info,
                     Divuvazov::IdentifyInfo& kept)
        : inner(inner), info(info), kept(kept)
    {
    }
    int RunDirective() override
    {
        if (info != &kept) {
            kept = *info;
            info = &kept;
        }
        return inner->RunDirective();
    }

private:
    Divuvazov::ArgumentDirectives* inner;
    const Divuvazov::IdentifyInfo*& info;
    Divuvazov::IdentifyInfo& kept;
};

void ReportPoisoned(ScannerHandle* handle, const std::string& name)
{
    if (const auto& layer = handle->GetCurScannerFileInputBuffer()) {
        const FileInputBufferLocation& loc = layer->GetFileInputBufferLoction();
        DIVUVAZOV_ERROR("attempt to use poisoned \"%s\". In file(%s), line(%u).", name.c_str(),
                        loc.GetOriFileName().c_str(), loc.GetOriLineNum());
    } else {
        DIVUVAZOV_ERROR("attempt to use poisoned \"%s\".", name.c_str());
    }
}

}  // namespace

bool MacroInPlaceExpander::HasOperatorsExpand()
{
    return MacroScanner::HasOperatorsExpand(table);
}

int MacroInPlaceExpander::ExpandInPlace(TokenScanner& scanner, const std::string& name,
                                        const Divuvazov::IdentifyInfo& info)
{
    if ((info.typeMask & Divuvazov::IDENTIFY_HAS_OPERATOR) != 0) {
        return ExpandHasOperator(scanner, name);
    }
    const std::uint32_t nameLine = scanner.MacroNameLine();
    const Divuvazov::IdentifyInfo* definition = &info;
    Divuvazov::IdentifyInfo kept;
    if ((info.typeMask & Divuvazov::IDENTIFY_FUNCTION) != 0 && ParseMacroCall(scanner, name, definition, kept) != 0) {
        return -1;
    }
    // The character after the name (or the call) is read again after the
    // expansion; so is a byte 0 there, which is white space in a file.
    const unsigned char next = scanner.UnreadCurrent();
    return ParseTokenMacroExpand(scanner.GetHandle(), next, name, *definition, nameLine);
}

int MacroInPlaceExpander::ExpandHasOperator(TokenScanner& scanner, const std::string& name)
{
    if (!MacroScanner::HasOperatorAllowedInText(name)) {
        return -1;
    }
    // The operand is read as a macro's one argument, up to its ")".
    Divuvazov::MacroScanArgs request;
    request.paramCount = 1;
    request.macroName = name;
    ScannerHandle* handle = scanner.GetHandle();
    MacroArgs operand;
    std::string scratch;
    std::string value;
    if (MacroScanner::MacroScanArgs(handle, request, operand, scratch) != 0 ||
        MacroScanner::HasOperatorValue(handle, table, name, operand, value) != 0) {
        return -1;
    }
    // The value is read in front of the character after the call, kept
    // from joining it.
    const unsigned char next = scanner.UnreadCurrent();
    if (!MacroScanner::IsWhite(next)) {
        handle->InputBufferPushText(Divuvazov::EXPANSION_SEPARATOR);
    }
    handle->InputBufferPushText(std::string_view(value));
    handle->EnableExpanded();
    return 0;
}

int MacroInPlaceExpander::ParseMacroCall(TokenScanner& scanner, const std::string& name,
                                         const Divuvazov::IdentifyInfo*& info, Divuvazov::IdentifyInfo& kept)
{
    Divuvazov::MacroScanArgs request;
    request.paramCount = static_cast<std::uint32_t>(info->macroArgs.size());
    request.variadic = (info->typeMask & Divuvazov::IDENTIFY_VARIADIC) != 0;
    request.macroName = name;
    // Read into buffers of this call: a directive among the arguments may
    // read calls of its own (#if F(x)). Such directives run only where the
    // call stands in running text, not on a directive's line.
    MacroArgs callArgs;
    std::string callText;
    Divuvazov::ArgumentDirectives* directives = scanner.IsDirectiveLine() ? nullptr : argumentDirectives;
    DefinitionKeeper keeper(directives, info, kept);
    ScannerHandle* handle = scanner.GetHandle();
    const int rc = MacroScanner::MacroScanArgs(handle, request, callArgs, callText,
                                               directives != nullptr ? &keeper : nullptr);
    args = std::move(callArgs);
    argText = std::move(callText);
    if (rc != 0) {
        return -1;
    }
    // The arguments come from the source: a poisoned name among them is a use.
    if (table->AnyPoisoned()) {
        for (const MacroArgument& arg : args) {
            std::string poisoned;
            if (MacroScanner::FindPoisonedName(*table, arg.Text(), false, poisoned)) {
                ReportPoisoned(handle, poisoned);
                return -1;
            }
        }
    }
    if ((info->typeMask & Divuvazov::IDENTIFY_PRAGMA) != 0 &&
        MacroScanner::ParseExpandedPragmaArg(handle, table, args, argText) != 0) {
        return -1;
    }
    return 0;
}

int MacroInPlaceExpander::ParseTokenMacroExpand(ScannerHandle* handle, unsigned char next, const std::string& name,
                                                const Divuvazov::IdentifyInfo& info, std::uint32_t nameLine)
{
    static const MacroArgs noArgs;
    const bool functionLike = (info.typeMask & Divuvazov::IDENTIFY_FUNCTION) != 0;
    MacroScanner::OutermostExpansion outermost(nameLine, functionLike);
    expansionText.clear();
    // The definition where the name was read: a directive among the
    // arguments may have redefined or removed the macro since, as gcc
    // expands the call with the definition it started with.
    {
        MacroScanner::ExpansionText fromArguments(MacroScanner::TextOrigin::OUTERMOST_ARGUMENTS);
        if (MacroScanner::MacroExpandText(handle, table, info, functionLike ? args : noArgs, expansionText) != 0) {
            return -1;
        }
    }

    std::set<std::string> related;
    // An invocation that the expansion leaves open at its end takes its
    // arguments from the source that follows (#define AA BB( then AA 1)).
    std::string openTail;
    {
        ExpandingMark mark(table, name);
        expansionResult.clear();
        MacroScanner::ExpandOptions options;
        // Inside a condition the operands of defined stay as they are.
        options.keepDefinedOperands = table->GetLookupObserver() != nullptr;
        options.openTail = &openTail;
        MacroScanner::ExpansionText fromList(MacroScanner::TextOrigin::OUTERMOST_LIST);
        if (MacroScanner::MacroExpand(handle, table, expansionText, expansionResult, related, options) != 0) {
            return -1;
        }
        if (const auto& layer = handle->GetCurScannerFileInputBuffer()) {
            layer->SetBufferMask(Divuvazov::BUFFER_TOKENS_SCANNED);
        }
        RecordMacroUse(handle, name, related);
    }
    MacroScanner::TrimWhiteSpace(expansionResult);
    if (Divuvazov::MacroLookupObserver* lookups = table->GetLookupObserver()) {
        lookups->ExpansionRead(name, expansionResult, openTail.empty());
    }

    // Read in this order: the expansion, a separator that keeps it from
    // joining what follows, the character after the call. An open
    // invocation comes between the expansion and that character, as text
    // that is read (and expanded) again.
    if (!openTail.empty()) {
        std::vector<unsigned char> tail(1, Divuvazov::EXPANSION_SEPARATOR);
        tail.insert(tail.end(), openTail.begin(), openTail.end());
        handle->InputBufferPushText(tail);
    } else if (!MacroScanner::IsWhite(next)) {
        handle->InputBufferPushText(Divuvazov::EXPANSION_SEPARATOR);
    }
    if (expansionResult.empty()) {
        handle->InputBufferPushText(Divuvazov::PLACEHOLDER);
    } else {
        handle->InputBufferPushText(std::vector<unsigned char>(expansionResult.begin(), expansionResult.end()));
    }
    handle->EnableExpanded();
    return 0;
}

void MacroInPlaceExpander::RecordMacroUse(ScannerHandle* handle, const std::string& name,
                                          const std::set<std::string>& /*related*/)
{
    const auto& layer = handle->GetCurScannerFileInputBuffer();
    if (observer == nullptr || layer == nullptr) {
        return;
    }
    FileInputBufferLocation& loc = layer->GetFileInputBufferLoction();
    Divuvazov::MacroInfo use;
    use.macroName = name;
    use.macroLine = loc.GetOriLineNum();
    use.fileName = loc.GetOriFileName();
    // Where its definitions put it; the names it expands through give it
    // nothing.
    use.archType = table->GetPlatforms().UsePlatforms(name, table->PeekIdentify(name));
    observer->MacroExpanded(use, loc.IsSysFile());
}
