#include "macro/IdentifyLogger.h"

#include <ctime>

#include "macro/HasOperator.h"
#include "macro/IdentifyDateTime.h"

using Divuvazov::IdentifyInfo;

namespace {

// Two definitions of one name are the same when they agree in being
// variadic and function-like, in every parameter name and in every byte of
// the encoded replacement list.
bool SameDefinition(const IdentifyInfo& entry, const IdentifyInfo& info)
{
    constexpr std::uint32_t shapeBits = Divuvazov::IDENTIFY_VARIADIC | Divuvazov::IDENTIFY_FUNCTION;
    return (entry.typeMask & shapeBits) == (info.typeMask & shapeBits) && entry.macroArgs == info.macroArgs &&
           entry.substitutionText == info.substitutionText;
}

IdentifyInfo BuiltinInfo(std::uint32_t typeMask, std::string text = {}, std::vector<std::string> args = {})
{
    IdentifyInfo info;
    info.substitutionText = std::move(text);
    info.macroArgs = std::move(args);
    info.platformType = 0;
    info.typeMask = typeMask;
    return info;
}

}  // namespace

void IdentifyLogger::init()
{
    using namespace Divuvazov;
    constexpr std::uint32_t builtin = IDENTIFY_DEFINED | IDENTIFY_PREDEFINED;
    const BuiltinDateTime now = FormatBuiltinDateTime(std::time(nullptr));

    // _Pragma(arg) becomes a #pragma line of its own; the argument has been
    // turned into the pragma text when parameter 1 is substituted.
    std::string pragmaText = "\n#pragma ";
    pragmaText.push_back('\0');
    pragmaText.push_back('\x01');
    pragmaText.push_back('\n');

    AddIdentify("__FILE__", BuiltinInfo(builtin | IDENTIFY_FILE));
    AddIdentify("__LINE__", BuiltinInfo(builtin | IDENTIFY_LINE));
    AddIdentify("__COUNTER__", BuiltinInfo(builtin | IDENTIFY_COUNTER));
    AddIdentify("__TIMESTAMP__", BuiltinInfo(builtin));
    AddIdentify("__DATE__", BuiltinInfo(builtin, now.date));
    AddIdentify("__TIME__", BuiltinInfo(builtin, now.time));
    AddIdentify("_Pragma", BuiltinInfo(builtin | IDENTIFY_FUNCTION | IDENTIFY_PRAGMA, pragmaText, {"arg"}));
}

bool IdentifyLogger::IsBuiltinName(const std::string& name)
{
    static const char* const builtins[] = {"__FILE__", "__LINE__", "__COUNTER__", "__TIMESTAMP__",
                                           "__DATE__", "__TIME__", "_Pragma",     "__BASE_FILE__"};
    for (const char* builtin : builtins) {
        if (name == builtin) {
            return true;
        }
    }
    return Divuvazov::HasOperatorOf(name) != Divuvazov::HasOperatorKind::NONE;
}

void IdentifyLogger::AddHasOperators()
{
    using namespace Divuvazov;
    for (const char* name : HAS_OPERATOR_NAMES) {
        AddIdentify(name, BuiltinInfo(IDENTIFY_DEFINED | IDENTIFY_PREDEFINED | IDENTIFY_HAS_OPERATOR));
    }
}

bool IdentifyLogger::AddIdentify(const std::string& name, const IdentifyInfo& info)
{
    using namespace Divuvazov;
    if (name.empty()) {
        return false;
    }
    auto it = identifies.find(name);
    if (it == identifies.end()) {
        identifies.emplace(name, info);
        return true;
    }

    IdentifyInfo& entry = it->second;
    if ((entry.typeMask & IDENTIFY_DEFINED) == 0) {
        if ((info.typeMask & IDENTIFY_DEFINED) != 0) {
            // A known name becomes a macro. Bits such as predefined stay, but
            // a dynamic built-in that was #undef-ined is now the user's
            // macro: its old dynamic bit must not make the input layer
            // expand it from its own state.
            entry.substitutionText = info.substitutionText;
            entry.macroArgs = info.macroArgs;
            entry.typeMask = (entry.typeMask & ~IDENTIFY_DYNAMIC_BITS) | info.typeMask | IDENTIFY_DEFINED;
        }
        // A white-list name only adds its platform bits.
        entry.platformType |= info.platformType;
        return true;
    }

    if (!SameDefinition(entry, info)) {
        return false;
    }
    entry.typeMask |= info.typeMask | IDENTIFY_DEFINED;
    entry.platformType |= info.platformType;
    return true;
}

