// The per-platform definitions of a run's macros, the joins at the ends of
// blocks, and the definitions kept per file.
#include "macro/MacroPlatforms.h"

#include <cctype>

#include "base/ArchitectureIdentity.h"

namespace Divuvazov {

namespace {

std::uint64_t Hash(std::string_view kind, std::string_view text)
{
    std::uint64_t h = 0xcbf29ce484222325ULL;
    auto mix = [&h](std::string_view bytes) {
        for (unsigned char c : bytes) {
            h ^= c;
            h *= 0x100000001b3ULL;
        }
    };
    mix(kind);
    h ^= 0xff;
    h *= 0x100000001b3ULL;
    mix(text);
    return h;
}

// White space, and the marker bytes of the encoded form, become one blank;
// the ends are trimmed.
std::string NormalText(std::string_view text)
{
    std::string normal;
    bool blank = false;
    for (unsigned char c : text) {
        if (c <= ' ' || c >= 0xFB) {
            blank = !normal.empty();
            continue;
        }
        if (blank) {
            normal.push_back(' ');
            blank = false;
        }
        normal.push_back(static_cast<char>(c));
    }
    return normal;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) {
        text.remove_suffix(1);
    }
    return text;
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return 99;
}

PlatformDefinition IdentityDefinition(const IdentifyInfo* entry)
{
    if (entry != nullptr && (entry->typeMask & IDENTIFY_DEFINED) != 0) {
        const PlatformDefinition definition = PlatformDefinition::OfEntry(*entry);
        if (definition.isNumber) {
            return definition;
        }
    }
    return PlatformDefinition::OfNumber(1);
}

// What an untouched name is; tracking: what it was before the source's
// first definition or undefinition of it.
NameStates DefaultStates(const std::string& name, const IdentifyInfo* entry, bool tracking)
{
    NameStates states;
    const std::uint32_t bits = entry != nullptr ? entry->platformType & PLATFORM_ALL : 0;
    if (bits != 0) {
        for (int p = 0; p < PLATFORM_COUNT; ++p) {
            const std::uint32_t bit = PlatformBit(p);
            if ((bits & bit) == 0) {
                states[p] = PlatformState::Undefined();
            } else if (bits == bit && IsIdentityName(name, bit)) {
                states[p] = PlatformState::DefinedAs(IdentityDefinition(entry));
            } else {
                states[p] = PlatformState::Neutral();
            }
        }
        return states;
    }
    PlatformState state = PlatformState::Neutral();
    if (entry != nullptr && (entry->typeMask & (IDENTIFY_PREDEFINED | IDENTIFY_SYSTEM)) != 0) {
        state = PlatformState::Neutral();
    } else if (entry != nullptr && (entry->typeMask & IDENTIFY_DEFINED) != 0) {
        state = PlatformState::DefinedAs(PlatformDefinition::OfEntry(*entry));
    } else if (tracking) {
        state = PlatformState::Undefined();
    }
    states.fill(state);
    return states;
}

}  // namespace

std::optional<std::int64_t> PlatformDefinition::PlainNumber(std::string_view text)
{
    text = Trim(text);
    while (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        text = Trim(text.substr(1, text.size() - 2));
    }
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text = Trim(text.substr(1));
    }
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    int base = 10;
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B')) {
        base = 2;
        text.remove_prefix(2);
    } else if (text.size() > 1 && text[0] == '0') {
        base = 8;
    }
    std::uint64_t value = 0;
    std::size_t i = 0;
    bool digits = false;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i]);
        if (digit >= base) {
            break;
        }
        if (value > (UINT64_MAX - static_cast<std::uint64_t>(digit)) / static_cast<std::uint64_t>(base)) {
            return std::nullopt;
        }
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        digits = true;
    }
    if (!digits && base != 8) {
        return std::nullopt;
    }
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c != 'u' && c != 'U' && c != 'l' && c != 'L') {
            return std::nullopt;
        }
    }
    const auto result = static_cast<std::int64_t>(value);
    return negative ? static_cast<std::int64_t>(0 - value) : result;
}

