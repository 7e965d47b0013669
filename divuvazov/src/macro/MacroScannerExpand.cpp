/*
 * The expansion loop: a text is pushed on a level of its own and read to its
 * end; literals and numbers are copied whole, identifiers looked up, and
 * every invocation found is replaced by its substituted and rescanned text,
 * which is then read again in front of the rest of the input.
 *
 * Whatever way an expansion ends, it leaves the handle, the output switch
 * and the macros' masks as it found them; a failure on the way is passed up
 * as -1, never as a result.
 */
#include <pthread.h>

#include <cstdint>
#include <memory>

#include "base/ChTypeLogger.h"
#include "base/DivuvazovLog.h"
#include "base/DivuvazovMarkers.h"
#include "macro/IdentifyLogger.h"
#include "macro/MacroScanner.h"
#include "macro/NameMarks.h"
#include "lex/ByteCursor.h"
#include "lex/CharRules.h"
#include "lex/Omit.h"
#include "lex/PpNumberRules.h"
#include "lex/RawStringRules.h"
#include "input/ScannerHandle.h"
#include "input/ScannerOutputBuffer.h"

namespace {

bool IsFile(ScannerHandle* handle)
{
    return handle->GetScannerHandleType() == Divuvazov::SCANNER_FILE_HANDLE;
}

bool AtTextEnd(ScannerHandle* handle)
{
    return handle->InputBufferQworkEmpty() || handle->InputBufferQworkFront() == 0;
}

unsigned char Front(ScannerHandle* handle)
{
    return AtTextEnd(handle) ? 0 : handle->InputBufferQworkFront();
}

// Puts bytes in front of the input. On a file handle they become a layer of
// their own above the layer of the current character; on a text handle they
// go before the current character.
void PushFront(ScannerHandle* handle, const std::string& bytes, bool expanded)
{
    std::vector<unsigned char> text(bytes.begin(), bytes.end());
    if (!IsFile(handle)) {
        handle->TextBufferPushFront(text);
        return;
    }
    handle->InputBufferPushText(text);
    if (expanded) {
        handle->EnableExpanded();
    }
}

// The nesting depth of expansions, process-wide as one run is.
int g_expandDepth = 0;

// The outermost expansion under way, for __LINE__ (see OutermostExpansion),
// process-wide as the depth is.
bool g_outermostActive = false;
bool g_outermostFunctionLike = false;
std::uint32_t g_outermostLine = 0;
// Where the text being expanded comes from (see ExpansionText): read from
// the source (the arguments of the outermost call, or of calls among them),
// or brought in by the outermost macro's list or the lists that it calls.
bool g_textFromSource = false;
bool g_textFromOutermost = false;

// Stack kept free below the deepest expansion, for the log line and the
// unwinding of a failure.
constexpr std::uintptr_t STACK_RESERVE = 256 * 1024;

// The lowest stack address an expansion may reach on this thread; 0 when the
// thread's stack is unknown.
std::uintptr_t StackFloor()
{
    thread_local const std::uintptr_t floor = [] {
        pthread_attr_t attr;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) {
            return std::uintptr_t{0};
        }
        void* low = nullptr;
        std::size_t size = 0;
        int rc = pthread_attr_getstack(&attr, &low, &size);
        pthread_attr_destroy(&attr);
        if (rc != 0 || size <= STACK_RESERVE) {
            return std::uintptr_t{0};
        }
        return reinterpret_cast<std::uintptr_t>(low) + STACK_RESERVE;
    }();
    return floor;
}