void IdentifyLogger::UndefIndentify(const std::string& name)
{
    auto it = identifies.find(name);
    if (it == identifies.end()) {
        return;
    }
    IdentifyInfo& entry = it->second;
    entry.typeMask &= ~Divuvazov::IDENTIFY_DEFINITION_BITS;
    entry.platformType = 0;
    entry.macroArgs.clear();
    entry.substitutionText.clear();
}

bool IdentifyLogger::IsIdentifyExist(const std::string& name) const
{
    return identifies.find(name) != identifies.end();
}

bool IdentifyLogger::IsMacroDefined(const std::string& name) const
{
    auto it = identifies.find(name);
    return it != identifies.end() && (it->second.typeMask & Divuvazov::IDENTIFY_DEFINED) != 0;
}

bool IdentifyLogger::GetIdentify(const std::string& name, IdentifyInfo& info)
{
    auto it = identifies.find(name);
    if (it == identifies.end()) {
        info.platformType = 0;
        return false;
    }
    const IdentifyInfo& entry = it->second;
    if (lookupObserver != nullptr) {
        lookupObserver->MacroLookedUp(name, entry);
    }
    info = entry;
    return true;
}

bool IdentifyLogger::GetIdentifyTypeMask(const std::string& name, std::uint32_t& typeMask) const
{
    auto it = identifies.find(name);
    if (it == identifies.end()) {
        return false;
    }
    typeMask = it->second.typeMask;
    return true;
}

bool IdentifyLogger::SetIdentifyTypeMask(const std::string& name, std::uint32_t typeMask)
{
    auto it = identifies.find(name);
    if (it == identifies.end()) {
        return false;
    }
    it->second.typeMask = typeMask;
    return true;
}

bool IdentifyLogger::GetMacroArchAttr(const std::string& name, std::uint32_t& platformType) const
{
    auto it = identifies.find(name);
    if (it == identifies.end()) {
        platformType = 0;
        return false;
    }
    platformType = it->second.platformType;
    return true;
}

bool IdentifyLogger::GetMacSubstitutionText(const std::string& name, std::string& text) const
{
    auto it = identifies.find(name);
    if (it == identifies.end()) {
        return false;
    }
    text = it->second.substitutionText;
    return true;
}

bool IdentifyLogger::SetMacSubstitutionText(const std::string& name, const std::string& text)
{
    auto it = identifies.find(name);
    if (it == identifies.end()) {
        return false;
    }
    it->second.substitutionText = text;
    return true;
}

bool IdentifyLogger::GetMacroArgs(const std::string& name, std::vector<std::string>& args) const
{
    auto it = identifies.find(name);
    if (it == identifies.end()) {
        return false;
    }
    args = it->second.macroArgs;
    return true;
}

bool IdentifyLogger::SetMacroArgs(const std::string& name, const std::vector<std::string>& args)
{
    auto it = identifies.find(name);
    if (it == identifies.end()) {
        return false;
    }
    it->second.macroArgs = args;
    return true;
}

void IdentifyLogger::AddMacroPlatformType(const std::string& name, std::uint32_t platformType)
{
    if (name.empty()) {
        return;  // an empty name is never entered
    }
    // A missing name is entered with empty text, no parameters, mask 0.
    identifies[name].platformType |= platformType;
}

void IdentifyLogger::GetMacroPlatformTypeFromRelatedMacro(const std::set<std::string>& names, std::uint32_t& platform)
{
    for (const std::string& name : names) {
        if (name.empty()) {
            continue;
        }
        platform |= identifies[name].platformType;
    }
}
