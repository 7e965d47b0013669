/*
 * Argument collection: the text between the "(" and the ")" of an
 * invocation, cut at the commas of depth 0 (the variadic argument keeps its
 * commas), with white space and comments reduced to single blanks and
 * literals copied whole.
 */
#include <memory>
#include <string_view>

#include "base/DivuvazovLog.h"
#include "base/DivuvazovMarkers.h"
#include "macro/MacroScanner.h"
#include "lex/Omit.h"
#include "lex/PpNumberRules.h"
#include "lex/RawStringRules.h"
#include "input/BalancedTextIndex.h"
#include "input/ScannerHandle.h"
#include "input/ScannerPlace.h"
#include "input/ScannerInputBuffer.h"
#include "input/ScannerInputBufferStack.h"

namespace {

bool EndsInBlank(const std::string& buffer)
{
    return !buffer.empty() && buffer.back() == ' ';
}

// The scan has run out of input: the handle is exhausted, or its current
// character is the byte 0 that ends a text under expansion or a file.
// A byte without a handler of its own: it goes into the argument as it
// stands (no row in the table starts at "0" or above). The byte 0 ends the
// input.
bool IsPlainArgumentByte(unsigned char c)
{
    return c != 0 && (c >= '0' || MacroScanner::scanArgFuncMap[c] == nullptr);
}

// Whether c goes into the argument as it stands without a look at what was
// collected before it: a plain byte, a "(", a ")" that closes one of the
// argument's own parentheses, or a comma that does not end the argument.
// (A ")" takes a blank before it away: in a run, the byte before it is
// never a blank.)
bool TakesInRun(const MacroScanner::ScanArgState& state, unsigned char c)
{
    switch (c) {
        case '(':
            return true;
        case ')':
            return state.depth > 0;
        case ',':
            return state.depth > 0 || state.collectingVariadic;
        default:
            return IsPlainArgumentByte(c);
    }
}

// TakesInRun, counting the parentheses of what it takes.
bool TakeInRun(MacroScanner::ScanArgState& state, unsigned char c)
{
    if (!TakesInRun(state, c)) {
        return false;
    }
    if (c == '(') {
        ++state.depth;
    } else if (c == ')') {
        --state.depth;
    }
    return true;
}

bool ScanInputEnds(ScannerHandle* handle)
{
    return handle->InputBufferQworkEmpty() || handle->InputBufferQworkFront() == 0;
}

// Reads the arguments as the loop of MacroScanArgsOpen would, through the
// parenthesis index of the text under expansion: that text is one the loop
// reads back unchanged, so every argument is a piece of it, and each inner
// parenthesised part is stepped over at once. Leaves the ")" current; false
// (nothing read) when the invocation has no index.
// The arguments are the ranges of the index's text; source is set to the
// index, which the arguments keep as views into its text.
bool ScanIndexedArguments(ScannerHandle* handle, const Divuvazov::MacroScanArgs& scanArgs,
                          std::shared_ptr<const BalancedTextIndex>& source,
                          std::vector<std::pair<std::size_t, std::size_t>>& ranges)
{
    const BalancedTextIndex* index = nullptr;
    std::size_t open = 0;
    if (!handle->FindIndexedParen(IsPlainArgumentByte, index, open)) {
        return false;
    }
    // The index found is the one of the current text layer.
    source = handle->InputBufferStackTraceTop()->GetCurInputBuffer()->SharedParenIndex();
    const std::string& text = index->Text();
    const std::size_t close = index->Close(open);
    std::size_t pos = open + 1;
    for (;;) {
        const bool collectingVariadic = scanArgs.variadic && ranges.size() + 1 >= scanArgs.paramCount;
        std::size_t end = pos;
        while (end < close) {
            const char c = text[end];
            if (c == '(') {
                end = index->Close(end) + 1;
            } else if (c == ',' && !collectingVariadic) {
                break;
            } else {
                ++end;
            }
        }
        if (scanArgs.paramCount > 0 || MacroArgument::HoldsToken(std::string_view(text).substr(pos, end - pos))) {
            ranges.emplace_back(pos, end);
            handle->RememberIndexedArgument(pos, end - pos);
        }
        if (end == close) {
            break;
        }
        pos = end + 1;
    }
    handle->SkipToIndexed(close);
    return true;
}

}  // namespace

