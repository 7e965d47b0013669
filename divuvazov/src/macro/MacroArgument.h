/*
 * One argument of a macro invocation, as the argument scanner read it.
 *
 * An argument read through the parenthesis index of a text under expansion
 * is that text's bytes unchanged: it is held as a view into the index's
 * text, which it keeps alive, so that nested invocations (M(M(M(...))))
 * neither copy their arguments level by level nor compare them again when
 * they are pushed for their pre-expansion. Any other argument was rebuilt
 * by the scanner (blanks, comments) and holds its own copy.
 */
#ifndef DIVUVAZOV_MACROARGUMENT_H
#define DIVUVAZOV_MACROARGUMENT_H

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/DivuvazovMarkers.h"
#include "input/BalancedTextIndex.h"

class MacroArgument {
public:
    MacroArgument() = default;
    // An argument of its own text.
    MacroArgument(std::string text) : own(std::move(text)) {}
    MacroArgument(const char* text) : own(text) {}
    // length bytes at offset of the index's text.
    MacroArgument(std::shared_ptr<const BalancedTextIndex> index, std::size_t offset, std::size_t length)
        : source(std::move(index)), view(std::string_view(source->Text()).substr(offset, length))
    {
    }

    // The variadic argument of a call that leaves it out (F(a) of a
    // macro F(x, ...)): empty, and known to be left out.
    static MacroArgument LeftOut()
    {
        MacroArgument arg;
        arg.leftOut = true;
        return arg;
    }

    std::string_view Text() const { return source != nullptr ? view : std::string_view(own); }
    bool Empty() const { return Text().empty(); }
    bool IsLeftOut() const { return leftOut; }
    // Whether the text holds a token: blanks and the marker bytes that
    // expansions leave around their edges are no argument text, so "( )"
    // assembled from expansions is an empty argument list.
    bool HoldsToken() const { return HoldsToken(Text()); }
    static bool HoldsToken(std::string_view text)
    {
        for (const char byte : text) {
            const auto c = static_cast<unsigned char>(byte);
            if (c != ' ' && c != Divuvazov::EXPANSION_SEPARATOR && c != Divuvazov::PLACEHOLDER) {
                return true;
            }
        }
        return false;
    }

private:
    bool leftOut = false;
    std::string own;
    std::shared_ptr<const BalancedTextIndex> source;
    std::string_view view;  // into source's text, which never changes
};

using MacroArgs = std::vector<MacroArgument>;

#endif /* DIVUVAZOV_MACROARGUMENT_H */
