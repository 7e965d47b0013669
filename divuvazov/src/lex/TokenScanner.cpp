/*
 * The tokenizer's dispatch on the current character, the punctuators, the
 * literals that are no prefixed names, comments and the no-expand marker.
 */
#include "lex/TokenScanner.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "lex/DigitsScanner.h"
#include "base/DivuvazovLog.h"
#include "base/DivuvazovMarkers.h"
#include "base/Utf8Chars.h"
#include "lex/ByteCursor.h"
#include "lex/CharRules.h"
#include "lex/CommentRules.h"
#include "input/ScannerPlace.h"
#include "lex/Omit.h"
#include "lex/StrLiteral.h"

using Divuvazov::TokenType;

namespace {

// White space other than the line feed, and the two marker bytes that
// scanning steps over as it steps over white space.
constexpr std::array<bool, 256> blankBytes = [] {
    // The line feed is left out because it has to come back as TOKEN_NEWLINE; as a blank it would
    // vanish into a run and a directive would have no end.
    std::array<bool, 256> blanks{};
    for (unsigned char c : {' ', '\t', '\v', '\f', '\r'}) {
        blanks[c] = true;
    }
    blanks[Divuvazov::EXPANSION_SEPARATOR] = true;
    blanks[Divuvazov::PLACEHOLDER] = true;
    return blanks;
}();

// What a step does with the current byte.
enum StepKind : std::uint8_t {
    AT_UNRECOGNIZED = 0,
    AT_BLANK,
    AT_DIGIT,
    AT_OPERATOR,  // may be the first of several characters, a literal or a comment
    AT_NUL,
    AT_SINGLE,  // a token of one character
    AT_PREFIX_LETTER,  // L R U u: a name, or the prefix of a literal
    AT_LETTER,
    AT_NO_EXPAND,
    AT_HIGH,  // from 0x80 on: a name's character (UTF-8), or a character of its own
    AT_SOURCE_BYTE,  // 0x1F: with its suffix, a source byte that the engine uses itself
};

// The order of the fills matters, as a later one overwrites an earlier one. L, R, U and u first
// become AT_LETTER with the other identifier characters and are then turned into AT_PREFIX_LETTER;
// a byte that no fill names stays 0, AT_UNRECOGNIZED.
constexpr std::array<std::uint8_t, 256> stepKinds = [] {
    std::array<std::uint8_t, 256> kinds{};
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end.
    for (int c = 0; c < 256; ++c) {
        if (blankBytes[c]) {
            kinds[c] = AT_BLANK;
        } else if (c >= '0' && c <= '9') {
            kinds[c] = AT_DIGIT;
        } else if (LexRules::IsIdentifierStart(static_cast<unsigned char>(c))) {
            kinds[c] = AT_LETTER;
        }
    }
    for (unsigned char c : std::string_view(".!=<>%*^+-&|\"'/")) {
        kinds[c] = AT_OPERATOR;
    }
    for (unsigned char c : std::string_view("\n(),?:~#{}[];@")) {
        kinds[c] = AT_SINGLE;
    }
    for (unsigned char c : std::string_view("LRUu")) {
        kinds[c] = AT_PREFIX_LETTER;
    }
    for (int c = 0x80; c < 256; ++c) {
        // Only bytes still without a kind are taken, so a marker byte in this range that counts as
        // a blank, such as the expansion separator 0xFC, stays a blank.
        if (kinds[c] == AT_UNRECOGNIZED) {
            kinds[c] = AT_HIGH;
        }
    }
    // These come last so that they win over the fills above: the no-expand marker 0xFB, for one,
    // would otherwise stay AT_HIGH and be read as a character.
    kinds[0] = AT_NUL;
    kinds[Divuvazov::NO_EXPAND_MARKER] = AT_NO_EXPAND;
    kinds[Divuvazov::SOURCE_MARKER_ESCAPE] = AT_SOURCE_BYTE;
    return kinds;
}();

// Steps over the current blank and the blanks after it, as as many steps
// over one blank each would: the run is echoed, the byte after it becomes
// current.
void SkipBlankRun(ScannerHandle& handle)
{
    // The current byte is known to be blank and is popped untested; the run then starts at the
    // byte after it. The second callback is empty because nobody needs the bytes of the run.
    handle.InputBufferQworkPopFront();
    handle.InputBufferTakeRun([](unsigned char c) { return blankBytes[c]; }, [](std::string_view) {});
}

}  // namespace