class DepthScope {
public:
    DepthScope() { ++g_expandDepth; }
    ~DepthScope() { --g_expandDepth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;
    bool TooDeep() const { return g_expandDepth > MacroScanner::MAX_EXPAND_DEPTH; }
    // A thread with a small stack runs out before the depth bound.
    static bool StackShort()
    {
        const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
        return here < StackFloor();
    }
};

// Gives the handle back when the expansion ends, however it ends.
class HandleScope {
public:
    HandleScope(ScannerHandle* h, std::string_view input)
        : handle(h), state(std::make_unique<MacroScanner::ExpandHandleState>())
    {
        MacroScanner::MacroExpandScannerHandleInit(handle, input, *state);
    }
    ~HandleScope() { MacroScanner::MacroExpandScannerHandleFinish(handle, *state); }
    HandleScope(const HandleScope&) = delete;
    HandleScope& operator=(const HandleScope&) = delete;

private:
    ScannerHandle* handle;
    std::unique_ptr<MacroScanner::ExpandHandleState> state;
};

// Marks a macro as being expanded while its text is rescanned; the mask it
// had comes back on every way out.
class ExpandingMark {
public:
    ExpandingMark(IdentifyLogger* t, const std::string& n) : table(t), name(n)
    {
        if (table->GetIdentifyTypeMask(name, saved)) {
            table->SetIdentifyTypeMask(name, saved | Divuvazov::IDENTIFY_EXPANDING);
        }
    }
    ~ExpandingMark() { table->SetIdentifyTypeMask(name, saved & ~Divuvazov::IDENTIFY_EXPANDING); }
    ExpandingMark(const ExpandingMark&) = delete;
    ExpandingMark& operator=(const ExpandingMark&) = delete;

private:
    IdentifyLogger* table;
    const std::string& name;
    std::uint32_t saved = 0;
};

// What may stand between a name and the "(" of its invocation, or between
// "defined" and its operand: blanks other than line feeds, and the marker
// bytes around expansions.
bool IsGap(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == Divuvazov::EXPANSION_SEPARATOR ||
           c == Divuvazov::PLACEHOLDER;
}

// The rest of a preprocessing number: identifier characters, dots, a sign
// after an exponent letter and, between digits or letters, a digit
// separator.
void CopyNumberRest(ScannerHandle* handle, std::string& output)
{
    for (;;) {
        unsigned char c = Front(handle);
        unsigned char prev = output.empty() ? 0 : static_cast<unsigned char>(output.back());
        bool separator =
            c == '\'' && IsFile(handle) && LexRules::IsDigitSeparatorBetween(prev, handle->GetQworkFront());
        if (c == 0 || !(LexRules::ContinuesPpNumber(prev, c) || separator)) {
            return;
        }
        output.push_back(static_cast<char>(c));
        handle->InputBufferQworkPopFront();
    }
}

// What one invocation needs while it is expanded. It lives on the heap:
// expansions nest thousands deep, and the stack keeps only a pointer per
// level.
struct InvocationWork {
    std::string name;
    MacroArgs args;
    std::string substituted;
    std::string result;
    std::string tail;  // an invocation the rescan left open
};

int ExpandText(ScannerHandle* handle, IdentifyLogger* table, std::string_view input, std::string& output,
               std::set<std::string>& related, std::string* openTail, bool keepDefined);

// Puts a 0xFB before every identifier of text whose macro is being expanded:
// read while that macro's text is read, they stay unexpanded for good, as
// they would had they been rescanned there.
std::string PaintExpanding(IdentifyLogger* table, const std::string& text)
{
    return Divuvazov::MarkNames(text, [table](std::string_view name, const std::string& copied) {
        std::uint32_t mask = 0;
        const bool marked = !copied.empty() && static_cast<unsigned char>(copied.back()) == Divuvazov::NO_EXPAND_MARKER;
        return !marked && table->GetIdentifyTypeMask(std::string(name), mask) &&
               (mask & Divuvazov::IDENTIFY_EXPANDING) != 0;
    });
}

// A __has_ operator whose name output ends in, from nameStart on: in a
// condition it stays for the evaluator; elsewhere its call becomes the
// host's value. A name that ends the text stays too: its "(" may follow the
// text (the tokenizer, or the caller of an open invocation, reads it again).
// 0, or -1.
int ExpandHasOperator(ScannerHandle* handle, IdentifyLogger* table, std::string& output, std::size_t nameStart,
                      std::string* openTail)
{
    if (!MacroScanner::HasOperatorsExpand(table)) {
        return 0;
    }
    auto work = std::make_unique<InvocationWork>();
    work->name = output.substr(nameStart);
    if (!MacroScanner::HasOperatorAllowedInText(work->name)) {
        return -1;
    }
    // Read as a call of a macro with one parameter.
    Divuvazov::IdentifyInfo call;
    call.typeMask = Divuvazov::IDENTIFY_DEFINED | Divuvazov::IDENTIFY_FUNCTION;
    call.macroArgs = {"operand"};
    const int found = MacroScanner::MacroFunction(handle, call, work->name, output, work->args, openTail, table);
    if (found == MacroScanner::INVOCATION_LEFT_OPEN) {
        output.resize(nameStart);
        return 0;
    }
    if (found < 0) {
        return -1;
    }
    if (found == 0) {
        if (AtTextEnd(handle)) {
            return 0;
        }
        DIVUVAZOV_ERROR("missing '(' after \"%s\"", work->name.c_str());
        return -1;
    }
    std::string value;
    if (MacroScanner::HasOperatorValue(handle, table, work->name, work->args, value) != 0) {
        return -1;
    }
    output.resize(nameStart);
    output.push_back(static_cast<char>(Divuvazov::EXPANSION_SEPARATOR));
    output += value;
    output.push_back(static_cast<char>(Divuvazov::EXPANSION_SEPARATOR));
    return 0;
}

// Expands the identifier at the front, or copies it. 0, or -1. With
// openTail, an invocation left open at the end of the text goes there;
// keepDefined goes on to the rescan of an expansion.
int ExpandIdentifier(ScannerHandle* handle, IdentifyLogger* table, std::string& output,
                     std::set<std::string>& related, std::string* openTail, bool keepDefined)
{
    bool inExpandedText = handle->IsExpanded();
    const std::size_t nameStart = output.size();
    Omit::InIdentifier(handle, output);
    // Text that was expanded already stays as it is, but for its last name,
    // which may still start an invocation with what follows it.
    if (inExpandedText && !AtTextEnd(handle) && handle->IsExpanded()) {
        return 0;
    }
    const std::string_view word(output.data() + nameStart, output.size() - nameStart);
    // The entry stays as it is while this text is read: no directive runs
    // among the arguments of a call in a text under expansion.
    const Divuvazov::IdentifyInfo* entry = table->FindIdentify(word);
    if (entry == nullptr) {
        return 0;
    }
    const Divuvazov::IdentifyInfo& info = *entry;
    related.emplace(word);
    if ((info.typeMask & Divuvazov::IDENTIFY_DEFINED) == 0) {
        return 0;
    }
    if ((info.typeMask & Divuvazov::IDENTIFY_HAS_OPERATOR) != 0) {
        return ExpandHasOperator(handle, table, output, nameStart, openTail);
    }
    if ((info.typeMask & Divuvazov::IDENTIFY_EXPANDING) != 0) {
        output.insert(nameStart, 1, static_cast<char>(Divuvazov::NO_EXPAND_MARKER));
        return 0;
    }
    if ((info.typeMask & Divuvazov::IDENTIFY_DYNAMIC_BITS) != 0) {
        output.resize(nameStart);
        if (IsFile(handle)) {
            handle->UnGetUchar();
        }
        std::uint32_t line = 0;
        const bool outermostLine = MacroScanner::OutermostExpansionLine(line);
        if (handle->PushPredefinedMacro(info, outermostLine ? &line : nullptr) != 0) {
            return -1;
        }
        if (IsFile(handle)) {
            handle->InputBufferQworkPopFront();
        }
        return 0;
    }
    auto work = std::make_unique<InvocationWork>();
    work->name.assign(word);
    const std::string& name = work->name;
    int found = MacroScanner::MacroFunction(handle, info, name, output, work->args, openTail, table);
    if (found == MacroScanner::INVOCATION_LEFT_OPEN) {
        // Its arguments go on in the text around this one: the caller reads
        // the invocation again in front of that text.
        *openTail = PaintExpanding(table, *openTail);
        output.resize(nameStart);
        return 0;
    }
    if (found <= 0) {
        return found;
    }

    output.resize(nameStart);
    const unsigned char c2 = Front(handle);
    if (IsFile(handle)) {
        handle->UnGetUchar();
    }
    if (MacroScanner::MacroExpandText(handle, table, info, work->args, work->substituted) != 0) {
        return -1;
    }
    {
        ExpandingMark mark(table, name);
        MacroScanner::ExpansionText fromList(MacroScanner::TextOrigin::CALLED_LIST);
        if (ExpandText(handle, table, work->substituted, work->result, related, &work->tail, keepDefined) != 0) {
            return -1;
        }
    }
    std::string& result = work->result;
    MacroScanner::TrimWhiteSpace(result);

    const std::string placeholder(1, static_cast<char>(Divuvazov::PLACEHOLDER));
    const std::string separator(1, static_cast<char>(Divuvazov::EXPANSION_SEPARATOR));
    if (!work->tail.empty()) {
        // Read again, name and all, and continued by what follows.
        PushFront(handle, separator + work->tail, false);
    } else if (!MacroScanner::IsWhite(c2)) {
        PushFront(handle, separator, false);
    }
    PushFront(handle, result.empty() ? placeholder : result, true);
    PushFront(handle, placeholder, false);
    if (IsFile(handle)) {
        handle->InputBufferQworkPopFront();
    }
    return 0;
}

}  // namespace