int MacroScanner::MacroScanArgs(ScannerHandle* handle, const Divuvazov::MacroScanArgs& scanArgs,
                                MacroArgs& args, std::string& scratch,
                                Divuvazov::ArgumentDirectives* directives)
{
    const Divuvazov::ScannerPlace start = Divuvazov::PlaceOf(*handle);
    int rc = MacroScanArgsOpen(handle, scanArgs, args, scratch, directives);
    if (rc == SCAN_ARGS_RAN_OUT) {
        Divuvazov::NameNextErrorAt(start);
        DIVUVAZOV_ERROR("premature end of macro argument");
        return -1;
    }
    return rc;
}

int MacroScanner::MacroScanArgsOpen(ScannerHandle* handle, const Divuvazov::MacroScanArgs& scanArgs,
                                    MacroArgs& args, std::string& scratch,
                                    Divuvazov::ArgumentDirectives* directives)
{
    scratch.clear();
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    ScanArgState state(scratch);
    state.directives = directives;
    // The arguments are ranges of scratch, or of the text of an index.
    std::shared_ptr<const BalancedTextIndex> index;
    const bool indexed = directives == nullptr && ScanIndexedArguments(handle, scanArgs, index, ranges);
    while (!indexed) {
        state.depth = 0;
        state.collectingVariadic = scanArgs.variadic && ranges.size() + 1 >= scanArgs.paramCount;
        scratch.push_back('\0');
        std::size_t start = scratch.size();
        const int rc = MacroScanArg(handle, state);
        if (rc != 0) {
            return rc;
        }
        if (scanArgs.paramCount > 0 || MacroArgument::HoldsToken(std::string_view(scratch).substr(start))) {
            ranges.emplace_back(start, scratch.size());
        }
        if (handle->InputBufferQworkFront() != ',') {
            break;
        }
        handle->InputBufferQworkPopFront();
    }
    // A variadic macro may be called with its variadic part left out.
    bool addEmptyVariadic = scanArgs.variadic && scanArgs.paramCount > 0 && ranges.size() + 1 == scanArgs.paramCount;
    std::size_t count = ranges.size() + (addEmptyVariadic ? 1 : 0);
    if (count != scanArgs.paramCount) {
        DIVUVAZOV_ERROR("expected %d macro arguments for %s, had %d", static_cast<int>(scanArgs.paramCount),
                        scanArgs.macroName.c_str(), static_cast<int>(ranges.size()));
        return -1;
    }
    handle->InputBufferQworkPopFront();  // the ")"
    args.reserve(args.size() + ranges.size() + 1);
    if (indexed) {
        for (const auto& range : ranges) {
            args.emplace_back(index, range.first, range.second - range.first);
        }
    } else {
        MacroScanArgsBuildArgs(scratch, ranges, args);
    }
    if (addEmptyVariadic) {
        args.push_back(MacroArgument::LeftOut());
    }
    return 0;
}

int MacroScanner::MacroScanArg(ScannerHandle* handle, ScanArgState& state)
{
    for (;;) {
        if (ScanInputEnds(handle)) {
            return SCAN_ARGS_RAN_OUT;
        }
        unsigned char c = handle->InputBufferQworkFront();
        if (TakesInRun(state, c) && !(c == ')' && EndsInBlank(state.buffer))) {
            // Plain bytes, and the parentheses and commas inside the
            // argument, in one piece: nested invocations (F(G(H(x))))
            // are read as one run.
            handle->InputBufferTakeRun([&state](unsigned char b) { return TakeInRun(state, b); },
                                       [&state](std::string_view run) { state.buffer.append(run); });
            continue;
        }
        if (ContextScanArg(handle, state, c) == SCAN_ARG_COMPLETE) {
            return 0;
        }
        if (state.directiveFailed) {
            return -1;
        }
    }
}

int MacroScanner::ContextScanArg(ScannerHandle* handle, ScanArgState& state, unsigned char c)
{
    const ScanArgFunc handler = scanArgFuncMap[c];
    if (handler == nullptr) {
        MacroScanArgDefault(handle, state, c);
        return SCAN_ARG_CONSUMED;
    }
    int rc = handler(handle, state, c);
    if (rc == SCAN_ARG_ORDINARY) {
        MacroScanArgDefault(handle, state, c);
    }
    return rc;
}