// Only the pointer is kept, and the handle is looked up through it at each use, so the ScannerIO
// must outlive the tokenizer.
TokenScanner::TokenScanner(Divuvazov::ScannerIO* scannerIO) : io(scannerIO) {}

Divuvazov::ScannerHandleType TokenScanner::GetHandleType() const
{
    return static_cast<Divuvazov::ScannerHandleType>(io->scannerHandle->GetScannerHandleType());
}

void TokenScanner::GetStringBuf(std::string& out)
{
    // The body itself is kept, so a second call copies the same bytes. The mode is gone, however:
    // a caller that expects another string must set it again before reading the next token.
    out.assign(stringBody.begin(), stringBody.end());
    flags &= ~(FLAG_STRING_LITERAL | FLAG_STRING_ESCAPES);
}

void TokenScanner::GetStringBuf(std::vector<unsigned char>& out)
{
    out = stringBody;
    flags &= ~(FLAG_STRING_LITERAL | FLAG_STRING_ESCAPES);
}

void TokenScanner::SetFlagDirectiveLine(bool on)
{
    if (on) {
        flags |= FLAG_DIRECTIVE_LINE;
    } else {
        flags &= ~FLAG_DIRECTIVE_LINE;
    }
}

void TokenScanner::SetPoisonedNamesAllowed(bool on)
{
    if (on) {
        flags |= FLAG_POISONED_OK;
    } else {
        flags &= ~FLAG_POISONED_OK;
    }
}

void TokenScanner::SetNumberSpellingKept(bool on)
{
    // The spelling is dropped when the mode is switched off as well as on, so a caller has to
    // fetch it with GetNumberSpelling before it ends the mode.
    numberSpelling.clear();
    if (on) {
        flags |= FLAG_NUMBER_SPELLING;
    } else {
        flags &= ~FLAG_NUMBER_SPELLING;
    }
}

Divuvazov::StrLitType TokenScanner::StringModeType() const
{
    return (flags & FLAG_STRING_ESCAPES) != 0 ? Divuvazov::STR_LIT_PLAIN : Divuvazov::STR_LIT_UNESCAPED;
}

bool TokenScanner::IsFileHandle() const
{
    return io->scannerHandle->GetScannerHandleType() == Divuvazov::SCANNER_FILE_HANDLE;
}

ScannerOutputBuffer* TokenScanner::Output() const
{
    // A text handle has no output here, which turns the writing helpers below into no-ops; the
    // parse steps can call them without asking for the handle's type.
    return IsFileHandle() ? io->scannerHandle->GetScannerOutputBuffer() : nullptr;
}

void TokenScanner::OutputPopBack() const
{
    if (ScannerOutputBuffer* out = Output()) {
        out->PopBack();
    }
}

void TokenScanner::OutputPut(unsigned char c) const
{
    if (ScannerOutputBuffer* out = Output()) {
        out->Put(c);
    }
}

void TokenScanner::OutputPut(const std::string& text) const
{
    // The text is always a name the tokenizer read: identifier characters.
    // As gcc writes a name, each character from 0x80 on (the UTF-8 of a
    // character that names may hold) is its universal character name.
    ScannerOutputBuffer* out = Output();
    if (out == nullptr) {
        return;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    // Bytes before this index are already written. For a name of the bytes 61 C3 A9, the first is
    // passed over, the other two decode to 0xE9 with length 2, "a" and then the universal
    // character name go out, and the index becomes 3, leaving an empty rest for the last write.
    std::size_t written = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t codePoint = 0;
        const std::size_t length = bytes[i] < 0x80 ? 0 : Utf8::Decode(bytes + i, text.size() - i, codePoint);
        // ASCII characters and bytes that do not decode both give 0 here; they stay in the pending
        // stretch and are written unchanged.
        if (length == 0) {
            ++i;
            continue;
        }
        char ucn[Utf8::UCN_LENGTH];
        Utf8::WriteUcn(codePoint, ucn);
        out->PutWord(std::string_view(text).substr(written, i - written));
        out->PutWord(std::string_view(ucn, sizeof ucn));
        i += length;
        written = i;
    }
    out->PutWord(std::string_view(text).substr(written));
}

