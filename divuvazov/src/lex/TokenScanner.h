/*
 * The tokenizer: cuts the input of one scanner handle into preprocessing
 * tokens for the directive handlers and the expression evaluator, and
 * expands macros in running text in place.
 *
 * On a file handle (type 1) a defined macro is expanded where it stands: its
 * expansion is pushed back in front of the input and scanned like any other
 * text, so callers only ever see tokens of expanded text. The tokenizer
 * finds the names and the "(" of a call; the lookup and the expansion are
 * the macro stage's, asked through the InPlaceExpander it is handed.
 *
 * The tokenizer also keeps the preprocessed output right. A file handle
 * echoes every character it makes current; the tokenizer switches the echo
 * off while it reads identifiers, comments and literal prefixes and writes
 * what belongs in the output itself: an identifier that is not expanded, a
 * blank or a line feed for a comment, the expansion separator 0xFC before an
 * expansion.
 *
 * A text handle (type 2, definition texts) never expands anything.
 */
#ifndef DIVUVAZOV_TOKENSCANNER_H
#define DIVUVAZOV_TOKENSCANNER_H

#include <cstdint>
#include <string>
#include <vector>

#include "base/IdentifyInfo.h"
#include "input/ScannerHandle.h"
#include "input/ScannerOutputBuffer.h"
#include "lex/InPlaceExpander.h"
#include "lex/NumberInfo.h"
#include "lex/StrLiteral.h"

namespace Divuvazov {

// The kinds of token. The numbers are what every caller tests.
enum TokenType : std::uint32_t {
    TOKEN_NONE = 0,  // before the first token
    TOKEN_PLUS = 1,
    TOKEN_MINUS = 2,
    TOKEN_STAR = 3,
    TOKEN_SLASH = 4,
    TOKEN_PERCENT = 5,
    TOKEN_NOT = 6,
    TOKEN_AND = 7,
    TOKEN_OR = 8,
    TOKEN_XOR = 9,
    TOKEN_ANDAND = 10,
    TOKEN_OROR = 11,
    TOKEN_LESS = 12,
    TOKEN_LESS_EQUAL = 13,
    TOKEN_GREATER = 14,
    TOKEN_GREATER_EQUAL = 15,
    TOKEN_EQUAL = 16,
    TOKEN_NOT_EQUAL = 17,
    TOKEN_SHIFT_LEFT = 18,
    TOKEN_SHIFT_RIGHT = 19,
    TOKEN_ASSIGN = 20,
    TOKEN_HASH = 21,
    TOKEN_TILDE = 22,
    TOKEN_DOLLAR = 23,  // none: "$" is a letter of names, as with gcc
    TOKEN_LPAREN = 24,
    TOKEN_RPAREN = 25,
    TOKEN_QUESTION = 26,
    TOKEN_ELLIPSIS = 27,
    TOKEN_COLON = 28,
    TOKEN_COMMA = 29,
    TOKEN_NUMBER = 30,       // integer or character constant: GetNumberInfo
    TOKEN_IDENTIFIER = 31,   // GetIdBuf
    TOKEN_STRING = 32,       // string literal in string mode: GetStringBuf
    TOKEN_HEADER_NAME = 33,  // <...> in string mode: GetStringBuf
    TOKEN_NEWLINE = 34,
    TOKEN_EOF = 35,
    // Every other token: ; [ ] { } @, compound assignments, ++ -- -> ->* .*
    // and ., floating constants, and string literals outside string mode.
    TOKEN_OTHER = 36,
};

// What a tokenizer reads from and who expands its macros; the builder of
// the tokenizer owns both.
struct ScannerIO {
    ScannerHandle* scannerHandle = nullptr;
    // Looks names up and expands them in place; without one no name is a
    // macro.
    InPlaceExpander* macros = nullptr;
};

}  // namespace Divuvazov

class TokenScanner {
public:
    // Flag bits.
    static constexpr std::uint64_t FLAG_EXPAND_OFF = 0x1;          // during ParseNextTokenWithoutExpand
    static constexpr std::uint64_t FLAG_LITERAL_IDENTIFIER = 0x2;  // the next identifier follows a 0xFB
    // Set by a directive handler for the rest of its line: the search for the
    // "(" of a function-like macro stops at the line end instead of taking
    // the next line's text as the arguments.
    static constexpr std::uint64_t FLAG_DIRECTIVE_LINE = 0x4;
    static constexpr std::uint64_t FLAG_STRING_LITERAL = 0x8;  // strings and <...> come back as 32 and 33
    // The names of "#pragma GCC poison" itself: a poisoned one is no error.
    static constexpr std::uint64_t FLAG_POISONED_OK = 0x10;
    // With string mode: the escapes of a string's body are read (the file
    // name of "#line" and of a line marker, as gcc reads it).
    static constexpr std::uint64_t FLAG_STRING_ESCAPES = 0x20;
    // The spelling of each number read is kept (GetNumberSpelling).
    static constexpr std::uint64_t FLAG_NUMBER_SPELLING = 0x40;

