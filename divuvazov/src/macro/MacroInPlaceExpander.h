/*
 * The macro stage's side of expansion in place: looks the tokenizer's names
 * up in the macro table and, for a macro, reads the call's arguments,
 * expands it and pushes the result back in front of the input, reporting
 * each expansion to the run's observer as a macro use.
 *
 * One expander serves every tokenizer built over the same table and
 * observer; the handle read from is the asking tokenizer's.
 */
#ifndef DIVUVAZOV_MACROINPLACEEXPANDER_H
#define DIVUVAZOV_MACROINPLACEEXPANDER_H

#include <set>
#include <string>
#include <vector>

#include "lex/InPlaceExpander.h"
#include "macro/IdentifyLogger.h"
#include "macro/MacroArgument.h"

class ScannerHandle;

namespace Divuvazov {
class ArgumentDirectives;
class MacroUseObserver;
}  // namespace Divuvazov

class MacroInPlaceExpander final : public Divuvazov::InPlaceExpander {
public:
    // observer: where expansions are reported, none when null.
    // argumentDirectives: runs the directive lines among the arguments of a
    // call in source text; without it such lines are argument text.
    explicit MacroInPlaceExpander(IdentifyLogger* table, Divuvazov::MacroUseObserver* observer = nullptr,
                                  Divuvazov::ArgumentDirectives* argumentDirectives = nullptr)
        : table(table), observer(observer), argumentDirectives(argumentDirectives)
    {
    }
    MacroInPlaceExpander(const MacroInPlaceExpander&) = delete;
    MacroInPlaceExpander& operator=(const MacroInPlaceExpander&) = delete;
    ~MacroInPlaceExpander() = default;

    void SetArgumentDirectives(Divuvazov::ArgumentDirectives* directives) { argumentDirectives = directives; }

    const Divuvazov::IdentifyInfo* FindIdentify(const std::string& name) override { return table->FindIdentify(name); }
    bool IsPoisoned(const std::string& name) override { return table->IsPoisoned(name); }
    bool HasOperatorsExpand() override;
    int ExpandInPlace(TokenScanner& scanner, const std::string& name, const Divuvazov::IdentifyInfo& info) override;

private:
    // Reads the arguments of a call of the table entry *info. A directive
    // among them may define or undefine the macro: before the first one
    // runs, the definition is copied into kept and info points there.
    int ParseMacroCall(TokenScanner& scanner, const std::string& name, const Divuvazov::IdentifyInfo*& info,
                       Divuvazov::IdentifyInfo& kept);
    // nameLine: the line of the macro's name, for the __LINE__ of its
    // expansion.
    int ParseTokenMacroExpand(ScannerHandle* handle, unsigned char next, const std::string& name,
                              const Divuvazov::IdentifyInfo& info, std::uint32_t nameLine);
    // The call of a __has_ operator whose "(" the scanner has read.
    int ExpandHasOperator(TokenScanner& scanner, const std::string& name);
    void RecordMacroUse(ScannerHandle* handle, const std::string& name, const std::set<std::string>& related);

    IdentifyLogger* table;                               // not owned
    Divuvazov::MacroUseObserver* observer;               // not owned
    Divuvazov::ArgumentDirectives* argumentDirectives;  // not owned
    // Buffers kept between expansions for their room.
    MacroArgs args;
    std::string argText;
    std::string expansionText;
    std::string expansionResult;
};

#endif /* DIVUVAZOV_MACROINPLACEEXPANDER_H */
