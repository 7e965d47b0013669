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
 *
 * The expansion engine (MacroScannerExpand.cpp and its neighbours) turns a
 * macro invocation into its expansion: it reads the arguments, substitutes
 * them into the encoded list with "#" and "##" applied, and rescans the
 * result with the macro under expansion blocked. It works on working text
 * that may hold the marker bytes of DivuvazovMarkers.h, and reads through a
 * scanner handle: every expansion pushes its text on a level of its own and
 * reads it to its end, never beyond.
 *
 * The three lookup tables (expMap, scanArgFuncMap, expandTextFuncMap) are
 * constant arrays indexed by the byte. Expansions nest at most MAX_EXPAND_DEPTH deep.
 */
#ifndef DIVUVAZOV_MACROSCANNER_H
#define DIVUVAZOV_MACROSCANNER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/IdentifyInfo.h"
#include "lex/StringizedText.h"
#include "macro/MacroArgument.h"

class IdentifyLogger;
class ScannerHandle;
class ScannerInputBufferStack;

namespace Divuvazov {

// What runs the directives that stand between the parentheses of an
// invocation in source text (f(1 / #ifdef X / + 2 / #endif / )), as gcc
// runs them: called with the "#" at the start of a line of the arguments
// current, it processes the directive line and leaves the first character
// of the next line current. 0, or -1 after an ERROR line.
class ArgumentDirectives {
public:
    virtual ~ArgumentDirectives() = default;
    virtual int RunDirective() = 0;
};

// What the argument scanner needs to know of the macro being invoked.
struct MacroScanArgs {
    std::uint32_t paramCount = 0;
    bool variadic = false;
    std::string macroName;  // for messages
};

// The read-only state of one substitution.
struct ExpandTextConstContent {
    unsigned char curByte = 0;             // the byte being dispatched
    std::int32_t length = 0;               // of the replacement text
    std::uint32_t emptyVariadicIndex = 0;  // 1-based; 0 when there is none
    std::uint32_t variadicIndex = 0;       // 1-based; 0 when the macro is not variadic
    std::string text;                      // the encoded replacement text
};

// How the parameter of one escape sequence is put in.
struct ExpandTextFlags {
    bool expand = true;      // the fully expanded argument
    bool trimLeft = false;   // right operand of "##"
    bool trimRight = false;  // left operand of "##"
};

}  // namespace Divuvazov

class MacroScanner {
public:
    // The output of a stringizing: choosing it as the buffer of a literal
    // reader (Omit) selects the escaping copy.
    using TransformStr = Divuvazov::StringizedText;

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
    static int TransformMacro2ReplaceListsParametersEmpty(ScannerHandle* handle, unsigned char c,
                                                           ReplaceListBuffer& buffer);
    static int TransformMacro2ReplaceListsParametersNotEmpty(ScannerHandle* handle, unsigned char c,
                                                              const std::vector<std::string>& params,
                                                              ReplaceListBuffer& buffer);
    static int TransformMacro2ReplaceListsEOF(ReplaceListBuffer& buffer, std::string& result);

    // The first name of text that "#pragma GCC poison" has named (literals
    // and, in an encoded replacement list, the escape sequences passed
    // over): true with it in name. Only asked when the table has such names.
    static bool FindPoisonedName(const IdentifyLogger& table, std::string_view text, bool encodedList,
                                 std::string& name);

    // __has_builtin, __has_attribute, __has_cpp_attribute and
    // __has_c_attribute in running text (MacroScannerHasOperator.cpp),
    // expanded as gcc expands them to the host's value.
    // Whether they expand where the table is read now: not in a condition,
    // whose evaluator reads them itself.
    static bool HasOperatorsExpand(const IdentifyLogger* table);
    // False, after an ERROR line, for __has_include and __has_include_next,
    // which gcc allows in directives only.
    static bool HasOperatorAllowedInText(const std::string& name);
    // The value of the operator name for the arguments of its call, as the
    // text of a number: the operand, macro-expanded, must be an identifier
    // or two joined by "::". 0, or -1 after an ERROR line.
    static int HasOperatorValue(ScannerHandle* handle, IdentifyLogger* table, const std::string& name,
                                const MacroArgs& args, std::string& value);

