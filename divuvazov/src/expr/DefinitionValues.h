/*
 * What the text of an object-like macro definition is worth on each
 * platform, for the conditions that use the macro: the text is evaluated as
 * a condition of its own, in a scanner of its own over the same macro table
 * (its macros expand with the host's definitions, and the names among them
 * that differ between platforms count on each platform as in any
 * condition). BOOST_VERSION_NUMBER_NOT_AVAILABLE is 0 everywhere,
 * XXH_AVX2 is what XXH_AVX2 is defined as.
 *
 * Only a text made of names, numbers, blanks, parentheses in pairs and the
 * operators of a condition is evaluated; any other text, one that does not
 * evaluate as a whole, and one met again while it is being evaluated (a
 * macro defined through itself) are worth nothing known. An evaluation
 * writes no output, records no use and logs nothing. The values are kept
 * for as long as the instance lives: for one condition, during which no
 * definition changes.
 */
#ifndef DIVUVAZOV_DEFINITIONVALUES_H
#define DIVUVAZOV_DEFINITIONVALUES_H

#include <map>
#include <optional>
#include <set>
#include <string>

#include "macro/MacroPlatforms.h"

class IdentifyLogger;

namespace Divuvazov {

class DefinitionValues final : public DefinitionValuer {
public:
    // Texts evaluated inside one another deeper than this are worth nothing
    // known.
    static constexpr int MAX_DEPTH = 8;

    explicit DefinitionValues(IdentifyLogger& table) : table(table) {}

    std::optional<PlatformValues> ValuesOf(const std::string& text) override;

    // Whether text may be evaluated: only the bytes of a condition's names,
    // numbers and operators, blanks and the expansion markers, with its
    // parentheses in pairs, and something besides blanks.
    static bool IsExpressionText(const std::string& text);

private:
    std::optional<PlatformValues> Evaluate(const std::string& text);

    IdentifyLogger& table;
    std::map<std::string, std::optional<PlatformValues>> known;
    std::set<std::string> inProgress;
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_DEFINITIONVALUES_H */
