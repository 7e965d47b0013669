/*
 * Replacement-list encoding: a macro's replacement list, read once when the
 * macro is defined, becomes the encoded byte string that the expansion reads
 * without parsing the text again (escape sequences in MacroScanner.h).
 *
 * Every look back at "the last byte" asks whether that byte is text: the
 * index byte of a parameter escape may equal a blank (32), a comma (44) or a
 * slash (47), and must never be taken for one.
 */
#include <cstdint>

#include "base/DivuvazovLog.h"
#include "base/DivuvazovMarkers.h"
#include "macro/MacroScanner.h"
#include "lex/CharRules.h"
#include "lex/Omit.h"
#include "lex/PpNumberRules.h"
#include "lex/RawStringRules.h"
#include "input/ScannerHandle.h"

namespace {

// The 1-based index of name among the parameters, 0 when it is none of them.
std::size_t ParameterIndex(const std::vector<std::string>& params, const std::string& name)
{
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (params[i] == name) {
            return i + 1;
        }
    }
    return 0;
}

std::string ParameterEscape(unsigned char second, std::size_t index)
{
    std::string sequence(1, static_cast<char>(Divuvazov::PARAMETER_ESCAPE));
    if (second != 0) {
        sequence.push_back(static_cast<char>(second));
    }
    sequence.push_back(static_cast<char>(static_cast<unsigned char>(index)));
    return sequence;
}

// A number is one preprocessing number: its letters (a suffix, an exponent,
// hexadecimal digits) are never parameter names, as in 1e or 10u, and an
// apostrophe between digits or letters is a digit separator (10'000), not
// the start of a character literal.
void CopyNumber(ScannerHandle* handle, unsigned char first, MacroScanner::ReplaceListBuffer& buffer)
{
    buffer.AppendText(first);
    unsigned char prev = first;
    while (!handle->InputBufferQworkEmpty()) {
        unsigned char c = handle->InputBufferQworkFront();
        // A file handle can look one byte ahead; a definition given as text
        // cannot, and there a quote right after a number's digit or letter is
        // taken as a separator (nothing else may stand there).
        const bool separator =
            c == '\'' && (handle->GetScannerHandleType() == Divuvazov::SCANNER_FILE_HANDLE
                              ? LexRules::IsDigitSeparatorBetween(prev, handle->GetQworkFront())
                              : LexRules::IsIdentifierChar(prev));
        if (!LexRules::ContinuesPpNumber(prev, c) && !separator) {
            break;
        }
        buffer.AppendText(c);
        handle->InputBufferQworkPopFront();
        prev = c;
    }
}

// The length of the name's first character when c, just taken, and the
// bytes after it start the UTF-8 of a character that names may hold; 0
// otherwise.
std::size_t Utf8NameStartLength(ScannerHandle* handle, unsigned char c)
{
    if (c < 0x80) {
        return 0;
    }
    unsigned char bytes[4] = {c};
    const std::size_t seen = handle->PeekBytes(bytes + 1, sizeof bytes - 1);
    return LexRules::NameStartLength(bytes, seen + 1);
}

bool NameStartsWithUtf8(ScannerHandle* handle, unsigned char c)
{
    return Utf8NameStartLength(handle, c) != 0;
}

// Appends the name that starts with c, just taken: the rest of its first
// character, then the characters that go on with it.
void ReadName(ScannerHandle* handle, unsigned char c, std::string& out)
{
    std::size_t rest = c < 0x80 ? 0 : Utf8NameStartLength(handle, c);
    out.push_back(static_cast<char>(c));
    for (; rest > 1; --rest) {
        out.push_back(static_cast<char>(handle->InputBufferQworkFront()));
        handle->InputBufferQworkPopFront();
    }
    Omit::InIdentifier(handle, out);
}

// A raw-string prefix has just been copied: a double quote at the front
// opens the literal, whose body is copied whole.
bool AtQuote(ScannerHandle* handle)
{
    return !handle->InputBufferQworkEmpty() && handle->InputBufferQworkFront() == '"';
}

int CopyRawStringLiteral(ScannerHandle* handle, MacroScanner::ReplaceListBuffer& buffer)
{
    handle->InputBufferQworkPopFront();
    buffer.AppendText('"');
    return Omit::OmitRawStrLiteral(handle, buffer.bytes) < 0 ? -1 : 0;
}

}  // namespace

bool MacroScanner::ReplaceListBuffer::LastTextIs(unsigned char c) const
{
    return bytes.size() > escapeEnd && static_cast<unsigned char>(bytes.back()) == c;
}

void MacroScanner::ReplaceListBuffer::AppendText(unsigned char c)
{
    bytes.push_back(static_cast<char>(c));
}

void MacroScanner::ReplaceListBuffer::AppendEscape(const std::string& sequence, bool paste)
{
    bytes += sequence;
    escapeEnd = bytes.size();
    endsInPaste = paste;
}