void TokenScanner::OutputPutCurrent() const
{
    ScannerOutputBuffer* out = Output();
    // For a character that became current while the echo was off and so is missing from the
    // output. Nothing is written while the output is still off, so an EchoHold must be released
    // first.
    if (out != nullptr && out->IsOutput() && !InputEmpty()) {
        out->Put(Current());
    }
}

bool TokenScanner::InputEmpty() const
{
    return io->scannerHandle->InputBufferQworkEmpty();
}

unsigned char TokenScanner::Current() const
{
    return io->scannerHandle->InputBufferQworkFront();
}

void TokenScanner::Consume() const
{
    // On a file handle this also echoes the byte that becomes current, so the output runs one
    // character ahead of what has been consumed. Code that removes or replaces output must do so
    // before it calls this.
    io->scannerHandle->InputBufferQworkPopFront();
}

int TokenScanner::PeekNext() const
{
    return LexRules::PeekSecond(*io->scannerHandle);
}

bool TokenScanner::AtNulByte() const
{
    return io->scannerHandle->AtNulByte();
}

// Repeats steps until one yields a token or an error. White space, block comments and bytes 0
// within a file only give STEP_GO_ON and so do not reach the caller.
int TokenScanner::ParseNextToken()
{
    bool literalIdentifier = false;
    for (;;) {
        int rc = ParseStep();
        if (rc == STEP_LITERAL_NEXT) {
            flags |= FLAG_LITERAL_IDENTIFIER;
            literalIdentifier = true;
            continue;
        }
        if (rc == STEP_GO_ON) {
            continue;
        }
        // The flag goes with the token that follows the marker, whatever its kind, so that it
        // cannot leak to a name read by a later call.
        if (literalIdentifier) {
            flags &= ~FLAG_LITERAL_IDENTIFIER;
        }
        if (curToken == Divuvazov::TOKEN_NEWLINE) {
            expandedOnLine = false;
        }
        return rc;
    }
}

int TokenScanner::ParseNextTokenWithoutExpand()
{
    // The earlier state is restored rather than simply cleared, so a call made while expansion is
    // already off does not switch it on for its caller.
    const bool wasOff = (flags & FLAG_EXPAND_OFF) != 0;
    flags |= FLAG_EXPAND_OFF;
    int rc = ParseNextToken();
    if (!wasOff) {
        flags &= ~FLAG_EXPAND_OFF;
    }
    return rc;
}

int TokenScanner::ParseStep()
{
    // Only the step right after a number sees whether the number touched it.
    const bool afterNumber = numberTouchesNext;
    // Cleared before the dispatch, so a step in between uses it up: with a blank between a number
    // and a name, the blank's step takes the flag and the name is told false.
    numberTouchesNext = false;

    // The two handle types show their end differently. A text handle is asked whether it is empty;
    // a file handle presents a byte 0, which ParseNulByte tells from a byte 0 of the file.
    if (!IsFileHandle() && InputEmpty()) {
        curToken = Divuvazov::TOKEN_EOF;
        return STEP_DONE;
    }
    const unsigned char c = Current();
    switch (stepKinds[c]) {
        case AT_BLANK:
            SkipBlankRun(*io->scannerHandle);
            return STEP_GO_ON;
        case AT_DIGIT:
            return ParseNumber();
        case AT_OPERATOR:
            return ParseOperator(c);
        case AT_NUL:
            return ParseNulByte();
        case AT_SINGLE:
            return ParseSingle(c);
        case AT_PREFIX_LETTER:
            return ParseIdentifier(true, afterNumber);
        case AT_LETTER:
            return ParseIdentifier(false, afterNumber);
        case AT_NO_EXPAND:
            return ParseNoExpandMarker();
        case AT_HIGH:
            return ParseHighByte(afterNumber);
        case AT_SOURCE_BYTE:
            return ParseSourceByte();
        default:
            return ParseUnrecognized(c);
    }
}

