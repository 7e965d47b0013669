/*
 * A token source for the expression evaluator's unit tests: the tokens of a
 * short expression text, cut by a small lexer of its own (integer constants
 * with U and L suffixes, simple character constants, identifiers, the
 * operators of "#if"), followed by a line feed (34).
 *
 * Reading an identifier with expansion looks it up in the macro table, as
 * the tokenizer does for every name it meets, so that the table gathers the
 * expression's platform bits. The platform bits of a "defined" operand are
 * the entry's own, ORed with those of the names the test relates to it
 * (standing in for the names its expansion uses).
 */
#ifndef DIVUVAZOV_TESTS_EXPRTOKENLIST_H
#define DIVUVAZOV_TESTS_EXPRTOKENLIST_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "expr/ExprTokenSource.h"

class IdentifyLogger;

class ExprTokenList : public ExprTokenSource {
public:
    struct Token {
        std::uint32_t type = 0;
        std::string text;
        Divuvazov::NumberInfo number;
    };

    ExprTokenList(IdentifyLogger* table, const std::string& text, bool fileHandle = true);

    // The names whose bits join those of a defined object-like macro name.
    void Relate(const std::string& name, const std::set<std::string>& related) { relations[name] = related; }

    int ParseNextToken() override { return Advance(true); }
    int ParseNextTokenWithoutExpand() override { return Advance(false); }
    std::uint32_t GetCurToken() const override { return current.type; }
    std::uint64_t TokenNumber() const override { return position; }
    std::string GetIdentifier() const override { return current.text; }
    Divuvazov::NumberInfo GetNumberInfo() const override { return current.number; }
    bool IsFileHandle() const override { return fileHandle; }
    int GetCondMacroExpandPlatformType(Divuvazov::IdentifyInfo& info, const std::string& name,
                                       std::uint32_t& platformType) override;
    // "<" and the tokens up to ">", their texts joined.
    int ReadHeaderName(std::string& name, bool& angleForm) override;

    // Tokens read so far, and the position of the current one.
    std::size_t Position() const { return position; }
    const std::vector<Token>& Tokens() const { return tokens; }
    // Makes the next read fail (as a tokenizer error would) after count more
    // successful reads.
    void FailAfter(std::size_t count) { failAfter = static_cast<long>(count); }
    // False when the text held a byte the lexer does not know.
    bool Lexed() const { return lexed; }

private:
    int Advance(bool expand);

    IdentifyLogger* table;
    bool fileHandle;
    bool lexed = true;
    std::vector<Token> tokens;
    std::size_t position = 0;
    Token current;
    long failAfter = -1;
    std::map<std::string, std::set<std::string>> relations;
};

#endif