PlatformDefinition PlatformDefinition::OfNumber(std::int64_t value)
{
    PlatformDefinition definition;
    definition.isNumber = true;
    definition.value = value;
    const auto bits = static_cast<std::uint64_t>(value);
    std::string bytes;
    for (int shift = 0; shift < 64; shift += 8) {
        bytes.push_back(static_cast<char>((bits >> shift) & 0xFF));
    }
    definition.key = Hash("number", bytes);
    return definition;
}

PlatformDefinition PlatformDefinition::OfEntry(const IdentifyInfo& entry)
{
    if ((entry.typeMask & IDENTIFY_FUNCTION) == 0) {
        if (const std::optional<std::int64_t> number = PlainNumber(NormalText(entry.substitutionText))) {
            return OfNumber(*number);
        }
        PlatformDefinition definition;
        definition.key = Hash("text", NormalText(entry.substitutionText));
        definition.isText = true;
        return definition;
    }
    std::string shape = (entry.typeMask & IDENTIFY_VARIADIC) != 0 ? "..." : "";
    for (const std::string& parameter : entry.macroArgs) {
        shape += parameter + ",";
    }
    PlatformDefinition definition;
    definition.key = Hash("function", shape + ")" + entry.substitutionText);
    return definition;
}

PlatformDefinition PlatformDefinition::OfSkippedText(std::string_view text, bool functionLike)
{
    const std::string normal = NormalText(text);
    if (!functionLike) {
        if (const std::optional<std::int64_t> number = PlainNumber(normal)) {
            return OfNumber(*number);
        }
    }
    PlatformDefinition definition;
    definition.key = Hash(functionLike ? "skipped function" : "text", normal);
    definition.isText = !functionLike;
    return definition;
}

void PlatformState::Add(const PlatformDefinition& definition)
{
    if (Holds(definition.key)) {
        return;
    }
    if (count == MAX_DEFINITIONS) {
        unknown = true;
        return;
    }
    definitions[count++] = definition;
}

void PlatformState::Join(const PlatformState& other)
{
    mayBeUndefined = mayBeUndefined || other.mayBeUndefined;
    unknown = unknown || other.unknown;
    for (int i = 0; i < other.count; ++i) {
        Add(other.definitions[i]);
    }
}

bool PlatformState::Holds(std::uint64_t key) const
{
    for (int i = 0; i < count; ++i) {
        if (definitions[i].key == key) {
            return true;
        }
    }
    return false;
}

const MacroPlatforms& MacroPlatforms::Empty()
{
    static const MacroPlatforms empty;
    return empty;
}

NameStates MacroPlatforms::StatesOf(const std::string& name, const IdentifyInfo* entry) const
{
    if (auto it = states.find(name); it != states.end()) {
        return it->second;
    }
    if (neutral.count(name) != 0) {
        NameStates all;
        all.fill(PlatformState::Neutral());
        return all;
    }
    return DefaultStates(name, entry, false);
}

PlatformValues MacroPlatforms::DefinedValues(const std::string& name, const IdentifyInfo* entry) const
{
    const NameStates all = StatesOf(name, entry);
    PlatformValues values;
    for (int p = 0; p < PLATFORM_COUNT; ++p) {
        values[p] = PlatformValue::Truth(all[p].MayBeDefined(), all[p].mayBeUndefined);
    }
    return values;
}

const std::string* MacroPlatforms::TextOf(std::uint64_t key, const IdentifyInfo* entry) const
{
    if (auto it = definitionTexts.find(key); it != definitionTexts.end()) {
        return &it->second;
    }
    if (entry != nullptr && (entry->typeMask & IDENTIFY_DEFINED) != 0 && PlatformDefinition::OfEntry(*entry).key == key) {
        return &entry->substitutionText;
    }
    return nullptr;
}