    // ---- Expansion ----

    // Nested expansions (a macro's rescan, an argument's pre-expansion)
    // deeper than this fail with an ERROR instead of exhausting the stack.
    // An optimized build needs well under 1 KiB of stack per level; on a
    // thread whose stack is too small for the bound, an expansion that comes
    // within 256 KiB of the stack's end fails with an ERROR as well.
    static constexpr int MAX_EXPAND_DEPTH = 4096;

    // The line that __LINE__ gives inside the expansion of a macro met in
    // running text (the outermost expansion), as gcc gives it: a __LINE__
    // brought in by the replacement list of the outermost macro, or by the
    // lists of the macros its list calls, is the line of the outermost
    // macro's name, and so is every __LINE__ when that macro is
    // object-like. A __LINE__ written among the arguments of the outermost
    // call, or brought in by a call written there, is the line the input
    // has reached (the end of the call): the lines of the argument text are
    // not kept.
    // OutermostExpansion holds the outermost macro while it is expanded;
    // ExpansionText tells, while a text is expanded, where it comes from.
    class OutermostExpansion {
    public:
        OutermostExpansion(std::uint32_t nameLine, bool functionLike);
        ~OutermostExpansion();
        OutermostExpansion(const OutermostExpansion&) = delete;
        OutermostExpansion& operator=(const OutermostExpansion&) = delete;

    private:
        bool savedActive;
        bool savedFunctionLike;
        std::uint32_t savedLine;
    };
    enum class TextOrigin {
        OUTERMOST_ARGUMENTS,  // the arguments of the outermost call
        OUTERMOST_LIST,       // the replacement list of the outermost macro
        CALLED_LIST,          // the list of a macro called in the text being expanded
    };
    class ExpansionText {
    public:
        explicit ExpansionText(TextOrigin origin);
        ~ExpansionText();
        ExpansionText(const ExpansionText&) = delete;
        ExpansionText& operator=(const ExpansionText&) = delete;

    private:
        bool savedFromSource;
        bool savedFromOutermost;
    };
    // The line __LINE__ gives here when it is the outermost macro's, or
    // false when it is the line the input has reached.
    static bool OutermostExpansionLine(std::uint32_t& line);

    // Character classes of the expansion loop.
    enum MacroExpandIndex : int {
        EXPAND_ORDINARY = 0,
        EXPAND_DOUBLE_QUOTE = 1,
        EXPAND_SINGLE_QUOTE = 2,
        EXPAND_NO_EXPAND_MARKER = 3,
        EXPAND_TEXT_END = 4,
        EXPAND_DOT = 5,
        EXPAND_DIGIT = 6,
        EXPAND_IDENTIFIER = 7,
    };

    // Results of the argument-scanning handlers.
    static constexpr int SCAN_ARG_CONSUMED = 0;
    static constexpr int SCAN_ARG_ORDINARY = 1;
    static constexpr int SCAN_ARG_COMPLETE = 2;
    static constexpr int SCAN_ARG_OPEN_LITERAL = 3;

    // Results of the substitution handlers.
    static constexpr int EXPAND_TEXT_DONE = 0;
    static constexpr int EXPAND_TEXT_PARAMETER = 1;
    static constexpr int EXPAND_TEXT_DISPATCH = 2;
    static constexpr int EXPAND_TEXT_FAILED = 3;

    // The state of reading one argument list.
    struct ScanArgState {
        explicit ScanArgState(std::string& scratch) : buffer(scratch) {}
        std::string& buffer;           // all arguments, each after a 0x00 separator
        int depth = 0;                 // open parentheses
        bool collectingVariadic = false;
        Divuvazov::ArgumentDirectives* directives = nullptr;  // runs directive lines among the arguments
        bool directiveFailed = false;
    };