void MacroScanner::ReplaceListBuffer::DropLastText(unsigned char c)
{
    if (LastTextIs(c)) {
        bytes.pop_back();
    }
}

int MacroScanner::TransformMacro2ReplaceLists(ScannerHandle* handle, bool isObjectLike,
                                              const std::vector<std::string>& params, std::string& result)
{
    if (params.size() > MAX_MACRO_PARAMETERS) {
        DIVUVAZOV_ERROR("macro has %zu parameters, at most %zu are supported", params.size(),
                        MAX_MACRO_PARAMETERS);
        return -1;
    }
    ReplaceListBuffer buffer;
    for (;;) {
        unsigned char c = handle->InputBufferQworkFront();
        handle->InputBufferQworkPopFront();
        int rc = 0;
        switch (c) {
            case 0x00:
            case '\n':
                return TransformMacro2ReplaceListsEOF(buffer, result);
            case '\t':
            case ' ':
                TransformMacro2ReplaceListsSpace(buffer);
                break;
            case '\r':
            case '"':
            case '\'':
                rc = TransformMacro2ReplaceListsAssembleContinue(handle, c, buffer);
                break;
            case '#':
            case '*':
            case 'R':
                rc = TransformMacro2ReplaceListsAssembleCharac(handle, c, isObjectLike, params, buffer);
                break;
            case '/':
                rc = TransformMacro2ReplaceListsSlash(handle, buffer);
                break;
            default:
                rc = TransformMacro2ReplaceListsDefault(handle, c, params, buffer);
                break;
        }
        if (rc < 0) {
            return -1;
        }
        if (rc == 1) {
            return TransformMacro2ReplaceListsEOF(buffer, result);
        }
    }
}

bool MacroScanner::IsReplaceListTextByte(const std::string& list, std::size_t pos)
{
    std::size_t i = 0;
    while (i < list.size() && i <= pos) {
        if (static_cast<unsigned char>(list[i]) != Divuvazov::PARAMETER_ESCAPE) {
            if (i == pos) {
                return true;
            }
            ++i;
            continue;
        }
        std::size_t length = 2;
        if (i + 1 < list.size() && static_cast<unsigned char>(list[i + 1]) == Divuvazov::STRINGIZE_MARK) {
            length = 3;
        }
        if (pos < i + length) {
            return false;
        }
        i += length;
    }
    return false;
}

void MacroScanner::TransformMacro2ReplaceListsSpace(ReplaceListBuffer& buffer)
{
    if (!buffer.HasOnlySentinel() && !buffer.LastTextIs(' ')) {
        buffer.AppendText(' ');
    }
}

int MacroScanner::TransformMacro2ReplaceListsAssembleContinue(ScannerHandle* handle, unsigned char c,
                                                              ReplaceListBuffer& buffer)
{
    if (c == '"') {
        return TransformMacro2ReplaceListsDoubleQuote(handle, buffer);
    }
    if (c == '\'') {
        return TransformMacro2ReplaceListsBackSlash(handle, buffer);
    }
    return 0;  // a carriage return leaves no trace
}

int MacroScanner::TransformMacro2ReplaceListsAssembleCharac(ScannerHandle* handle, unsigned char c,
                                                            bool isObjectLike,
                                                            const std::vector<std::string>& params,
                                                            ReplaceListBuffer& buffer)
{
    if (c == '#') {
        return TransformMacro2ReplaceListsNumberSign(handle, isObjectLike, params, buffer);
    }
    if (c == '*') {
        return TransformMacro2ReplaceListsAsterisk(handle, buffer);
    }
    return TransformMacro2ReplaceListsR(handle, params, buffer);
}

int MacroScanner::TransformMacro2ReplaceListsNumberSign(ScannerHandle* handle, bool isObjectLike,
                                                        const std::vector<std::string>& params,
                                                        ReplaceListBuffer& buffer)
{
    if (!handle->InputBufferQworkEmpty() && handle->InputBufferQworkFront() == '#') {
        handle->InputBufferQworkPopFront();
        buffer.DropLastText(' ');
        if (buffer.HasOnlySentinel()) {
            DIVUVAZOV_ERROR("## cannot appear at beginning of macro text");
            return -1;
        }
        buffer.AppendEscape(std::string{static_cast<char>(Divuvazov::PARAMETER_ESCAPE),
                                        static_cast<char>(Divuvazov::PASTE_MARK)},
                            true);
        return Omit::OmitWhiteSpace(handle) < 0 ? -1 : 0;
    }
    if (isObjectLike) {
        buffer.AppendText('#');
        return 0;
    }
    if (Omit::OmitWhiteSpace(handle) < 0) {
        return -1;
    }
    std::string name;
    Omit::InIdentifier(handle, name);
    std::size_t index = name.empty() ? 0 : ParameterIndex(params, name);
    if (index == 0 && name == VA_OPT_NAME) {
        // Stringized at each substitution, once its content is known.
        buffer.AppendText('#');
        for (const char c : name) {
            buffer.AppendText(static_cast<unsigned char>(c));
        }
        return 0;
    }
    if (index == 0) {
        DIVUVAZOV_ERROR("# must be followed by parameter");
        return -1;
    }
    buffer.AppendEscape(ParameterEscape(Divuvazov::STRINGIZE_MARK, index), false);
    return 0;
}