MacroScanner::OutermostExpansion::OutermostExpansion(std::uint32_t nameLine, bool functionLike)
    : savedActive(g_outermostActive), savedFunctionLike(g_outermostFunctionLike), savedLine(g_outermostLine)
{
    g_outermostActive = true;
    g_outermostFunctionLike = functionLike;
    g_outermostLine = nameLine;
}

MacroScanner::OutermostExpansion::~OutermostExpansion()
{
    g_outermostActive = savedActive;
    g_outermostFunctionLike = savedFunctionLike;
    g_outermostLine = savedLine;
}

MacroScanner::ExpansionText::ExpansionText(TextOrigin origin)
    : savedFromSource(g_textFromSource), savedFromOutermost(g_textFromOutermost)
{
    switch (origin) {
        case TextOrigin::OUTERMOST_ARGUMENTS:
            g_textFromSource = true;
            g_textFromOutermost = false;
            break;
        case TextOrigin::OUTERMOST_LIST:
            g_textFromSource = false;
            g_textFromOutermost = true;
            break;
        case TextOrigin::CALLED_LIST:
            // A macro named in the arguments: its list is not the
            // outermost macro's.
            g_textFromOutermost = savedFromOutermost && !savedFromSource;
            g_textFromSource = false;
            break;
    }
}