int TokenScanner::ParseHighByte(bool afterNumber)
{
    ScannerHandle* handle = io->scannerHandle;
    if (LexRules::NameCharLengthAtFront(*handle, true) != 0) {
        return ParseIdentifier(false, afterNumber);
    }
    // Outside a name such a byte is a character of its own, with the rest of
    // the UTF-8 sequence it starts, written as it stands (as gcc does, in C).
    unsigned char bytes[4];
    // Four bytes are enough for the longest UTF-8 sequence. They are only peeked at, then consumed
    // one by one so that a file handle echoes them as usual.
    std::size_t length = Utf8::CharLength(bytes, handle->PeekBytes(bytes, sizeof bytes));
    for (; length > 0; --length) {
        Consume();
    }
    curToken = Divuvazov::TOKEN_OTHER;
    return STEP_DONE;
}

int TokenScanner::ParseSourceByte()
{
    // The pair stands for one byte of the source, a character of its own
    // that the output writes as it stood.
    const int suffix = PeekNext();
    // A negative suffix means that the current layer holds no further byte, and 0 that the byte
    // after this one forms no known pair. Either way only the first byte is taken, as an error.
    if (suffix < 0 || Divuvazov::SourceByteOfEscape(static_cast<unsigned char>(suffix)) == 0) {
        return ParseUnrecognized(Current());
    }
    Consume();
    Consume();
    curToken = Divuvazov::TOKEN_OTHER;
    return STEP_DONE;
}

int TokenScanner::ParseUnrecognized(unsigned char c)
{
    DIVUVAZOV_ERROR("unrecognized preprocessor token %s ", Divuvazov::LogCharText(c).c_str());
    Consume();
    return STEP_ERROR;
}

int TokenScanner::ParseNulByte()
{
    // Because the end is not consumed, asking again at the end gives TOKEN_EOF again.
    if (!AtNulByte()) {
        // The end of the input: the byte 0 stays current.
        curToken = Divuvazov::TOKEN_EOF;
        return STEP_DONE;
    }
    // A byte 0 inside a file is white space; the rest of the file still counts.
    const auto& layer = io->scannerHandle->GetCurScannerFileInputBuffer();
    if (layer != nullptr) {
        FileInputBufferLocation& loc = layer->GetFileInputBufferLoction();
        if (loc.GetOriLineNum() != nulWarnedLine || loc.GetOriFileName() != nulWarnedFile) {
            nulWarnedFile = loc.GetOriFileName();
            nulWarnedLine = loc.GetOriLineNum();
            DIVUVAZOV_WARNING("null character(s) ignored at %s:%u", nulWarnedFile.c_str(), nulWarnedLine);
        }
    } else {
        DIVUVAZOV_WARNING("null character(s) ignored");
    }
    ScannerOutputBuffer* out = Output();
    // The byte 0 was echoed when it became current and gives way to a blank. The last cached
    // character is checked first, so nothing else is removed when the echo did not store it.
    if (out != nullptr && out->IsOutput() && !out->GetCache().empty() && out->GetCache().back() == 0) {
        out->PopBack();
    }
    // Written before the byte is consumed, because consuming echoes the next character, which
    // belongs after the blank.
    OutputPut(' ');
    Consume();
    return STEP_GO_ON;
}