void MacroScanner::MacroScanArgDefault(ScannerHandle* handle, ScanArgState& state, unsigned char c)
{
    state.buffer.push_back(static_cast<char>(c));
    handle->InputBufferQworkPopFront();
}

void MacroScanner::MacroScanArgsBuildArgs(const std::string& scratch,
                                          const std::vector<std::pair<std::size_t, std::size_t>>& ranges,
                                          MacroArgs& args)
{
    for (const auto& range : ranges) {
        args.push_back(scratch.substr(range.first, range.second - range.first));
    }
}

int MacroScanner::DealLeftBrackkets(ScannerHandle*, ScanArgState& state, unsigned char)
{
    ++state.depth;
    return SCAN_ARG_ORDINARY;
}

int MacroScanner::DealRightBrackets(ScannerHandle*, ScanArgState& state, unsigned char)
{
    // The call's ")" ends the argument, whose last blank goes; a blank
    // before an inner ")" is the argument's own ("( a )" stringizes as it
    // stands, as with gcc).
    if (state.depth == 0) {
        if (EndsInBlank(state.buffer)) {
            state.buffer.pop_back();
        }
        return SCAN_ARG_COMPLETE;
    }
    --state.depth;
    return SCAN_ARG_ORDINARY;
}

int MacroScanner::DealScanArgDot(ScannerHandle*, ScanArgState& state, unsigned char)
{
    if (state.depth == 0 && !state.collectingVariadic) {
        return SCAN_ARG_COMPLETE;
    }
    return SCAN_ARG_ORDINARY;
}

int MacroScanner::DealScanArgSpace(ScannerHandle* handle, ScanArgState& state, unsigned char c)
{
    handle->InputBufferQworkPopFront();
    if (!EndsInBlank(state.buffer)) {
        state.buffer.push_back(' ');
    }
    if (c == '\n' && state.directives != nullptr) {
        // A source line among the arguments that starts with "#" is a
        // directive; its blanks before the "#" are part of the blank above.
        while (handle->IsReadingFileLine()) {
            const unsigned char next = handle->InputBufferQworkFront();
            if (next == ' ' || next == '\t' || next == '\f' || next == '\v' || next == '\r') {
                handle->InputBufferQworkPopFront();
                continue;
            }
            if (next != '#') {
                break;
            }
            if (state.directives->RunDirective() != 0) {
                state.directiveFailed = true;
                break;
            }
        }
    }
    return SCAN_ARG_CONSUMED;
}

int MacroScanner::DealScanArgDoubleQuotes(ScannerHandle* handle, ScanArgState& state, unsigned char c)
{
    bool raw = LexRules::EndsInRawStringPrefix(state.buffer);
    const Divuvazov::LiteralOrigin origin = Divuvazov::LiteralOrigin::Of(*handle);
    MacroScanArgDefault(handle, state, c);
    int rc = raw ? Omit::OmitRawStrLiteral(handle, state.buffer) : Omit::OmitStrLiteral(handle, state.buffer, origin);
    return rc == 0 ? SCAN_ARG_CONSUMED : SCAN_ARG_OPEN_LITERAL;
}

int MacroScanner::DealScanArgApoStrophe(ScannerHandle* handle, ScanArgState& state, unsigned char c)
{
    // A quote inside a number (0xffff'ffffU) is a digit separator, not the
    // start of a character literal.
    if (LexRules::EndsInPpNumber(state.buffer)) {
        return SCAN_ARG_ORDINARY;
    }
    const Divuvazov::LiteralOrigin origin = Divuvazov::LiteralOrigin::Of(*handle);
    MacroScanArgDefault(handle, state, c);
    return Omit::OmitCharLiteral(handle, state.buffer, origin) == 0 ? SCAN_ARG_CONSUMED : SCAN_ARG_OPEN_LITERAL;
}

int MacroScanner::DealScanArgComment(ScannerHandle* handle, ScanArgState& state, unsigned char c)
{
    if (state.buffer.empty() || state.buffer.back() != '/') {
        return SCAN_ARG_ORDINARY;
    }
    handle->InputBufferQworkPopFront();
    int rc = c == '*' ? Omit::OmitCComment(handle) : Omit::OmitCppComment(handle);
    state.buffer.pop_back();
    if (!EndsInBlank(state.buffer)) {
        state.buffer.push_back(' ');
    }
    return rc == 0 ? SCAN_ARG_CONSUMED : SCAN_ARG_OPEN_LITERAL;
}