MacroScanner::ExpansionText::~ExpansionText()
{
    g_textFromSource = savedFromSource;
    g_textFromOutermost = savedFromOutermost;
}

bool MacroScanner::OutermostExpansionLine(std::uint32_t& line)
{
    if (!g_outermostActive || (g_outermostFunctionLike && !g_textFromOutermost)) {
        return false;
    }
    line = g_outermostLine;
    return true;
}

void MacroScanner::MacroExpandScannerHandleInit(ScannerHandle* handle, std::string_view input,
                                                ExpandHandleState& state)
{
    if (ScannerOutputBuffer* out = handle->GetScannerOutputBuffer()) {
        out->TurnOff();
        state.outputOff = true;
    }
    if (!IsFile(handle)) {
        handle->ReadRestOfTextBuffer(state.savedText);
        handle->InputBufferQworkPopFront(static_cast<unsigned int>(state.savedText.size()));
        handle->TextBufferPushBack(std::vector<unsigned char>(input.begin(), input.end()));
        return;
    }
    handle->ScannerHandleSave();
    state.level = handle->InputBufferStackTraceTop();
    handle->InputBufferPushText(input);
    handle->InputBufferQworkPopFront();
}

void MacroScanner::MacroExpandScannerHandleFinish(ScannerHandle* handle, ExpandHandleState& state)
{
    if (!IsFile(handle)) {
        std::vector<unsigned char> left;
        handle->ReadRestOfTextBuffer(left);
        handle->InputBufferQworkPopFront(static_cast<unsigned int>(left.size()));
        handle->TextBufferPushBack(state.savedText);
    } else if (state.level != nullptr && handle->InputBufferStackTraceTop() == state.level) {
        handle->ScannerHandleRestore();
    }
    state.level.reset();
    if (state.outputOff) {
        if (ScannerOutputBuffer* out = handle->GetScannerOutputBuffer()) {
            out->TurnOn();
        }
        state.outputOff = false;
    }
}

int MacroScanner::MacroExpand(ScannerHandle* handle, IdentifyLogger* table, std::string_view input,
                              std::string& output, std::set<std::string>& related)
{
    // The callers' own texts (and arguments) end where they end: an
    // invocation open at their end fails.
    return ExpandText(handle, table, input, output, related, nullptr, false);
}

int MacroScanner::MacroExpand(ScannerHandle* handle, IdentifyLogger* table, std::string_view input,
                              std::string& output, std::set<std::string>& related, const ExpandOptions& options)
{
    return ExpandText(handle, table, input, output, related, options.openTail, options.keepDefinedOperands);
}