    explicit TokenScanner(Divuvazov::ScannerIO* io);
    TokenScanner(const TokenScanner&) = delete;
    TokenScanner& operator=(const TokenScanner&) = delete;

    // Reads the next token into the current token. 0, or -1 after an error
    // that has been logged (the run then ends).
    int ParseNextToken();
    // The same with expansion off: identifiers come back without a lookup.
    int ParseNextTokenWithoutExpand();

    Divuvazov::TokenType GetCurToken() const { return curToken; }
    void SetCurToken(Divuvazov::TokenType token) { curToken = token; }
    Divuvazov::NumberInfo GetNumberInfo() const { return numberInfo; }

    // Copy the last identifier into the array (replacing its contents).
    void GetIdBuf(std::string& out) const { out = identifier; }
    void GetIdBuf(std::vector<unsigned char>& out) const { out.assign(identifier.begin(), identifier.end()); }
    // Copy the body of the last string token into the array (replacing its
    // contents) and end string mode.
    void GetStringBuf(std::string& out);
    void GetStringBuf(std::vector<unsigned char>& out);
    // String mode, until GetStringBuf: used by "#include" and "#line"; with
    // escapes, a backslash starts an escape sequence of the body.
    void SetFlagStringLiteral(bool escapes = false)
    {
        flags |= FLAG_STRING_LITERAL | (escapes ? FLAG_STRING_ESCAPES : 0);
    }
    bool IsStringLiteralMode() const { return (flags & FLAG_STRING_LITERAL) != 0; }
    // Directive-line mode (FLAG_DIRECTIVE_LINE): on from a directive's name
    // to the end of its line.
    void SetFlagDirectiveLine(bool on);
    bool IsDirectiveLine() const { return (flags & FLAG_DIRECTIVE_LINE) != 0; }
    // While on, a poisoned name read from the source is no error.
    void SetPoisonedNamesAllowed(bool on);
    // While on, the preprocessing number that starts each number token
    // (and each floating constant that starts with a digit) is kept as
    // written: the "#line" number, which must be decimal digits alone. A
    // number of decimal digits alone is then a number token that is not
    // evaluated (GetNumberInfo is 0): its reader takes the spelling.
    void SetNumberSpellingKept(bool on);
    // The spelling of the last number read while it was kept; empty when
    // none was read since.
    const std::string& GetNumberSpelling() const { return numberSpelling; }

    // A macro was expanded on the current line before the current token: a
    // "#" there does not start a directive (#define HASH # then HASH define
    // X 1 is text), also when the expansion was empty.
    bool ExpandedOnLine() const { return expandedOnLine; }
    // The line (as renumbered by "#line") of the name of the macro being
    // expanded in place.
    std::uint32_t MacroNameLine() const { return macroNameLine; }

    // What a directive among a call's arguments may change of the
    // tokenizer's state: saved before it runs, given back after.
    struct CallState {
        Divuvazov::TokenType curToken = Divuvazov::TOKEN_NONE;
        std::uint64_t flags = 0;
        std::string identifier;
        bool numberTouchesNext = false;
        bool expandedOnLine = false;
    };
    CallState SaveCallState() const;
    void RestoreCallState(CallState&& state);

    ScannerHandle* GetHandle() const { return io->scannerHandle; }
    Divuvazov::ScannerHandleType GetHandleType() const;

    // For the expander in place: gives the current character (the one after
    // a macro's name or call) back to the input, to be read again after the
    // expansion that is pushed in front of it, and returns it. A byte 0 in a
    // file is given back too (white space there); at the end of the input
    // nothing is.
    unsigned char UnreadCurrent();

private:
    // Step results: a token was read (or an error logged), or scanning goes on.
    static constexpr int STEP_ERROR = -1;
    static constexpr int STEP_DONE = 0;
    static constexpr int STEP_GO_ON = 1;
    // The step met a no-expand marker: the next identifier is literal.
    static constexpr int STEP_LITERAL_NEXT = 2;
    // ParseTokenFunc found the "(" of a call.
    static constexpr int CALL_FOUND = 2;
    static constexpr int NOT_A_LITERAL = 3;

    // Switches the echo off on construction and on again, once, when
    // released or destroyed, so that every way out of a step restores the
    // output's off counter.
    class EchoHold {
    public:
        EchoHold(ScannerOutputBuffer* output, bool active) : out(active ? output : nullptr)
        {
            if (out != nullptr) {
                out->TurnOff();
            }
        }
        ~EchoHold() { Release(); }
        EchoHold(const EchoHold&) = delete;
        EchoHold& operator=(const EchoHold&) = delete;
        void Release()
        {
            if (out != nullptr) {
                out->TurnOn();
                out = nullptr;
            }
        }

    private:
        ScannerOutputBuffer* out;
    };