int MacroScanner::TransformMacro2ReplaceListsAsterisk(ScannerHandle* handle, ReplaceListBuffer& buffer)
{
    if (!buffer.LastTextIs('/')) {
        buffer.AppendText('*');
        return 0;
    }
    buffer.DropLastText('/');
    if (Omit::OmitCComment(handle) < 0) {
        return -1;
    }
    TransformMacro2ReplaceListsSpace(buffer);
    return 0;
}

int MacroScanner::TransformMacro2ReplaceListsR(ScannerHandle* handle, const std::vector<std::string>& params,
                                               ReplaceListBuffer& buffer)
{
    if (!AtQuote(handle)) {
        return TransformMacro2ReplaceListsDefault(handle, 'R', params, buffer);
    }
    buffer.AppendText('R');
    return CopyRawStringLiteral(handle, buffer);
}

int MacroScanner::TransformMacro2ReplaceListsSlash(ScannerHandle* handle, ReplaceListBuffer& buffer)
{
    if (!buffer.LastTextIs('/')) {
        buffer.AppendText('/');
        return 0;
    }
    if (Omit::OmitCppComment(handle) < 0) {
        return -1;
    }
    buffer.DropLastText('/');
    return 1;
}

int MacroScanner::TransformMacro2ReplaceListsDoubleQuote(ScannerHandle* handle, ReplaceListBuffer& buffer)
{
    buffer.AppendText('"');
    return Omit::OmitStrLiteral(handle, buffer.bytes) < 0 ? -1 : 0;
}

int MacroScanner::TransformMacro2ReplaceListsBackSlash(ScannerHandle* handle, ReplaceListBuffer& buffer)
{
    buffer.AppendText('\'');
    return Omit::OmitCharLiteral(handle, buffer.bytes) < 0 ? -1 : 0;
}

int MacroScanner::TransformMacro2ReplaceListsDefault(ScannerHandle* handle, unsigned char c,
                                                     const std::vector<std::string>& params,
                                                     ReplaceListBuffer& buffer)
{
    if (LexRules::IsIdentifierStart(c) || NameStartsWithUtf8(handle, c)) {
        return params.empty() ? TransformMacro2ReplaceListsParametersEmpty(handle, c, buffer)
                              : TransformMacro2ReplaceListsParametersNotEmpty(handle, c, params, buffer);
    } else if (LexRules::IsDigit(c)) {
        CopyNumber(handle, c, buffer);
    } else {
        buffer.AppendText(c);
        // A source byte that the engine uses itself goes with its suffix,
        // which starts no number.
        if (c == Divuvazov::SOURCE_MARKER_ESCAPE && !handle->InputBufferQworkEmpty()) {
            buffer.AppendText(handle->InputBufferQworkFront());
            handle->InputBufferQworkPopFront();
        }
    }
    return 0;
}

int MacroScanner::TransformMacro2ReplaceListsParametersEmpty(ScannerHandle* handle, unsigned char c,
                                                              ReplaceListBuffer& buffer)
{
    const std::size_t start = buffer.bytes.size();
    ReadName(handle, c, buffer.bytes);
    const std::string_view name = std::string_view(buffer.bytes).substr(start);
    return LexRules::IsRawStringPrefix(name) && AtQuote(handle) ? CopyRawStringLiteral(handle, buffer) : 0;
}

int MacroScanner::TransformMacro2ReplaceListsParametersNotEmpty(ScannerHandle* handle, unsigned char c,
                                                                 const std::vector<std::string>& params,
                                                                 ReplaceListBuffer& buffer)
{
    std::string name;
    ReadName(handle, c, name);
    // A prefix and a quote are one raw string literal even where the prefix
    // is also a parameter's name.
    if (LexRules::IsRawStringPrefix(name) && AtQuote(handle)) {
        buffer.bytes += name;
        return CopyRawStringLiteral(handle, buffer);
    }
    std::size_t index = ParameterIndex(params, name);
    if (index == 0) {
        buffer.bytes += name;
        return 0;
    }
    buffer.AppendEscape(ParameterEscape(0, index), false);
    return 0;
}

int MacroScanner::TransformMacro2ReplaceListsEOF(ReplaceListBuffer& buffer, std::string& result)
{
    buffer.DropLastText(' ');
    if (buffer.endsInPaste && buffer.bytes.size() == buffer.escapeEnd) {
        DIVUVAZOV_ERROR("## cannot appear at end of macro text");
        return -1;
    }
    result.assign(buffer.bytes, 1, std::string::npos);
    return 0;
}