namespace {

// Where the text stands after a "defined" that the expansion copied: its
// operand, alone or in parentheses, is not expanded.
enum class DefinedOperand { None, Next, InParen };

int ExpandText(ScannerHandle* handle, IdentifyLogger* table, std::string_view input, std::string& output,
               std::set<std::string>& related, std::string* openTail, bool keepDefined)
{
    DepthScope depth;
    if (depth.TooDeep()) {
        DIVUVAZOV_ERROR("macro expansion nested deeper than %d levels", MacroScanner::MAX_EXPAND_DEPTH);
        return -1;
    }
    if (DepthScope::StackShort()) {
        DIVUVAZOV_ERROR("macro expansion nested too deep for the stack, at %d levels", g_expandDepth);
        return -1;
    }
    HandleScope scope(handle, input);
    DefinedOperand defined = DefinedOperand::None;
    for (;;) {
        const unsigned char c = Front(handle);
        MacroScanner::MacroExpandIndex index = MacroScanner::expMap[c];
        // A byte from 0x80 on starts a name when it starts the UTF-8 of a
        // character that names may hold.
        if (c >= 0x80 && index == MacroScanner::EXPAND_ORDINARY && LexRules::NameCharLengthAtFront(*handle, true) != 0) {
            index = MacroScanner::EXPAND_IDENTIFIER;
        }
        if (defined != DefinedOperand::None && index != MacroScanner::EXPAND_IDENTIFIER) {
            if (c == '(' && defined == DefinedOperand::Next) {
                defined = DefinedOperand::InParen;
            } else if (!IsGap(c)) {
                defined = DefinedOperand::None;
            }
        }
        switch (index) {
            case MacroScanner::EXPAND_TEXT_END:
                return 0;
            case MacroScanner::EXPAND_DOUBLE_QUOTE:
            case MacroScanner::EXPAND_SINGLE_QUOTE:
            case MacroScanner::EXPAND_DOT:
            case MacroScanner::EXPAND_DIGIT:
                if (MacroScanner::CategorizeMacroExpandContinueBranch(handle, index, output) != 0) {
                    return -1;
                }
                break;
            case MacroScanner::EXPAND_NO_EXPAND_MARKER: {
                output.push_back(static_cast<char>(c));
                handle->InputBufferQworkPopFront();
                unsigned char next = Front(handle);
                if (LexRules::NameCharLengthAtFront(*handle, true) != 0) {
                    Omit::InIdentifier(handle, output);
                } else if (next != 0) {
                    output.push_back(static_cast<char>(next));
                    handle->InputBufferQworkPopFront();
                }
                break;
            }
            case MacroScanner::EXPAND_IDENTIFIER: {
                if (defined != DefinedOperand::None) {
                    // Not expanded, but a known name still tells the
                    // platform of the expansion.
                    const std::size_t start = output.size();
                    Omit::InIdentifier(handle, output);
                    const std::string operand = output.substr(start);
                    if (table->IsIdentifyExist(operand)) {
                        related.insert(operand);
                    }
                    defined = DefinedOperand::None;
                    break;
                }
                const std::size_t start = output.size();
                if (ExpandIdentifier(handle, table, output, related, openTail, keepDefined) != 0) {
                    return -1;
                }
                if (keepDefined && output.compare(start, std::string::npos, "defined") == 0) {
                    defined = DefinedOperand::Next;
                }
                break;
            }
            case MacroScanner::EXPAND_ORDINARY:
            default:
                output.push_back(static_cast<char>(c));
                handle->InputBufferQworkPopFront();
                // A source byte that the engine uses itself goes with its
                // suffix, which starts no number.
                if (c == Divuvazov::SOURCE_MARKER_ESCAPE && !AtTextEnd(handle)) {
                    output.push_back(static_cast<char>(Front(handle)));
                    handle->InputBufferQworkPopFront();
                }
                break;
        }
    }
}

}  // namespace

