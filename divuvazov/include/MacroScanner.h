/*
 * The macro scanner: everything that turns macro definitions and uses into
 * text. All its operations are static.
 *
 * The replacement-list encoding (MacroScannerReplaceList.cpp) reads a macro's
 * replacement list once, when the macro is defined, and stores it as a byte
 * string in which every use of a parameter, every "#" and every "##" is an
 * escape sequence starting with the byte 0x00:
 *
 *   0x00 n        parameter n (1-based, 1 to 253)
 *   0x00 0xFE n   "#" applied to parameter n
 *   0x00 0xFF     "##"; the white space around it is gone
 *
 * Everything else is source text with comments removed and white space
 * reduced to single blanks between tokens. The text byte 0x00 never occurs,
 * while the bytes of parameter indices may look like any text character:
 * only a walk from the start tells an index from text
 * (IsReplaceListTextByte).
 */
#ifndef DIVUVAZOV_MACROSCANNER_H
#define DIVUVAZOV_MACROSCANNER_H

#include <cstddef>
#include <string>
#include <vector>

class ScannerHandle;

class MacroScanner {
public:
    // The output of a stringizing: choosing it as the buffer of a literal
    // reader (Omit) selects the escaping copy.
    struct TransformStr {
        explicit TransformStr(std::string& out) : text(out) {}
        std::string& text;
    };

    // Parameter indices are one byte and must stay clear of 0xFE and 0xFF.
    static constexpr std::size_t MAX_MACRO_PARAMETERS = 253;

    // The working buffer of one encoding. It starts with a sentinel byte 0x00
    // so that there is always a previous byte; escapeEnd is the buffer size
    // right after the last escape sequence (or the sentinel), so the bytes
    // from escapeEnd on are plain text and the ones before it are not
    // looked at as text.
    struct ReplaceListBuffer {
        std::string bytes = std::string(1, '\0');
        std::size_t escapeEnd = 1;
        bool endsInPaste = false;  // the last escape sequence is "##"

        bool HasOnlySentinel() const { return bytes.size() == 1; }
        // The last byte is text (not part of an escape) and equals c.
        bool LastTextIs(unsigned char c) const;
        void AppendText(unsigned char c);
        void AppendEscape(const std::string& sequence, bool paste);
        // Removes the last byte when it is text equal to c.
        void DropLastText(unsigned char c);
    };

    // Encodes the replacement list at the handle's front, up to and
    // including the line feed (or byte 0) that ends it, into result.
    // 0, or -1 after an ERROR line.
    static int TransformMacro2ReplaceLists(ScannerHandle* handle, bool isObjectLike,
                                           const std::vector<std::string>& params, std::string& result);

    // True when the byte at pos of an encoded list is source text, false
    // when it belongs to an escape sequence (or pos is past the end).
    static bool IsReplaceListTextByte(const std::string& list, std::size_t pos);

    // Steps of the encoding. Each gets the character c that was just
    // consumed where it needs it; 0 goes on, 1 ends the list, -1 fails.
    static void TransformMacro2ReplaceListsSpace(ReplaceListBuffer& buffer);
    static int TransformMacro2ReplaceListsAssembleContinue(ScannerHandle* handle, unsigned char c,
                                                           ReplaceListBuffer& buffer);
    static int TransformMacro2ReplaceListsAssembleCharac(ScannerHandle* handle, unsigned char c, bool isObjectLike,
                                                         const std::vector<std::string>& params,
                                                         ReplaceListBuffer& buffer);
    static int TransformMacro2ReplaceListsNumberSign(ScannerHandle* handle, bool isObjectLike,
                                                     const std::vector<std::string>& params,
                                                     ReplaceListBuffer& buffer);
    static int TransformMacro2ReplaceListsAsterisk(ScannerHandle* handle, ReplaceListBuffer& buffer);
    static int TransformMacro2ReplaceListsR(ScannerHandle* handle, const std::vector<std::string>& params,
                                            ReplaceListBuffer& buffer);
    static int TransformMacro2ReplaceListsSlash(ScannerHandle* handle, ReplaceListBuffer& buffer);
    static int TransformMacro2ReplaceListsDoubleQuote(ScannerHandle* handle, ReplaceListBuffer& buffer);
    static int TransformMacro2ReplaceListsBackSlash(ScannerHandle* handle, ReplaceListBuffer& buffer);
    static int TransformMacro2ReplaceListsDefault(ScannerHandle* handle, unsigned char c,
                                                  const std::vector<std::string>& params,
                                                  ReplaceListBuffer& buffer);
    static void TransformMacro2ReplaceListsParametersEmpty(ScannerHandle* handle, unsigned char c,
                                                           ReplaceListBuffer& buffer);
    static void TransformMacro2ReplaceListsParametersNotEmpty(ScannerHandle* handle, unsigned char c,
                                                              const std::vector<std::string>& params,
                                                              ReplaceListBuffer& buffer);
    static int TransformMacro2ReplaceListsEOF(ReplaceListBuffer& buffer, std::string& result);

    MacroScanner() = delete;
};

#endif /* DIVUVAZOV_MACROSCANNER_H */