    // Letters, digits, "_" and the bytes of UTF-8 sequences: what goes on
    // with a preprocessing number.
    static bool IsNameChar(unsigned char c);
    bool IsFileHandle() const;
    bool ExpansionOn() const { return IsFileHandle() && (flags & FLAG_EXPAND_OFF) == 0; }
    ScannerOutputBuffer* Output() const;
    void OutputPopBack() const;
    void OutputPut(unsigned char c) const;
    void OutputPut(const std::string& text) const;
    // Writes the current character unless the input is exhausted.
    void OutputPutCurrent() const;
    bool InputEmpty() const;
    unsigned char Current() const;
    void Consume() const;
    // The byte after the current one while the current layer holds it, or -1.
    int PeekNext() const;
    // A byte 0 that is really in the input (not its end).
    bool AtNulByte() const;

    // One step of ParseNextToken on the current character.
    int ParseStep();
    int ParseNulByte();
    int ParseSingle(unsigned char c);
    int ParseUnrecognized(unsigned char c);
    // A byte from 0x80 on: a name that starts with a UTF-8 character names
    // may hold, or a character of its own.
    int ParseHighByte(bool afterNumber);
    // The pair that stands for a source file's own marker or escape byte.
    int ParseSourceByte();
    int ParseOperator(unsigned char c);
    int ParseSlash();
    int ParseDot();
    int ParseDoubleQuote();
    int ParseSingleQuote();
    // The kind of the strings of string mode: unescaped, or with escapes.
    Divuvazov::StrLitType StringModeType() const;
    // A character constant's body after its quote (and prefix): token 30
    // with its value, or, when its line leaves it open, token 36 (with
    // gcc's warning when the quote stood in the source).
    int ParseCharacterConstant(Divuvazov::StrLitType type, const Divuvazov::LiteralOrigin& origin);
    int ParseHeaderName();
    int ParseComment(bool lineComment);
    // Skips a comment whose opening characters were consumed: on a file
    // handle a byte 0 inside it is one more character of the comment. A line
    // comment ends after its line feed, or before it with keepLineFeed.
    int SkipComment(bool lineComment, bool keepLineFeed = false);
    int ParseNoExpandMarker();

    // Numbers (TokenScannerNumber.cpp).
    int ParseNumber();
    // True at a digit separator: an apostrophe with a digit or letter after it.
    bool AtDigitSeparator() const;
    // An integer that goes on after a digit separator (10'000), in the
    // radix its prefix chose; isInteger turns false when it proves floating.
    int ParseNumberSeparated(std::uint32_t radix, bool& isInteger);
    // The rest of a floating pp-number after a digit separator.
    void ParseNumberTail();

    // Identifiers, literal prefixes and macros (TokenScannerIdentifier.cpp).
    int ParseIdentifier(bool prefixLetter, bool afterNumber);
    // 0 or -1 for a literal read, NOT_A_LITERAL when the letters are a name.
    int ParsePrefixedLiteral(EchoHold& hold, bool expand, bool afterNumber);
    int ParseIdentifierRest(EchoHold& hold, bool expand, bool startedInExpansion, bool afterNumber);
    // The name read is one of the source (not of an expansion) that
    // "#pragma GCC poison" has named: logs the error.
    bool PoisonedUse(bool poisoned, bool startedInExpansion) const;
    // raw: as it stands (the letters of a preprocessing number), not as a
    // name, whose characters from 0x80 on are written as universal
    // character names.
    int WritePlainIdentifier(EchoHold& hold, bool raw = false);
    // Without expansion the name was echoed as it was read: a name with
    // characters from 0x80 on is written again as a name is written.
    void RewriteEchoedName();
    int ParseDynamicBuiltin(EchoHold& hold, const Divuvazov::IdentifyInfo& info);
    // Looks for the "(" of a call after a function-like macro's name: 0 with
    // the token set when there is none, CALL_FOUND, or -1.
    int ParseTokenFunc(EchoHold& hold);
    // A __has_ operator in running text: its call expanded in place to the
    // host's value; without its "(" an error, as with gcc.
    int ParseHasOperator(EchoHold& hold, const Divuvazov::IdentifyInfo& info);
    // Has the macro *info expanded in place and goes on inside its expansion.
    int ParseTokenMacroExpand(EchoHold& hold, const Divuvazov::IdentifyInfo& info);

    Divuvazov::TokenType curToken = Divuvazov::TOKEN_NONE;
    std::uint64_t flags = 0;
    Divuvazov::NumberInfo numberInfo;
    Divuvazov::ScannerIO* io;  // not owned
    std::vector<unsigned char> literalText;
    std::string identifier;
    std::vector<unsigned char> stringBody;
    std::string numberSpelling;
    // The last number ended right before an identifier character, with
    // nothing between: a following R"..." is no raw string.
    bool numberTouchesNext = false;
    bool expandedOnLine = false;
    std::uint32_t macroNameLine = 0;
    // Where the last byte 0 was reported: one WARNING per line.
    std::string nulWarnedFile;
    std::uint32_t nulWarnedLine = 0;
};

#endif /* DIVUVAZOV_TOKENSCANNER_H */