std::array<std::optional<PlatformValue>, PLATFORM_COUNT> MacroPlatforms::UsedValues(const std::string& name,
                                                                                   const IdentifyInfo* entry,
                                                                                   DefinitionValuer* valuer) const
{
    const NameStates all = StatesOf(name, entry);
    const bool hostDefined = entry != nullptr && (entry->typeMask & IDENTIFY_DEFINED) != 0;
    const std::uint64_t hostKey = hostDefined ? PlatformDefinition::OfEntry(*entry).key : 0;
    std::array<std::optional<PlatformValue>, PLATFORM_COUNT> used;
    for (int p = 0; p < PLATFORM_COUNT; ++p) {
        const PlatformState& state = all[p];
        if (hostDefined && !state.mayBeUndefined && !state.unknown && state.count == 1 &&
            state.definitions[0].key == hostKey) {
            continue;  // as on the host
        }
        if (state.unknown) {
            used[p] = PlatformValue::Any();
            continue;
        }
        PlatformValue value;
        if (state.mayBeUndefined) {
            value.Add(0);  // an identifier that is no macro is worth 0
        }
        for (int i = 0; i < state.count && !value.any; ++i) {
            const PlatformDefinition& definition = state.definitions[i];
            if (definition.isNumber) {
                value.Add(definition.value);
                continue;
            }
            const std::string* text = definition.isText && valuer != nullptr ? TextOf(definition.key, entry) : nullptr;
            const std::optional<PlatformValues> values = text != nullptr ? valuer->ValuesOf(*text) : std::nullopt;
            value.Join(values.has_value() ? (*values)[p] : PlatformValue::Any());
        }
        used[p] = value;
    }
    return used;
}

std::uint32_t MacroPlatforms::UsePlatforms(const std::string& name, const IdentifyInfo* entry) const
{
    const NameStates all = StatesOf(name, entry);
    std::uint32_t defined = 0;
    for (int p = 0; p < PLATFORM_COUNT; ++p) {
        if (all[p].MayBeDefined()) {
            defined |= PlatformBit(p);
        }
    }
    if (defined != PLATFORM_ALL) {
        return defined;
    }
    // Defined everywhere: where it can be what some other platform cannot.
    std::uint32_t differing = 0;
    for (int p = 0; p < PLATFORM_COUNT; ++p) {
        for (int q = 0; q < PLATFORM_COUNT; ++q) {
            if (q == p) {
                continue;
            }
            bool lacks = all[p].unknown && !all[q].unknown;
            for (int i = 0; i < all[p].count && !lacks; ++i) {
                lacks = !all[q].Holds(all[p].definitions[i].key);
            }
            if (lacks) {
                differing |= PlatformBit(p);
            }
        }
    }
    return differing;
}

NameStates& MacroPlatforms::Track(const std::string& name, const IdentifyInfo* entry)
{
    auto it = states.find(name);
    if (it == states.end()) {
        NameStates initial;
        if (neutral.erase(name) != 0) {
            initial.fill(PlatformState::Neutral());
        } else {
            initial = DefaultStates(name, entry, true);
        }
        it = states.emplace(name, initial).first;
    }
    if (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.before.emplace(name, it->second).second) {
            // The groups that have ended left it as it was.
            frame.ended[name] = it->second;
            frame.endedOn[name] = frame.endedLabels;
        }
    }
    return it->second;
}

void MacroPlatforms::Log(const std::string& file, FileEvent event)
{
    if (file.empty() || recording.count(file) == 0) {
        return;
    }
    fileEvents[file].push_back(std::move(event));
}

void MacroPlatforms::Define(const std::string& name, const IdentifyInfo* entry, const PlatformDefinition& definition,
                            const std::string& file, std::string_view text)
{
    if (definition.isText && !text.empty()) {
        definitionTexts.emplace(definition.key, std::string(text));
    }
    Log(file, FileEvent{FileEvent::Kind::DEFINE, name, definition});
    const std::uint32_t label = CurrentLabel();
    if (label == 0 && states.count(name) == 0 && neutral.count(name) == 0) {
        // In a group that no build takes: it gives the name nothing.
        return;
    }
    NameStates& all = Track(name, entry);
    for (int p = 0; p < PLATFORM_COUNT; ++p) {
        if ((label & PlatformBit(p)) != 0) {
            all[p] = PlatformState::DefinedAs(definition);
        }
    }
}