int MacroScanner::CategorizeMacroExpandContinueBranch(ScannerHandle* handle, MacroExpandIndex index,
                                                      std::string& output)
{
    const unsigned char c = Front(handle);
    switch (index) {
        case EXPAND_DOUBLE_QUOTE: {
            bool raw = LexRules::EndsInRawStringPrefix(output);
            const Divuvazov::LiteralOrigin origin = Divuvazov::LiteralOrigin::Of(*handle);
            output.push_back(static_cast<char>(c));
            handle->InputBufferQworkPopFront();
            return raw ? Omit::OmitRawStrLiteral(handle, output) : Omit::OmitStrLiteral(handle, output, origin);
        }
        case EXPAND_SINGLE_QUOTE: {
            const Divuvazov::LiteralOrigin origin = Divuvazov::LiteralOrigin::Of(*handle);
            output.push_back(static_cast<char>(c));
            handle->InputBufferQworkPopFront();
            return Omit::OmitCharLiteral(handle, output, origin);
        }
        case EXPAND_DIGIT:
            output.push_back(static_cast<char>(c));
            handle->InputBufferQworkPopFront();
            CopyNumberRest(handle, output);
            return 0;
        case EXPAND_DOT: {
            output.push_back('.');
            handle->InputBufferQworkPopFront();
            unsigned char next = Front(handle);
            if (LexRules::IsDigit(next)) {
                CopyNumberRest(handle, output);
            } else if (next == '*') {
                output.push_back('*');
                handle->InputBufferQworkPopFront();
            } else if (next == '.') {
                output.push_back('.');
                handle->InputBufferQworkPopFront();
                if (Front(handle) == '.') {
                    output.push_back('.');
                    handle->InputBufferQworkPopFront();
                }
            }
            return 0;
        }
        default:
            return 0;
    }
}

int MacroScanner::MacroFunction(ScannerHandle* handle, const Divuvazov::IdentifyInfo& info, const std::string& name,
                                std::string& output, MacroArgs& args, std::string* openTail,
                                IdentifyLogger* table)
{
    if ((info.typeMask & Divuvazov::IDENTIFY_FUNCTION) == 0) {
        return 1;
    }
    int found = MacroFunctionTraverseQwork(handle, output);
    if (found <= 0) {
        return found;
    }
    Divuvazov::MacroScanArgs request;
    request.paramCount = static_cast<std::uint32_t>(info.macroArgs.size());
    request.variadic = (info.typeMask & Divuvazov::IDENTIFY_VARIADIC) != 0;
    request.macroName = name;
    std::string scratch;
    if (openTail != nullptr) {
        int rc = MacroScanArgsOpen(handle, request, args, scratch);
        if (rc == SCAN_ARGS_RAN_OUT) {
            // The arguments read so far, with their commas back.
            *openTail = name + "(";
            for (std::size_t i = 1; i < scratch.size(); ++i) {
                *openTail += scratch[i] == '\0' ? ',' : scratch[i];
            }
            return INVOCATION_LEFT_OPEN;
        }
        if (rc != 0) {
            return -1;
        }
    } else if (MacroScanArgs(handle, request, args, scratch) != 0) {
        return -1;
    }
    if ((info.typeMask & Divuvazov::IDENTIFY_PRAGMA) != 0) {
        const int rc = table != nullptr ? ParseExpandedPragmaArg(handle, table, args, scratch)
                                        : ParsePragmaArg(args, scratch);
        if (rc != 0) {
            return -1;
        }
    }
    return 1;
}

int MacroScanner::MacroFunctionTraverseQwork(ScannerHandle* handle, std::string& output)
{
    int remembered = -1;
    auto keepRemembered = [&]() {
        if (remembered >= 0) {
            output.push_back(static_cast<char>(remembered));
        }
    };
    for (;;) {
        const unsigned char c = Front(handle);
        if (c == 0) {
            return 0;
        }
        if (IsGap(c)) {
            remembered = c;
            handle->InputBufferQworkPopFront();
            continue;
        }
        if (c == '(') {
            handle->InputBufferQworkPopFront();
            return 1;
        }
        if (c == '/') {
            handle->InputBufferQworkPopFront();
            const unsigned char next = Front(handle);
            if (next == '*' || next == '/') {
                handle->InputBufferQworkPopFront();
                int rc = next == '*' ? Omit::OmitCComment(handle) : Omit::OmitCppComment(handle);
                if (rc != 0) {
                    return 0;
                }
                remembered = ' ';
                continue;
            }
            keepRemembered();
            output.push_back('/');
            return 0;
        }
        keepRemembered();
        return 0;
    }
}