    // Called with the current character c not yet consumed.
    using ScanArgFunc = int (*)(ScannerHandle* handle, ScanArgState& state, unsigned char c);
    // Called with pos at the byte being dispatched; leaves pos at the next
    // byte to look at.
    using ExpandTextFunc = int (*)(ScannerHandle* handle, IdentifyLogger* table,
                                   const Divuvazov::ExpandTextConstContent& content, Divuvazov::ExpandTextFlags& flags,
                                   const MacroArgs& args, std::size_t& pos, std::string& output);

    // Indexed by the byte; a handler entry is empty where the byte has none.
    static const std::array<MacroExpandIndex, 256> expMap;
    static const std::array<ScanArgFunc, 256> scanArgFuncMap;
    static const std::array<ExpandTextFunc, 256> expandTextFuncMap;

    // Fills the character-class table the engine reads (ChTypeLogger); the
    // engine's own tables are constant.
    static void InitexpMap();
    static void InitScanArgFuncMap();

    // Reads the arguments of an invocation whose "(" was just consumed, up to
    // and including its ")". 0, or -1 after an ERROR line. With directives,
    // a line of the arguments that starts with "#" is a directive.
    static int MacroScanArgs(ScannerHandle* handle, const Divuvazov::MacroScanArgs& scanArgs,
                             MacroArgs& args, std::string& scratch,
                             Divuvazov::ArgumentDirectives* directives = nullptr);
    // Expands every macro of input, appending the result to output; every
    // name met that the table knows joins related. 0, or -1 after an ERROR
    // line; the handle, the output switch and the macros' masks are as
    // before either way.
    static int MacroExpand(ScannerHandle* handle, IdentifyLogger* table, std::string_view input,
                           std::string& output, std::set<std::string>& related);
    // How the outermost expansion of a text in running source is read.
    struct ExpandOptions {
        // In a condition: the operand of a "defined" that the expansion
        // produces (#define HAVE_X defined(X)) stays as written, as the
        // evaluator reads it, also through the rescans.
        bool keepDefinedOperands = false;
        // When not null, an invocation whose arguments run past the end of
        // input is no failure: it is left out of output and goes here
        // (name, "(", the arguments read), to be read again in front of the
        // text that follows input.
        std::string* openTail = nullptr;
    };
    static int MacroExpand(ScannerHandle* handle, IdentifyLogger* table, std::string_view input,
                           std::string& output, std::set<std::string>& related, const ExpandOptions& options);
    // The replacement text of name with the arguments put in, appended to
    // output. 0, or -1.
    static int MacroExpandText(ScannerHandle* handle, IdentifyLogger* table, const std::string& name,
                               const MacroArgs& args, std::string& output);
    // As above, with the definition the macro had where its name was read
    // (a directive among the arguments may have changed or removed it since).
    static int MacroExpandText(ScannerHandle* handle, IdentifyLogger* table, const Divuvazov::IdentifyInfo& info,
                               const MacroArgs& args, std::string& output);
    // After the name of a macro in a text under expansion: 1 an invocation
    // was found and its arguments read, 0 none, -1 failure. With openTail,
    // an invocation whose arguments run past the end of the text is not a
    // failure: the result is INVOCATION_LEFT_OPEN and openTail receives the
    // invocation as far as it goes (name, "(", the arguments read).
    // With table, the operand of _Pragma is macro-expanded before it is read
    // as a string (_Pragma(STRINGIZE(...))).
    static constexpr int INVOCATION_LEFT_OPEN = 2;
    static int MacroFunction(ScannerHandle* handle, const Divuvazov::IdentifyInfo& info, const std::string& name,
                             std::string& output, MacroArgs& args, std::string* openTail = nullptr,
                             IdentifyLogger* table = nullptr);
    // Turns the one argument of _Pragma into the pragma text. 0, or -1.
    static int ParsePragmaArg(MacroArgs& args, std::string& scratch);
    // The same after expanding the macros of the argument, as the operand
    // of _Pragma is expanded before it is read. 0, or -1.
    static int ParseExpandedPragmaArg(ScannerHandle* handle, IdentifyLogger* table, MacroArgs& args,
                                      std::string& scratch);
    // Removes the edge runs of blanks, 0xFC and 0xFD; an edge that had a 0xFD
    // keeps one.
    static void TrimWhiteSpace(std::string& text);
    static bool IsWhite(unsigned char c);
    // The argument at the 1-based index, empty beyond the list.
    static std::string GetNthArg(const MacroArgs& args, std::size_t index);