int TokenScanner::ParseSingle(unsigned char c)
{
    switch (c) {
        case '\n':
            // The line feed is consumed below like the other characters, so when a caller sees
            // this token the first character of the next line is already current.
            curToken = Divuvazov::TOKEN_NEWLINE;
            break;
        case '#':
            curToken = Divuvazov::TOKEN_HASH;
            break;
        case '(':
            curToken = Divuvazov::TOKEN_LPAREN;
            break;
        case ')':
            curToken = Divuvazov::TOKEN_RPAREN;
            break;
        case ',':
            curToken = Divuvazov::TOKEN_COMMA;
            break;
        case ':':
            curToken = Divuvazov::TOKEN_COLON;
            break;
        case '?':
            curToken = Divuvazov::TOKEN_QUESTION;
            break;
        case '~':
            curToken = Divuvazov::TOKEN_TILDE;
            break;
        default:  // ; @ [ ] { }
            curToken = Divuvazov::TOKEN_OTHER;
            break;
    }
    Consume();
    return STEP_DONE;
}

int TokenScanner::ParseOperator(unsigned char c)
{
    // These characters may open something longer, and their readers consume the opening character
    // themselves; that is why this switch comes before the common Consume.
    switch (c) {
        case '"':
            return ParseDoubleQuote();
        case '\'':
            return ParseSingleQuote();
        case '.':
            return ParseDot();
        case '/':
            return ParseSlash();
        case '<':
            // Only string mode makes "<" open a header name; elsewhere, as in an #if expression,
            // it must remain the operator.
            if (IsFileHandle() && IsStringLiteralMode()) {
                return ParseHeaderName();
            }
            break;
        default:
            break;
    }
    Consume();
    // The second character is current but not yet taken. "two" consumes it; "one" leaves it for
    // the next step, so "!x" gives TOKEN_NOT and then the name.
    const unsigned char n = Current();
    auto two = [this](TokenType token) {
        Consume();
        curToken = token;
        return STEP_DONE;
    };
    auto one = [this](TokenType token) {
        curToken = token;
        return STEP_DONE;
    };
    switch (c) {
        case '!':
            return n == '=' ? two(Divuvazov::TOKEN_NOT_EQUAL) : one(Divuvazov::TOKEN_NOT);
        case '=':
            return n == '=' ? two(Divuvazov::TOKEN_EQUAL) : one(Divuvazov::TOKEN_ASSIGN);
        case '<':
            if (n == '=') {
                return two(Divuvazov::TOKEN_LESS_EQUAL);
            }
            return n == '<' ? two(Divuvazov::TOKEN_SHIFT_LEFT) : one(Divuvazov::TOKEN_LESS);
        case '>':
            if (n == '=') {
                return two(Divuvazov::TOKEN_GREATER_EQUAL);
            }
            return n == '>' ? two(Divuvazov::TOKEN_SHIFT_RIGHT) : one(Divuvazov::TOKEN_GREATER);
        case '%':
            // The "=" is taken along so that it does not come back as a TOKEN_ASSIGN of its own.
            return n == '=' ? two(Divuvazov::TOKEN_OTHER) : one(Divuvazov::TOKEN_PERCENT);
        case '*':
            return n == '=' ? two(Divuvazov::TOKEN_OTHER) : one(Divuvazov::TOKEN_STAR);
        case '^':
            return n == '=' ? two(Divuvazov::TOKEN_OTHER) : one(Divuvazov::TOKEN_XOR);
        case '+':
            return (n == '=' || n == '+') ? two(Divuvazov::TOKEN_OTHER) : one(Divuvazov::TOKEN_PLUS);
        case '-':
            if (n == '=' || n == '-') {
                return two(Divuvazov::TOKEN_OTHER);
            }
            // For "->*" the "-" is gone already, ">" is consumed here and "*" below. That leaves
            // nothing to take, hence "one" although the token has up to three characters.
            if (n == '>') {
                Consume();
                if (Current() == '*') {
                    Consume();
                }
                return one(Divuvazov::TOKEN_OTHER);
            }
            return one(Divuvazov::TOKEN_MINUS);
        case '&':
            if (n == '&') {
                return two(Divuvazov::TOKEN_ANDAND);
            }
            return n == '=' ? two(Divuvazov::TOKEN_OTHER) : one(Divuvazov::TOKEN_AND);
        case '|':
            if (n == '|') {
                return two(Divuvazov::TOKEN_OROR);
            }
            return n == '=' ? two(Divuvazov::TOKEN_OTHER) : one(Divuvazov::TOKEN_OR);
        default:
            return one(Divuvazov::TOKEN_OTHER);
    }
}