void MacroPlatforms::Undefine(const std::string& name, const IdentifyInfo* entry, const std::string& file)
{
    Log(file, FileEvent{FileEvent::Kind::UNDEFINE, name, {}});
    const std::uint32_t label = CurrentLabel();
    if (label == 0) {
        return;
    }
    NameStates& all = Track(name, entry);
    for (int p = 0; p < PLATFORM_COUNT; ++p) {
        if ((label & PlatformBit(p)) != 0) {
            all[p] = PlatformState::Undefined();
        }
    }
}

void MacroPlatforms::MakeNeutral(const std::string& name, const std::string& file)
{
    Log(file, FileEvent{FileEvent::Kind::NEUTRAL, name, {}});
    states.erase(name);
    neutral.insert(name);
    for (Frame& frame : frames) {
        frame.before.erase(name);
        frame.ended.erase(name);
        frame.endedOn.erase(name);
    }
}

void MacroPlatforms::OpenBlock()
{
    Frame frame;
    frame.enclosing = CurrentLabel();
    frame.label = 0;
    frames.push_back(std::move(frame));
}

void MacroPlatforms::BeginGroup(std::uint32_t label)
{
    if (frames.empty()) {
        return;
    }
    EndGroup();
    Frame& frame = frames.back();
    frame.label = label & frame.enclosing;
    frame.inGroup = true;
}

void MacroPlatforms::EndGroup()
{
    if (frames.empty() || !frames.back().inGroup) {
        return;
    }
    Frame& frame = frames.back();
    for (auto& [name, before] : frame.before) {
        auto current = states.find(name);
        if (current == states.end()) {
            continue;
        }
        NameStates& ended = frame.ended[name];
        std::uint32_t& endedOn = frame.endedOn[name];
        for (int p = 0; p < PLATFORM_COUNT; ++p) {
            const std::uint32_t bit = PlatformBit(p);
            if ((frame.label & bit) == 0) {
                continue;
            }
            if ((endedOn & bit) != 0) {
                ended[p].Join(current->second[p]);
            } else {
                ended[p] = current->second[p];
            }
            endedOn |= bit;
        }
        current->second = before;
    }
    frame.endedLabels |= frame.label;
    frame.label = 0;
    frame.inGroup = false;
}

void MacroPlatforms::CloseBlock(std::uint32_t noGroupPlatforms)
{
    if (frames.empty()) {
        return;
    }
    EndGroup();
    Frame frame = std::move(frames.back());
    frames.pop_back();
    for (auto& [name, before] : frame.before) {
        auto current = states.find(name);
        if (current == states.end()) {
            continue;
        }
        const NameStates& ended = frame.ended[name];
        const std::uint32_t endedOn = frame.endedOn[name];
        NameStates result;
        for (int p = 0; p < PLATFORM_COUNT; ++p) {
            const std::uint32_t bit = PlatformBit(p);
            const bool taken = (endedOn & bit) != 0;
            if (taken) {
                result[p] = ended[p];
                if ((noGroupPlatforms & bit) != 0) {
                    result[p].Join(before[p]);
                }
            } else {
                result[p] = before[p];
            }
        }
        current->second = result;
        if (!frames.empty()) {
            Frame& parent = frames.back();
            if (parent.before.emplace(name, before).second) {
                parent.ended[name] = before;
                parent.endedOn[name] = parent.endedLabels;
            }
        }
    }
}

void MacroPlatforms::FileEntered(const std::string& file, const std::string& includer)
{
    if (includer.empty()) {
        return;
    }
    Log(includer, FileEvent{FileEvent::Kind::INCLUDE, file, {}});
    if (fileEvents.emplace(file, std::vector<FileEvent>()).second) {
        recording.insert(file);
    } else {
        recording.erase(file);
    }
}

const std::vector<MacroPlatforms::FileEvent>* MacroPlatforms::FileSkipped(const std::string& file,
                                                                          const std::string& includer)
{
    Log(includer, FileEvent{FileEvent::Kind::INCLUDE, file, {}});
    auto it = fileEvents.find(file);
    return it == fileEvents.end() ? nullptr : &it->second;
}

}  // namespace Divuvazov