    // MacroScanArgs without the message for input that ends before the ")":
    // then SCAN_ARGS_RAN_OUT, with what was read in scratch (each argument
    // after a 0x00).
    static constexpr int SCAN_ARGS_RAN_OUT = 1;
    static int MacroScanArgsOpen(ScannerHandle* handle, const Divuvazov::MacroScanArgs& scanArgs,
                                 MacroArgs& args, std::string& scratch,
                                 Divuvazov::ArgumentDirectives* directives = nullptr);

    // Steps of the argument scanning. MacroScanArg returns 0 when the
    // argument is complete, SCAN_ARGS_RAN_OUT at the end of the input, -1
    // when a directive among the arguments failed.
    static int MacroScanArg(ScannerHandle* handle, ScanArgState& state);
    static int ContextScanArg(ScannerHandle* handle, ScanArgState& state, unsigned char c);
    static void MacroScanArgDefault(ScannerHandle* handle, ScanArgState& state, unsigned char c);
    static void MacroScanArgsBuildArgs(const std::string& scratch,
                                       const std::vector<std::pair<std::size_t, std::size_t>>& ranges,
                                       MacroArgs& args);
    static int DealLeftBrackkets(ScannerHandle* handle, ScanArgState& state, unsigned char c);
    static int DealRightBrackets(ScannerHandle* handle, ScanArgState& state, unsigned char c);
    static int DealScanArgDot(ScannerHandle* handle, ScanArgState& state, unsigned char c);
    static int DealScanArgSpace(ScannerHandle* handle, ScanArgState& state, unsigned char c);
    static int DealScanArgDoubleQuotes(ScannerHandle* handle, ScanArgState& state, unsigned char c);
    static int DealScanArgApoStrophe(ScannerHandle* handle, ScanArgState& state, unsigned char c);
    static int DealScanArgComment(ScannerHandle* handle, ScanArgState& state, unsigned char c);

    // Steps of the expansion loop.
    static int MacroFunctionTraverseQwork(ScannerHandle* handle, std::string& output);
    static int CategorizeMacroExpandContinueBranch(ScannerHandle* handle, MacroExpandIndex index,
                                                   std::string& output);
    // What an expansion changes on the handle and must give back.
    struct ExpandHandleState {
        std::shared_ptr<ScannerInputBufferStack> level;  // the level pushed (file handle)
        std::vector<unsigned char> savedText;            // the rest of a text handle's input
        bool outputOff = false;                          // the output was switched off
    };
    static void MacroExpandScannerHandleInit(ScannerHandle* handle, std::string_view input,
                                             ExpandHandleState& state);
    static void MacroExpandScannerHandleFinish(ScannerHandle* handle, ExpandHandleState& state);

    // The arguments of one substitution, each expanded at most once
    // however often its parameter is used (as gcc does: a __COUNTER__ in
    // it gives one value).
    struct SubstitutionArgs {
        explicit SubstitutionArgs(const MacroArgs& given) : args(given) {}
        const MacroArgs& args;
        Divuvazov::ExpandTextConstContent content;
        std::vector<std::string> expanded;
        std::vector<bool> isExpanded;
        std::string scratch;
        // The 1-based argument expanded on its own; null after an ERROR line.
        const std::string* Expanded(ScannerHandle* handle, IdentifyLogger* table, std::size_t index);
    };
    // Puts the arguments into the encoded list of content, appending to
    // output. 0, or -1.
    static int SubstituteList(ScannerHandle* handle, IdentifyLogger* table,
                              Divuvazov::ExpandTextConstContent& content, SubstitutionArgs& work,
                              std::string& output);

