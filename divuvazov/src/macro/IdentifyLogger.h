/*
 * The macro table of one preprocessing run: every identifier the
 * preprocessor knows (source and predefined macros, the built-ins, and the
 * architecture white-list names, which are known without being defined).
 * Its lookups are reported to the observer installed on it
 * (MacroLookupObserver.h).
 *
 * Entries are never erased: #undef only empties them, so a name once known
 * stays known for the rest of the run, and a pointer to an entry stays
 * valid as long as the table. Names are looked up through a hash index over
 * the ordered map. Most names a file shows are no entry of the table: a
 * bit set over a few of a name's bytes and its length, set for every entry,
 * turns most of them away before the name is hashed whole.
 */
#ifndef DIVUVAZOV_IDENTIFYLOGGER_H
#define DIVUVAZOV_IDENTIFYLOGGER_H

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/IdentifyInfo.h"
#include "macro/HasOperator.h"
#include "macro/MacroLookupObserver.h"

namespace Divuvazov {
class MacroPlatforms;
}

class IdentifyLogger {
public:
    // Ordered byte-wise: a shorter name comes before every longer name that
    // starts with it.
    using IdentifyMap = std::map<std::string, Divuvazov::IdentifyInfo>;

    IdentifyLogger() = default;
    IdentifyLogger(const IdentifyLogger& other);
    IdentifyLogger& operator=(const IdentifyLogger& other);

    // Enters the built-in macros (__FILE__, __LINE__, __COUNTER__,
    // __TIMESTAMP__, __DATE__, __TIME__, _Pragma). Names already defined
    // differently keep their definition.
    void init();
    // Enters the __has_ operators (HasOperator.h) as defined names that
    // never expand. A name already defined keeps its definition.
    void AddHasOperators();
    // The names that init, the scheduler (__BASE_FILE__) and
    // AddHasOperators enter.
    static bool IsBuiltinName(const std::string& name);

    // Enters a new name, or merges a definition into a known one. False for
    // an empty name and for a redefinition that conflicts with the entry's
    // definition (the entry is then left as it was).
    bool AddIdentify(const std::string& name, const Divuvazov::IdentifyInfo& info);
    // Empties an entry: no definition, no parameters, no platform bits; the
    // name stays known with its other mask bits.
    void UndefIndentify(const std::string& name);

    // "#pragma GCC poison": the name is no macro from now on (true when it
    // was one, which gcc warns about) and every later use of it in the
    // source is an error.
    bool Poison(const std::string& name);
    // Whether any name is poisoned: until one is, no name needs the check.
    bool AnyPoisoned() const { return poisonedCount != 0; }
    bool IsPoisoned(std::string_view name) const;

    bool IsIdentifyExist(const std::string& name) const;
    bool IsMacroDefined(const std::string& name) const;
    // Copies the entry into info and reports the hit to the lookup
    // observer. On a miss only info.platformType is touched: it becomes 0.
    bool GetIdentify(const std::string& name, Divuvazov::IdentifyInfo& info);
    // The entry without reporting the lookup, or nullptr.
    const Divuvazov::IdentifyInfo* PeekIdentify(std::string_view name) const { return Find(name); }
    // The same without the copy: the entry itself (it changes when the
    // name is defined or undefined again), or nullptr.
    const Divuvazov::IdentifyInfo* FindIdentify(std::string_view name);

    bool GetIdentifyTypeMask(const std::string& name, std::uint32_t& typeMask) const;
    bool SetIdentifyTypeMask(const std::string& name, std::uint32_t typeMask);
    // On a miss stores 0 and returns false.
    bool GetMacroArchAttr(const std::string& name, std::uint32_t& platformType) const;
    bool GetMacSubstitutionText(const std::string& name, std::string& text) const;
    bool SetMacSubstitutionText(const std::string& name, const std::string& text);
    bool GetMacroArgs(const std::string& name, std::vector<std::string>& args) const;
    bool SetMacroArgs(const std::string& name, const std::vector<std::string>& args);

    // Adds platform bits to a name; a missing name is entered as known but
    // not defined.
    void AddMacroPlatformType(const std::string& name, std::uint32_t platformType);
    // ORs into platform the platform bits of every name of the set; missing
    // names are entered as empty, undefined entries.
    void GetMacroPlatformTypeFromRelatedMacro(const std::set<std::string>& names, std::uint32_t& platform);

    const IdentifyMap& GetIdentifies() const { return identifies; }

    // The observer of the lookups, or null. One is installed exactly while
    // the condition of an "#if" or "#elif" is read.
    void SetLookupObserver(Divuvazov::MacroLookupObserver* observer) { lookupObserver = observer; }
    Divuvazov::MacroLookupObserver* GetLookupObserver() const { return lookupObserver; }

    // What the run's macros can be on each platform (MacroPlatforms.h);
    // until the run installs its own, a store with nothing defined.
    void SetPlatforms(Divuvazov::MacroPlatforms* store) { platforms = store; }
    const Divuvazov::MacroPlatforms& GetPlatforms() const;

    // Where the expansion of a __has_ operator in running text asks for its
    // value; none until the run installs one (then every value is 0).
    void SetHasOperatorAnswers(Divuvazov::HasOperatorAnswers* answers) { hasOperatorAnswers = answers; }
    Divuvazov::HasOperatorAnswers* GetHasOperatorAnswers() const { return hasOperatorAnswers; }

private:
    IdentifyMap::value_type* FindNode(std::string_view name) const;
    Divuvazov::IdentifyInfo* Find(std::string_view name) const;
    Divuvazov::IdentifyInfo& Insert(const std::string& name, const Divuvazov::IdentifyInfo& info);
    // A missing name is entered with empty text, no parameters, mask 0.
    Divuvazov::IdentifyInfo& FindOrEnter(const std::string& name);
    void RebuildIndex();
    // The bit of the sieve for a name, and whether a name may be an entry.
    static std::size_t SieveBit(std::string_view name);
    void AddToSieve(std::string_view name);
    bool MayBeEntry(std::string_view name) const
    {
        const std::size_t bit = SieveBit(name);
        return (sieve[bit / 64] >> (bit % 64) & 1U) != 0;
    }

    IdentifyMap identifies;
    Divuvazov::MacroLookupObserver* lookupObserver = nullptr;
    Divuvazov::HasOperatorAnswers* hasOperatorAnswers = nullptr;
    Divuvazov::MacroPlatforms* platforms = nullptr;
    std::size_t poisonedCount = 0;
    // Keys are the map's own names; values its entries.
    std::unordered_map<std::string_view, IdentifyMap::value_type*> index;
    // One bit set for each entry's SieveBit (entries are never erased).
    static constexpr std::size_t SIEVE_BITS_LOG2 = 16;
    std::array<std::uint64_t, (std::size_t{1} << SIEVE_BITS_LOG2) / 64> sieve{};
};

#endif /* DIVUVAZOV_IDENTIFYLOGGER_H */