int TokenScanner::ParseSlash()
{
    Consume();
    // The second character is only looked at. ParseComment relies on that: the "/" and this
    // character are then the last two in the output and can be removed.
    switch (Current()) {
        case '/':
            return ParseComment(true);
        case '*':
            return ParseComment(false);
        case '=':
            Consume();
            curToken = Divuvazov::TOKEN_OTHER;
            return STEP_DONE;
        default:
            curToken = Divuvazov::TOKEN_SLASH;
            return STEP_DONE;
    }
}

int TokenScanner::SkipComment(bool lineComment, bool keepLineFeed)
{
    ScannerHandle* handle = io->scannerHandle;
    // A text handle has no output to keep right, so the readers in Omit do the whole job there,
    // including the choice of where a line comment ends.
    if (!IsFileHandle()) {
        if (!lineComment) {
            return Omit::OmitCComment(handle);
        }
        return keepLineFeed ? Omit::OmitWhiteSpaceForCppComment(handle) : Omit::OmitCppComment(handle);
    }
    // Taken before the body is skipped, because an open comment is noticed only when the input has
    // run out, far from where it began.
    const Divuvazov::ScannerPlace start = Divuvazov::PlaceOf(*handle);
    LexRules::FileTextCursor in(*handle);
    if (!lineComment) {
        if (LexRules::SkipBlockCommentBody(in)) {
            return 0;
        }
        Omit::ReportOpenComment(start, false);
        return -1;
    }
    if (LexRules::SkipLineCommentBody(in)) {
        // The body skipper stops with the line feed still current; it is consumed here unless the
        // caller wants to read it itself.
        if (!keepLineFeed) {
            Consume();
        }
        return 0;
    }
    Omit::ReportOpenComment(start, true);
    return -1;
}

int TokenScanner::ParseComment(bool lineComment)
{
    // On a text handle neither kind of comment yields a token: after a line comment scanning
    // simply goes on, without a TOKEN_NEWLINE.
    if (!IsFileHandle()) {
        Consume();
        return SkipComment(lineComment) != 0 ? STEP_ERROR : STEP_GO_ON;
    }
    // Both characters that open the comment were echoed.
    OutputPopBack();
    OutputPopBack();
    // The echo has to be off before the next Consume, which would otherwise write the first
    // character of the comment's body. On the error return the destructor switches it on again.
    EchoHold hold(Output(), true);
    Consume();
    if (SkipComment(lineComment) != 0) {
        return STEP_ERROR;
    }
    hold.Release();
    if (lineComment) {
        // The comment took the line feed that ends its line.
        OutputPut('\n');
        OutputPutCurrent();
        curToken = Divuvazov::TOKEN_NEWLINE;
        return STEP_DONE;
    }
    OutputPut(' ');
    OutputPutCurrent();
    return STEP_GO_ON;
}

int TokenScanner::ParseDot()
{
    Consume();
    const unsigned char n = Current();
    // Preset for a lone ".", for ".*" and for a floating constant; only a third dot changes it, to
    // TOKEN_ELLIPSIS.
    curToken = Divuvazov::TOKEN_OTHER;
    if (n == '.') {
        Consume();
        if (Current() == '.') {
            Consume();
            curToken = Divuvazov::TOKEN_ELLIPSIS;
        }
        return STEP_DONE;
    }
    if (n == '*') {
        Consume();
        return STEP_DONE;
    }
    if (n >= '0' && n <= '9') {
        // The dot is already consumed, so the collected text is started with it before ParseFloat
        // adds the digits.
        literalText.assign(1, '.');
        if (DigitsScanner::ParseFloat(io->scannerHandle, literalText, false, true, false) != 0) {
            return STEP_ERROR;
        }
        // In ".1'2" the apostrophe belongs to the number. Left in the input, it would be read as
        // the start of a character constant.
        if (AtDigitSeparator()) {
            ParseNumberTail();
        }
        // Tells the next step whether a name character follows directly. The input is tested first
        // because at its end there is no current character to judge.
        numberTouchesNext = !InputEmpty() && IsNameChar(Current());
    }
    return STEP_DONE;
}

