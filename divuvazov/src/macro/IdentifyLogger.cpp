/*
 * Keeps a run's macro table: an ordered map owns the entries, while a hash index and a bit sieve,
 * both derived from its names, speed up the search. A lookup tests the sieve, then the index, and
 * follows the stored pointer to the map's node. New names enter through Insert, which updates all
 * three together; copying a table rebuilds the two derived ones. Defining, undefining and
 * poisoning change an entry in place, so its node stays where it is. Lookups through FindIdentify
 * reach the installed observer, while those that go straight to Find stay unreported.
 */
#include "macro/IdentifyLogger.h"

#include <ctime>

#include "macro/HasOperator.h"
#include "macro/MacroPlatforms.h"
#include "base/IdentifyDateTime.h"

using Divuvazov::IdentifyInfo;

namespace {

// Two definitions of one name are the same when they agree in being
// variadic and function-like, in every parameter name and in every byte of
// the encoded replacement list.
bool SameDefinition(const IdentifyInfo& entry, const IdentifyInfo& info)
{
    // Other mask bits, such as predefined, are left out of the comparison, so they alone do not
    // make a redefinition conflict.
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

// The index cannot be copied like the other members: its keys and pointers refer to nodes of the
// other table's map. The observer, the answers and the platform store are not owned, and both
// tables then point to the same ones.
IdentifyLogger::IdentifyLogger(const IdentifyLogger& other)
    : identifies(other.identifies),
      lookupObserver(other.lookupObserver),
      hasOperatorAnswers(other.hasOperatorAnswers),
      platforms(other.platforms),
      poisonedCount(other.poisonedCount)
{
    RebuildIndex();
}

IdentifyLogger& IdentifyLogger::operator=(const IdentifyLogger& other)
{
    // Assigning the map may free or reuse its nodes, which leaves the old index stale until
    // RebuildIndex has run; no lookup may come in between.
    if (this != &other) {
        identifies = other.identifies;
        lookupObserver = other.lookupObserver;
        hasOperatorAnswers = other.hasOperatorAnswers;
        platforms = other.platforms;
        poisonedCount = other.poisonedCount;
        RebuildIndex();
    }
    return *this;
}

// The sieve is cleared along with the index, since bits left over from earlier names would only
// send more misses on to the hash lookup.
void IdentifyLogger::RebuildIndex()
{
    index.clear();
    index.reserve(identifies.size());
    sieve.fill(0);
    for (auto& node : identifies) {
        index.emplace(node.first, &node);
        AddToSieve(node.first);
    }
}

// Different names may share a bit, but one name gives the same bit each time, so a clear bit
// proves that the name is no entry. "__LINE__" and "__FINE__" agree in length and in the sampled
// bytes and share one; the index then tells them apart.
std::size_t IdentifyLogger::SieveBit(std::string_view name)
{
    // The length and the first two, middle and last two bytes, mixed by a
    // multiplication whose top bits are taken.
    const std::size_t n = name.size();
    std::uint64_t key = n;
    if (n != 0) {
        const auto* p = reinterpret_cast<const unsigned char*>(name.data());
        key |= std::uint64_t{p[0]} << 8 | std::uint64_t{p[n / 2]} << 16 | std::uint64_t{p[n - 1]} << 24;
        // A one-byte name has no p[1] to read, and for two bytes the line above has already taken
        // both.
        if (n > 2) {
            key |= std::uint64_t{p[1]} << 32 | std::uint64_t{p[n - 2]} << 40;
        }
    }
    // The product wraps modulo 2^64, and the shift by 48 keeps its top 16 bits: a number from 0 to
    // 65535, which is the range of the sieve.
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> (64 - SIEVE_BITS_LOG2));
}

void IdentifyLogger::AddToSieve(std::string_view name)
{
    const std::size_t bit = SieveBit(name);
    // Bit 130, for example, is bit 2 of word 2; MayBeEntry must split the number the same way.
    sieve[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

// A set bit in the sieve is only a hint, so the index still decides.
IdentifyLogger::IdentifyMap::value_type* IdentifyLogger::FindNode(std::string_view name) const
{
    if (!MayBeEntry(name)) {
        return nullptr;
    }
    auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

IdentifyInfo* IdentifyLogger::Find(std::string_view name) const
{
    IdentifyMap::value_type* node = FindNode(name);
    return node == nullptr ? nullptr : &node->second;
}

// An entry that already exists is returned unchanged and info is ignored. The index key must view
// the name inside the map's node, not the parameter, which may be gone after the call; map nodes
// do not move when others are added.
IdentifyInfo& IdentifyLogger::Insert(const std::string& name, const IdentifyInfo& info)
{
    auto [it, added] = identifies.emplace(name, info);
    if (added) {
        index.emplace(it->first, &*it);
        AddToSieve(it->first);
    }
    return it->second;
}

IdentifyInfo& IdentifyLogger::FindOrEnter(const std::string& name)
{
    IdentifyInfo* entry = Find(name);
    return entry != nullptr ? *entry : Insert(name, IdentifyInfo());
}

void IdentifyLogger::init()
{
    using namespace Divuvazov;
    constexpr std::uint32_t builtin = IDENTIFY_DEFINED | IDENTIFY_PREDEFINED;
    // One reading of the clock serves both texts, so __DATE__ and __TIME__ agree even around
    // midnight, and both stay fixed for the run.
    const BuiltinDateTime now = FormatBuiltinDateTime(std::time(nullptr));

    // _Pragma(arg) becomes a #pragma line of its own; the argument has been
    // turned into the pragma text when parameter 1 is substituted.
    std::string pragmaText = "\n#pragma ";
    // The byte 0 and the parameter number after it mark where the argument goes. They are pushed
    // singly because a string built from a literal would end at the byte 0.
    pragmaText.push_back('\0');
    pragmaText.push_back('\x01');
    pragmaText.push_back('\n');

    AddIdentify("__FILE__", BuiltinInfo(builtin | IDENTIFY_FILE));
    AddIdentify("__LINE__", BuiltinInfo(builtin | IDENTIFY_LINE));
    AddIdentify("__COUNTER__", BuiltinInfo(builtin | IDENTIFY_COUNTER));
    AddIdentify("__TIMESTAMP__", BuiltinInfo(builtin | IDENTIFY_TIMESTAMP));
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
    // The __has_ names are asked of their own table, so the list above need not repeat them.
    return Divuvazov::HasOperatorOf(name) != Divuvazov::HasOperatorKind::NONE;
}

void IdentifyLogger::AddHasOperators()
{
    using namespace Divuvazov;
    for (const char* name : HAS_OPERATOR_NAMES) {
        AddIdentify(name, BuiltinInfo(IDENTIFY_DEFINED | IDENTIFY_PREDEFINED | IDENTIFY_HAS_OPERATOR));
    }
}

// There are three cases: an unknown name is inserted as given, a known but undefined one takes
// over the definition, and a defined one accepts only an equal definition. The return value is the
// only sign of a conflict.
bool IdentifyLogger::AddIdentify(const std::string& name, const IdentifyInfo& info)
{
    using namespace Divuvazov;
    if (name.empty()) {
        return false;
    }
    IdentifyInfo* found = Find(name);
    if (found == nullptr) {
        Insert(name, info);
        return true;
    }

    IdentifyInfo& entry = *found;
    if ((entry.typeMask & IDENTIFY_DEFINED) == 0) {
        if ((info.typeMask & IDENTIFY_DEFINED) != 0) {
            // A known name becomes a macro. Bits such as predefined stay, but
            // a dynamic built-in that was #undef-ined is now the user's
            // macro: its old dynamic bit must not make the input layer
            // expand it from its own state.
            entry.substitutionText = info.substitutionText;
            entry.macroArgs = info.macroArgs;
            // The old dynamic bits are cleared before the new mask is added, so a built-in entered
            // here again through its own info gets its dynamic bit back.
            entry.typeMask = (entry.typeMask & ~IDENTIFY_DYNAMIC_BITS) | info.typeMask | IDENTIFY_DEFINED;
        }
        // A white-list name only adds its platform bits.
        entry.platformType |= info.platformType;
        return true;
    }

    if (!SameDefinition(entry, info)) {
        return false;
    }
    // Bits are only added here, so a repeated equal definition keeps the platforms gathered
    // before.
    entry.typeMask |= info.typeMask | IDENTIFY_DEFINED;
    entry.platformType |= info.platformType;
    return true;
}

void IdentifyLogger::UndefIndentify(const std::string& name)
{
    auto* entry = Find(name);
    if (entry == nullptr) {
        return;
    }
    // The node itself must stay, because the index and callers hold pointers to it. Its contents
    // do change, so a caller that still needs the old definition has to copy it first, as
    // DefinitionKeeper does.
    entry->typeMask &= ~Divuvazov::IDENTIFY_DEFINITION_BITS;
    entry->platformType = 0;
    entry->macroArgs.clear();
    entry->substitutionText.clear();
}

bool IdentifyLogger::Poison(const std::string& name)
{
    using namespace Divuvazov;
    IdentifyInfo& entry = FindOrEnter(name);
    // A second poisoning stops here, so poisonedCount counts names and not calls.
    if ((entry.typeMask & IDENTIFY_POISONED) != 0) {
        return false;
    }
    // Has to be read before the next line clears the definition bits.
    const bool wasMacro = (entry.typeMask & IDENTIFY_DEFINED) != 0;
    entry.typeMask = (entry.typeMask & ~(IDENTIFY_DEFINITION_BITS | IDENTIFY_DYNAMIC_BITS)) | IDENTIFY_POISONED;
    entry.macroArgs.clear();
    entry.substitutionText.clear();
    ++poisonedCount;
    return wasMacro;
}

bool IdentifyLogger::IsPoisoned(std::string_view name) const
{
    // Spares the lookup for as long as nothing is poisoned, which matters when every name is
    // checked.
    if (poisonedCount == 0) {
        return false;
    }
    const IdentifyInfo* entry = Find(name);
    return entry != nullptr && (entry->typeMask & Divuvazov::IDENTIFY_POISONED) != 0;
}

bool IdentifyLogger::IsIdentifyExist(const std::string& name) const
{
    return Find(name) != nullptr;
}

bool IdentifyLogger::IsMacroDefined(const std::string& name) const
{
    const IdentifyInfo* entry = Find(name);
    return entry != nullptr && (entry->typeMask & Divuvazov::IDENTIFY_DEFINED) != 0;
}

// Goes through FindIdentify, so a hit is reported once, before the copy is made.
bool IdentifyLogger::GetIdentify(const std::string& name, IdentifyInfo& info)
{
    const IdentifyInfo* entry = FindIdentify(name);
    if (entry == nullptr) {
        info.platformType = 0;
        return false;
    }
    info = *entry;
    return true;
}

const IdentifyInfo* IdentifyLogger::FindIdentify(std::string_view name)
{
    IdentifyMap::value_type* node = FindNode(name);
    if (node == nullptr) {
        return nullptr;
    }
    if (lookupObserver != nullptr) {
        // The observer gets the table's own name and entry, not the caller's view. Misses are not
        // reported.
        lookupObserver->MacroLookedUp(node->first, node->second);
    }
    return &node->second;
}

bool IdentifyLogger::GetIdentifyTypeMask(const std::string& name, std::uint32_t& typeMask) const
{
    auto* entry = Find(name);
    if (entry == nullptr) {
        return false;
    }
    typeMask = entry->typeMask;
    return true;
}

// Replaces the whole mask. To change one bit, read the mask first and write it back, as
// ExpandingMark does for the expanding bit.
bool IdentifyLogger::SetIdentifyTypeMask(const std::string& name, std::uint32_t typeMask)
{
    auto* entry = Find(name);
    if (entry == nullptr) {
        return false;
    }
    entry->typeMask = typeMask;
    return true;
}

bool IdentifyLogger::GetMacroArchAttr(const std::string& name, std::uint32_t& platformType) const
{
    auto* entry = Find(name);
    if (entry == nullptr) {
        platformType = 0;
        return false;
    }
    platformType = entry->platformType;
    return true;
}

bool IdentifyLogger::GetMacSubstitutionText(const std::string& name, std::string& text) const
{
    auto* entry = Find(name);
    if (entry == nullptr) {
        return false;
    }
    text = entry->substitutionText;
    return true;
}

// Leaves the mask alone: giving a text to an undefined name does not define it.
bool IdentifyLogger::SetMacSubstitutionText(const std::string& name, const std::string& text)
{
    auto* entry = Find(name);
    if (entry == nullptr) {
        return false;
    }
    entry->substitutionText = text;
    return true;
}

bool IdentifyLogger::GetMacroArgs(const std::string& name, std::vector<std::string>& args) const
{
    auto* entry = Find(name);
    if (entry == nullptr) {
        return false;
    }
    args = entry->macroArgs;
    return true;
}

// The names are stored as given; the replacement text refers to parameters by number, so the two
// have to be changed in step.
bool IdentifyLogger::SetMacroArgs(const std::string& name, const std::vector<std::string>& args)
{
    auto* entry = Find(name);
    if (entry == nullptr) {
        return false;
    }
    entry->macroArgs = args;
    return true;
}

void IdentifyLogger::AddMacroPlatformType(const std::string& name, std::uint32_t platformType)
{
    if (name.empty()) {
        return;  // an empty name is never entered
    }
    // A missing name is entered with empty text, no parameters, mask 0.
    FindOrEnter(name).platformType |= platformType;
}

void IdentifyLogger::GetMacroPlatformTypeFromRelatedMacro(const std::set<std::string>& names, std::uint32_t& platform)
{
    for (const std::string& name : names) {
        if (name.empty()) {
            continue;
        }
        // This read can make the table grow, as a missing name is entered. It then adds 0 to
        // platform, which keeps the bits the caller passed in.
        platform |= FindOrEnter(name).platformType;
    }
}

// The reference is to the store installed at the time of the call; a later SetPlatforms does not
// redirect it.
const Divuvazov::MacroPlatforms& IdentifyLogger::GetPlatforms() const
{
    return platforms != nullptr ? *platforms : Divuvazov::MacroPlatforms::Empty();
}
