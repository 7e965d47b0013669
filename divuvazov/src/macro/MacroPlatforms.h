/*
 * What the macros of one run can be on each platform (x86-64, aarch64,
 * other): for every name that the source defines or undefines, whether it
 * can be undefined there and which definitions it can have, as the groups
 * that hold its definitions decide. A definition in a group counts on the
 * platforms of that group's label, also in a group that the host skips;
 * where a group is the only way through its block, its definitions are the
 * only ones. At the end of a block the platforms' possibilities of its
 * groups are joined (with the state before the block where no group may be
 * taken). The replacement text of a macro gives it no platform.
 *
 * A name the source does not touch is what its kind makes it: an identity
 * name of a platform (ArchitectureIdentity.h) is defined there and nowhere
 * else; another white-listed name can be defined on its platforms only; a
 * name the host or the caller predefines, a name defined in a header of
 * the host's architecture (one that other platforms replace with their own,
 * base/HostArchitectureFolders.h) and a name nobody defines constrain no
 * platform (defined or not, with any value). A name that the source starts
 * to define, also in another system header, is undefined everywhere before
 * that.
 *
 * The store also keeps, for each project file, the definitions made while
 * the file was read for the first time, so that an inclusion that the
 * host's include guard skips can give them to the group it stands in.
 */
#ifndef DIVUVAZOV_MACROPLATFORMS_H
#define DIVUVAZOV_MACROPLATFORMS_H

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/IdentifyInfo.h"
#include "base/PlatformValue.h"

namespace Divuvazov {

// One definition of a macro: a key of its shape and text, and its value
// when its text is a plain number (two numbers are the same definition when
// their values are).
struct PlatformDefinition {
    std::uint64_t key = 0;
    bool isNumber = false;
    // An object-like definition whose text is not a plain number: what it
    // is worth is what its text evaluates to (DefinitionValuer).
    bool isText = false;
    std::int64_t value = 0;

    // A definition as the macro table holds it.
    static PlatformDefinition OfEntry(const IdentifyInfo& entry);
    // A definition read as text in a group that is not taken: functionLike
    // when "(" follows the name directly.
    static PlatformDefinition OfSkippedText(std::string_view text, bool functionLike);
    static PlatformDefinition OfNumber(std::int64_t value);
    // The value of a plain number (decimal, octal, hexadecimal or binary,
    // with integer suffixes, in parentheses or with a sign).
    static std::optional<std::int64_t> PlainNumber(std::string_view text);
};

// What a name can be on one platform.
struct PlatformState {
    static constexpr int MAX_DEFINITIONS = 4;

    bool mayBeUndefined = true;
    // It may have a definition that is not listed.
    bool unknown = false;
    std::uint8_t count = 0;
    std::array<PlatformDefinition, MAX_DEFINITIONS> definitions{};

    static PlatformState Undefined() { return PlatformState{}; }
    static PlatformState Neutral()
    {
        PlatformState state;
        state.unknown = true;
        return state;
    }
    static PlatformState DefinedAs(const PlatformDefinition& definition)
    {
        PlatformState state;
        state.mayBeUndefined = false;
        state.Add(definition);
        return state;
    }

    void Add(const PlatformDefinition& definition);
    void Join(const PlatformState& other);
    bool Holds(std::uint64_t key) const;
    bool MayBeDefined() const { return unknown || count != 0; }
    bool SurelyDefined() const { return !mayBeUndefined && MayBeDefined(); }
};

using NameStates = std::array<PlatformState, PLATFORM_COUNT>;

// What the text of an object-like definition is worth on each platform
// where a condition uses it, as a condition of its own would be
// (expr/DefinitionValues.h): nothing when the text is no expression.
class DefinitionValuer {
public:
    virtual ~DefinitionValuer() = default;
    virtual std::optional<PlatformValues> ValuesOf(const std::string& text) = 0;
};

class MacroPlatforms {
public:
    // A definition, undefinition or inclusion met while a file was read.
    struct FileEvent {
        enum class Kind : std::uint8_t { DEFINE, UNDEFINE, NEUTRAL, INCLUDE };
        Kind kind = Kind::DEFINE;
        std::string name;  // the macro, or the included file
        PlatformDefinition definition;
    };