int TokenScanner::ParseDoubleQuote()
{
    ScannerHandle* handle = io->scannerHandle;
    // Taken while the quote is still current, so that a literal left open is reported where it
    // starts and not where its line ends.
    const Divuvazov::LiteralOrigin origin = Divuvazov::LiteralOrigin::Of(*handle);
    Consume();
    if (IsFileHandle() && IsStringLiteralMode()) {
        // Emptied first so that nothing of an earlier string or header name is left in front of
        // this body.
        stringBody.clear();
        if (StrLiteral::ParseStringLiteral(handle, stringBody, '"', StringModeType()) != 0) {
            return STEP_ERROR;
        }
        curToken = Divuvazov::TOKEN_STRING;
        return STEP_DONE;
    }
    // Outside string mode nobody asks for the body: the literal is only passed over, with its text
    // collected from the opening quote on, and becomes one TOKEN_OTHER.
    literalText.assign(1, '"');
    if (Omit::OmitStrLiteral(handle, literalText, origin) != 0) {
        return STEP_ERROR;
    }
    curToken = Divuvazov::TOKEN_OTHER;
    return STEP_DONE;
}

int TokenScanner::ParseHeaderName()
{
    Consume();
    stringBody.clear();
    // The kind is fixed here and does not follow StringModeType, so a backslash in <a\b.h> stays a
    // character of the name even when string mode reads escapes.
    if (StrLiteral::ParseStringLiteral(io->scannerHandle, stringBody, '>', Divuvazov::STR_LIT_UNESCAPED) != 0) {
        return STEP_ERROR;
    }
    curToken = Divuvazov::TOKEN_HEADER_NAME;
    return STEP_DONE;
}

int TokenScanner::ParseSingleQuote()
{
    const Divuvazov::LiteralOrigin origin = Divuvazov::LiteralOrigin::Of(*io->scannerHandle);
    Consume();
    return ParseCharacterConstant(Divuvazov::STR_LIT_PLAIN, origin);
}

int TokenScanner::ParseCharacterConstant(Divuvazov::StrLitType type, const Divuvazov::LiteralOrigin& origin)
{
    std::int64_t value = 0;
    StrLiteral::OpenBody body{origin};
    if (StrLiteral::ParseCharacterLiteral(io->scannerHandle, value, type, &body) != 0) {
        return STEP_ERROR;
    }
    if (body.open) {
        // A lone quote ("it's" in text): as with gcc, the rest of the line
        // (of the macro's text that brings it) is one token of no other
        // kind, written as it stands. Such a macro had the warning where it
        // was defined.
        if (origin.inSource) {
            Omit::ReportOpenLiteral(*io->scannerHandle, '\'');
        }
        curToken = Divuvazov::TOKEN_OTHER;
        return STEP_DONE;
    }
    // Stored only after the body was read and closed, so a failed or open constant leaves the
    // previous number in place. 'A' gives 65, and TOKEN_NUMBER lets an expression use it like an
    // integer.
    numberInfo.value = value;
    numberInfo.isUnsigned = false;
    curToken = Divuvazov::TOKEN_NUMBER;
    return STEP_DONE;
}

int TokenScanner::ParseNoExpandMarker()
{
    if (!IsFileHandle()) {
        DIVUVAZOV_ERROR("unrecognized preprocessor token!");
        Consume();
        return STEP_ERROR;
    }
    // The marker was echoed when it became current and must not stay in the output. It is removed
    // before Consume, after which the last character written would be the one that follows it.
    OutputPopBack();
    Consume();
    return STEP_LITERAL_NEXT;
}
