/*
 * Argument collection: the text between the "(" and the ")" of an
 * invocation, cut at the commas of depth 0 (the variadic argument keeps its
 * commas), with white space and comments reduced to single blanks and
 * literals copied whole.
 */
#include <string_view>

#include "base/DivuvazovLog.h"
#include "base/DivuvazovMarkers.h"
#include "macro/MacroScanner.h"
#include "lex/Omit.h"
#include "lex/PpNumberRules.h"
#include "lex/RawStringRules.h"
#include "input/ScannerHandle.h"

namespace {

bool EndsInBlank(const std::string& buffer)
{
    return !buffer.empty() && buffer.back() == ' ';
}

// Whether the bytes from start on hold a token: blanks and the marker
// bytes that expansions leave around their edges are no argument text, so
// "( )" assembled from expansions is an empty argument list.
bool HoldsToken(const std::string& buffer, std::size_t start)
{
    for (std::size_t i = start; i < buffer.size(); ++i) {
        const auto c = static_cast<unsigned char>(buffer[i]);
        if (c != ' ' && c != Divuvazov::EXPANSION_SEPARATOR && c != Divuvazov::PLACEHOLDER) {
            return true;
        }
    }
    return false;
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

bool ScanInputEnds(ScannerHandle* handle)
{
    return handle->InputBufferQworkEmpty() || handle->InputBufferQworkFront() == 0;
}

}  // namespace

int MacroScanner::MacroScanArgs(ScannerHandle* handle, const Divuvazov::MacroScanArgs& scanArgs,
                                std::vector<std::string>& args, std::string& scratch,
                                Divuvazov::ArgumentDirectives* directives)
{
    int rc = MacroScanArgsOpen(handle, scanArgs, args, scratch, directives);
    if (rc == SCAN_ARGS_RAN_OUT) {
        DIVUVAZOV_ERROR("premature end of macro argument");
        return -1;
    }
    return rc;
}

int MacroScanner::MacroScanArgsOpen(ScannerHandle* handle, const Divuvazov::MacroScanArgs& scanArgs,
                                    std::vector<std::string>& args, std::string& scratch,
                                    Divuvazov::ArgumentDirectives* directives)
{
    scratch.clear();
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    ScanArgState state(scratch);
    state.directives = directives;
    for (;;) {
        state.depth = 0;
        state.collectingVariadic = scanArgs.variadic && ranges.size() + 1 >= scanArgs.paramCount;
        scratch.push_back('\0');
        std::size_t start = scratch.size();
        const int rc = MacroScanArg(handle, state);
        if (rc != 0) {
            return rc;
        }
        if (scanArgs.paramCount > 0 || HoldsToken(scratch, start)) {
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
    MacroScanArgsBuildArgs(scratch, ranges, args);
    if (addEmptyVariadic) {
        args.emplace_back();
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
        if (IsPlainArgumentByte(c)) {
            // A run of them in one piece; a lone one (as in F(G(H(x)))) as it is.
            if (IsPlainArgumentByte(handle->GetQworkFront())) {
                handle->InputBufferTakeRun(IsPlainArgumentByte,
                                           [&state](std::string_view run) { state.buffer.append(run); });
            } else {
                MacroScanArgDefault(handle, state, c);
            }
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
                                          std::vector<std::string>& args)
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
    if (EndsInBlank(state.buffer)) {
        state.buffer.pop_back();
    }
    if (state.depth == 0) {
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
    MacroScanArgDefault(handle, state, c);
    int rc = raw ? Omit::OmitRawStrLiteral(handle, state.buffer) : Omit::OmitStrLiteral(handle, state.buffer);
    return rc == 0 ? SCAN_ARG_CONSUMED : SCAN_ARG_OPEN_LITERAL;
}

int MacroScanner::DealScanArgApoStrophe(ScannerHandle* handle, ScanArgState& state, unsigned char c)
{
    // A quote inside a number (0xffff'ffffU) is a digit separator, not the
    // start of a character literal.
    if (LexRules::EndsInPpNumber(state.buffer)) {
        return SCAN_ARG_ORDINARY;
    }
    MacroScanArgDefault(handle, state, c);
    return Omit::OmitCharLiteral(handle, state.buffer) == 0 ? SCAN_ARG_CONSUMED : SCAN_ARG_OPEN_LITERAL;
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