    // __VA_OPT__ (MacroScannerVaOpt.cpp): in the encoded list of a variadic
    // macro, each "__VA_OPT__ ( ... )" becomes its content when the
    // variable arguments hold a token once expanded, and nothing (as an
    // operand of "##", a placemarker) otherwise; "#" in front of it makes
    // the content, substituted, a string literal. 0, or -1.
    static constexpr const char* VA_OPT_NAME = "__VA_OPT__";
    static int ReplaceVaOpt(ScannerHandle* handle, IdentifyLogger* table, SubstitutionArgs& work,
                            std::string& list);

    // Steps of the substitution.
    static int DealExpandTextStart(ScannerHandle* handle, IdentifyLogger* table,
                                   const Divuvazov::ExpandTextConstContent& content, Divuvazov::ExpandTextFlags& flags,
                                   const MacroArgs& args, std::size_t& pos, std::string& output);
    static int DealExpandTextStr(ScannerHandle* handle, IdentifyLogger* table,
                                 const Divuvazov::ExpandTextConstContent& content, Divuvazov::ExpandTextFlags& flags,
                                 const MacroArgs& args, std::size_t& pos, std::string& output);
    static int DealExpandTextConcat(ScannerHandle* handle, IdentifyLogger* table,
                                    const Divuvazov::ExpandTextConstContent& content, Divuvazov::ExpandTextFlags& flags,
                                    const MacroArgs& args, std::size_t& pos, std::string& output);
    static int DealExpandTextDefault(ScannerHandle* handle, IdentifyLogger* table,
                                     const Divuvazov::ExpandTextConstContent& content,
                                     Divuvazov::ExpandTextFlags& flags, const MacroArgs& args,
                                     std::size_t& pos, std::string& output);
    // The argument expanded on its own (0, or -1) / put in as written.
    static int DealExpandTextExpand(ScannerHandle* handle, IdentifyLogger* table, const MacroArgument& arg,
                                    std::string& output);
    // The two halves of DealExpandTextExpand: the argument expanded on its
    // own with its edges trimmed (0, or -1), and its text put in, with a
    // separator where an operator character at its edge could join a
    // neighbour.
    static int ExpandArgument(ScannerHandle* handle, IdentifyLogger* table, const MacroArgument& arg,
                              std::string& expanded);
    static void PutExpandedArgument(const std::string& expanded, std::string& output);
    static void DealExpandTextTrim(const Divuvazov::ExpandTextFlags& flags, const std::string& arg,
                                   std::string& output);
    static void TrimLeft(std::string& text);   // blanks, 0xFD, 0xFB
    static void TrimRight(std::string& text);  // blanks, 0xFD

    // Stringizing ("#"): 0, or -1 for an unterminated literal.
    static int ProcessStr(const std::string& arg, std::string& output);
    static int Stringize(const std::string& arg, std::string& output);
    static int StringParse(ScannerHandle* textHandle, std::string& output);
    static int StringizeR(ScannerHandle* textHandle, std::string& output);
    static void TrimWhiteSpaceFront(std::string& text);  // blanks, 0xFC, 0xFD
    static void TrimWhiteSpaceBack(std::string& text);

    // Steps of ParsePragmaArg.
    static int ParsePragmaArgReplace(const std::string& arg, std::string& pragma);
    static int ParsePragmaArgReplaceDoubleQuote(const std::string& arg, std::size_t pos);

    // Joins args[index - 1] and args[index] as "##" would: the first without
    // trailing blanks and 0xFD, the second without leading blanks and 0xFB; a
    // 0xFB stays in front when the joined text starts with an identifier
    // that the first carried it for.
    static std::string DealDefaultCond2(const MacroArgs& args, std::size_t index);
    // Finds the last 0xFB of text: its position in pos, and whether a whole
    // identifier follows it, up to the end of text.
    static bool CalcArgiExpandPos(const std::string& text, std::size_t& pos);

    MacroScanner() = delete;
};

#endif /* DIVUVAZOV_MACROSCANNER_H */