    MacroPlatforms() = default;

    // A store with nothing defined, for evaluations outside a run.
    static const MacroPlatforms& Empty();

    // What name (whose table entry is entry, or null) can be on each
    // platform.
    NameStates StatesOf(const std::string& name, const IdentifyInfo* entry) const;
    // What defined(name) can give on each platform.
    PlatformValues DefinedValues(const std::string& name, const IdentifyInfo* entry) const;
    // What name gives where a condition uses it, on each platform: its
    // values, or nothing where the host's own expansion of it stands for
    // that platform (its only definition there is the host's). A definition
    // that is a text is worth what valuer makes of it, any value without
    // one.
    std::array<std::optional<PlatformValue>, PLATFORM_COUNT> UsedValues(const std::string& name,
                                                                        const IdentifyInfo* entry,
                                                                        DefinitionValuer* valuer = nullptr) const;
    // The platform bits under which a use of name is recorded: those where
    // it can be defined when they are not all three; else those where it
    // can have a definition that some other platform cannot; 0 when it is
    // the same everywhere.
    std::uint32_t UsePlatforms(const std::string& name, const IdentifyInfo* entry) const;

    // A definition or undefinition of name in the group being read (entry:
    // the table's entry before the change, or null), from file (empty: none);
    // text: the definition's text, kept for a definition that is a text.
    void Define(const std::string& name, const IdentifyInfo* entry, const PlatformDefinition& definition,
                const std::string& file, std::string_view text = {});
    void Undefine(const std::string& name, const IdentifyInfo* entry, const std::string& file);
    // A definition or undefinition in a header of the host's architecture:
    // the name constrains no platform from now on.
    void MakeNeutral(const std::string& name, const std::string& file);

    // Blocks and their groups, as they open: a block opens in the current
    // group, each group begins with its label (ended by the next one or by
    // the block's close), and a block closes with the platforms on which
    // none of its groups may be taken.
    void OpenBlock();
    void BeginGroup(std::uint32_t label);
    void EndGroup();
    void CloseBlock(std::uint32_t noGroupPlatforms);
    // The label of the group being read (all three outside any block).
    std::uint32_t CurrentLabel() const { return frames.empty() ? PLATFORM_ALL : frames.back().label; }

    // file is read from its start (includer: the file of the include line,
    // empty for the source itself); its events are kept on its first read.
    void FileEntered(const std::string& file, const std::string& includer);
    // An include line of includer named file, which the host did not read
    // again; the events kept for it (null when none), for the caller to
    // give them to the current group.
    const std::vector<FileEvent>* FileSkipped(const std::string& file, const std::string& includer);

private:
    struct Frame {
        std::uint32_t label = PLATFORM_ALL;      // of the group being read
        std::uint32_t enclosing = PLATFORM_ALL;  // of the group the block lies in
        std::uint32_t endedLabels = 0;           // of the groups that have ended
        bool inGroup = false;
        // The states before the block of the names that its groups change.
        std::unordered_map<std::string, NameStates> before;
        // Their states at the ends of the groups, joined over the groups
        // that can be taken on each platform.
        std::unordered_map<std::string, NameStates> ended;
        std::unordered_map<std::string, std::uint32_t> endedOn;
    };

    NameStates& Track(const std::string& name, const IdentifyInfo* entry);
    void Log(const std::string& file, FileEvent event);
    // The text of the definition with key, if kept (or entry's own).
    const std::string* TextOf(std::uint64_t key, const IdentifyInfo* entry) const;

    std::unordered_map<std::string, NameStates> states;
    std::unordered_set<std::string> neutral;
    // The texts of the definitions that are texts, by key.
    std::unordered_map<std::uint64_t, std::string> definitionTexts;
    std::vector<Frame> frames;
    // Events per file; recording only while its first read lasts.
    std::unordered_map<std::string, std::vector<FileEvent>> fileEvents;
    std::unordered_set<std::string> recording;
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_MACROPLATFORMS_H */
