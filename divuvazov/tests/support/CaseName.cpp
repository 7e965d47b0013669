/*
 * Turns free text into a name of letters, digits and single underscores, reading from left to
 * right. Operators are looked up in a table of words, and other characters act just as separators.
 * Different texts can give the same name: "a b" and "a_b" both become a_b.
 */
#include "CaseName.h"

#include <cctype>
#include <cstring>

namespace {

struct Word {
    const char* spelling;
    const char* word;
};

// Longest first.
const Word kWords[] = {
    {"&&", "andand"}, {"||", "oror"}, {"<<", "shl"}, {">>", "shr"}, {"<=", "le"},    {">=", "ge"},
    {"==", "eq"},     {"!=", "ne"},   {"+", "plus"}, {"-", "minus"}, {"*", "times"}, {"/", "div"},
    {"%", "mod"},     {"!", "not"},   {"~", "compl"}, {"&", "and"},  {"|", "or"},    {"^", "xor"},
    {"<", "lt"},      {">", "gt"},    {"=", "assign"}, {"?", "if"},  {":", "else"},  {",", "comma"},
    {";", "semi"},    {"(", "open"},  {")", "close"}, {"'", "quote"}, {"\"", "dquote"}, {"#", "hash"},
    {".", "dot"},     {"\\", "bs"},
};

// Adding an underscore just after another character keeps names from starting with one or holding
// two in a row.
void Separate(std::string& name)
{
    if (!name.empty() && name.back() != '_') {
        name.push_back('_');
    }
}

}  // namespace

std::string CaseName(const std::string& text)
{
    std::string name;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (std::isalnum(c) != 0) {
            name.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        const Word* match = nullptr;
        for (const Word& w : kWords) {
            // The first match wins, so "<<" gives shl and not lt_lt.
            if (text.compare(i, std::strlen(w.spelling), w.spelling) == 0) {
                match = &w;
                break;
            }
        }
        Separate(name);
        if (match != nullptr) {
            name += match->word;
            Separate(name);
            i += std::strlen(match->spelling);
        } else {
            ++i;
        }
    }
    // A separator is written before it is known whether a word follows, so trailing ones are
    // removed here. Text without any letter, digit or known operator ends up empty.
    while (!name.empty() && name.back() == '_') {
        name.pop_back();
    }
    return name.empty() ? "empty" : name;
}
