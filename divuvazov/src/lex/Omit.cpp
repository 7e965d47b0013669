/*
 * Comment, white-space and identifier readers, and the status steps of the
 * raw-string reader.
 *
 * Each reader has two ways of reading that give the same result: on a text
 * handle one character at a time (front, pop), on a source-file handle also
 * looking at the byte after the current one while the current line still
 * holds it.
 */
#include "lex/Omit.h"

#include <string_view>

#include "base/ChTypeLogger.h"

namespace {

constexpr int NO_BYTE = -1;

// The character after the current one, or NO_BYTE when it cannot be seen
// without consuming: a file handle shows it while its current line holds it;
// a text handle's queue is its whole input, so the current character is taken
// off and put back.
int PeekSecond(ScannerHandle* handle)
{
    if (handle->InputBufferQworkEmpty()) {
        return NO_BYTE;
    }
    if (Omit::IsFileHandle(handle)) {
        return handle->GetQworkSize() > 0 ? handle->GetQworkFront() : NO_BYTE;
    }
    unsigned char first = handle->InputBufferQworkFront();
    handle->InputBufferQworkPopFront();
    int second = handle->InputBufferQworkEmpty() ? NO_BYTE : handle->InputBufferQworkFront();
    handle->TextBufferPushFront(first);
    return second;
}

bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

template <class Buffer>
void ReadIdentifier(ScannerHandle* handle, Buffer& buffer)
{
    handle->InputBufferTakeRun(ChTypeLogger::IsIdentify,
                               [&buffer](std::string_view run) { buffer.insert(buffer.end(), run.begin(), run.end()); });
}

void ReportOpenCComment()
{
    DIVUVAZOV_ERROR("/* comment is not closed with */");
}

void ReportOpenCppComment()
{
    DIVUVAZOV_ERROR("// comment is not closed with newline");
}

}  // namespace

namespace Omit {

bool IsFileHandle(ScannerHandle* handle)
{
    return static_cast<unsigned>(handle->GetScannerHandleType()) == 1;
}

bool LiteralInputEnds(ScannerHandle* handle)
{
    return handle->InputBufferQworkEmpty() || handle->InputBufferQworkFront() == 0;
}

bool AtSourceLineEnd(ScannerHandle* handle)
{
    return IsFileHandle(handle) && handle->InputBufferQworkFront() == '\n';
}

int OmitCComment(ScannerHandle* handle)
{
    return IsFileHandle(handle) ? OmitCCommentArray(handle) : OmitCCommentContext(handle);
}

int OmitCCommentContext(ScannerHandle* handle)
{
    bool star = false;
    while (!handle->InputBufferQworkEmpty()) {
        unsigned char c = handle->InputBufferQworkFront();
        handle->InputBufferQworkPopFront();
        if (star && c == '/') {
            return 0;
        }
        star = (c == '*');
    }
    ReportOpenCComment();
    return -1;
}

int OmitCCommentArray(ScannerHandle* handle)
{
    while (!handle->InputBufferQworkEmpty()) {
        unsigned char c = handle->InputBufferQworkFront();
        if (c == '*' && handle->GetQworkSize() > 0 && handle->GetQworkFront() == '/') {
            handle->InputBufferQworkPopFront();
            handle->InputBufferQworkPopFront();
            return 0;
        }
        handle->InputBufferQworkPopFront();
        // A "*" that ends its layer: the "/" may open the next one.
        while (c == '*' && !handle->InputBufferQworkEmpty() && handle->InputBufferQworkFront() == '*') {
            handle->InputBufferQworkPopFront();
        }
        if (c == '*' && !handle->InputBufferQworkEmpty() && handle->InputBufferQworkFront() == '/') {
            handle->InputBufferQworkPopFront();
            return 0;
        }
    }
    ReportOpenCComment();
    return -1;
}

int OmitCppComment(ScannerHandle* handle)
{
    return IsFileHandle(handle) ? OmitCppCommentArray(handle) : OmitCppCommentContext(handle);
}

int OmitCppCommentContext(ScannerHandle* handle)
{
    while (!handle->InputBufferQworkEmpty()) {
        unsigned char c = handle->InputBufferQworkFront();
        handle->InputBufferQworkPopFront();
        if (c == '\n') {
            return 0;
        }
    }
    ReportOpenCppComment();
    return -1;
}

int OmitCppCommentArray(ScannerHandle* handle)
{
    // The current line ends in its line feed; skipping up to it and then
    // taking it ends the comment.
    if (OmitWhiteSpaceForCppComment(handle) < 0) {
        return -1;
    }
    handle->InputBufferQworkPopFront();
    return 0;
}

int OmitWhiteSpace(ScannerHandle* handle)
{
    while (!handle->InputBufferQworkEmpty()) {
        unsigned char c = handle->InputBufferQworkFront();
        if (IsBlank(c)) {
            handle->InputBufferQworkPopFront();
            continue;
        }
        if (c != '/') {
            return 0;
        }
        int next = PeekSecond(handle);
        if (next == '*') {
            handle->InputBufferQworkPopFront();
            handle->InputBufferQworkPopFront();
            if (OmitWhiteSpaceForCComment(handle) < 0) {
                return -1;
            }
        } else if (next == '/') {
            handle->InputBufferQworkPopFront();
            handle->InputBufferQworkPopFront();
            if (OmitWhiteSpaceForCppComment(handle) < 0) {
                return -1;
            }
        } else {
            return 0;
        }
    }
    return 0;
}

int OmitWhiteSpaceForCComment(ScannerHandle* handle)
{
    return OmitCComment(handle);
}

int OmitWhiteSpaceForCppComment(ScannerHandle* handle)
{
    // The line feed that ends the comment ends the line too: it stays.
    while (!handle->InputBufferQworkEmpty()) {
        if (handle->InputBufferQworkFront() == '\n') {
            return 0;
        }
        handle->InputBufferQworkPopFront();
    }
    ReportOpenCppComment();
    return -1;
}

void InIdentifier(ScannerHandle* handle, std::string& buffer)
{
    IsFileHandle(handle) ? InIdentifierArray(handle, buffer) : InIdentifierContext(handle, buffer);
}

void InIdentifier(ScannerHandle* handle, std::vector<unsigned char>& buffer)
{
    IsFileHandle(handle) ? InIdentifierArray(handle, buffer) : InIdentifierContext(handle, buffer);
}

void InIdentifierContext(ScannerHandle* handle, std::string& buffer)
{
    ReadIdentifier(handle, buffer);
}

void InIdentifierContext(ScannerHandle* handle, std::vector<unsigned char>& buffer)
{
    ReadIdentifier(handle, buffer);
}

void InIdentifierArray(ScannerHandle* handle, std::string& buffer)
{
    ReadIdentifier(handle, buffer);
}

void InIdentifierArray(ScannerHandle* handle, std::vector<unsigned char>& buffer)
{
    ReadIdentifier(handle, buffer);
}

int OmitDealRawStrRawStartStatus(RawStrState& state, unsigned char c)
{
    if (c == '(') {
        state.delimiter[state.index] = 0;
        state.status = Raw::STRING;
        return RAW_CONTINUE;
    }
    bool forbidden = c == ' ' || c == ')' || c == '\\' || c == '\t' || c == '\v' || c == '\f' ||
                     c == '\n' || c == '\r';
    if (forbidden || state.index >= RAW_DELIMITER_MAX) {
        DIVUVAZOV_ERROR("invalid dchar '%c' maximum of %d is exceeded", c, static_cast<int>(RAW_DELIMITER_MAX));
        return RAW_FAILED;
    }
    state.delimiter[state.index++] = c;
    return RAW_CONTINUE;
}

int OmitDealRawStrRawStringStatus(RawStrState& state, unsigned char c)
{
    if (c == ')') {
        state.index = 0;
        state.status = Raw::END;
    }
    return RAW_CONTINUE;
}

int OmitDealRawStrRawEndStatus(RawStrState& state, unsigned char c)
{
    unsigned char expected = state.delimiter[state.index];
    if (expected == 0) {
        // The whole delimiter has matched.
        if (c == '"') {
            return RAW_CLOSED;
        }
        state.status = Raw::STRING;
        return OmitDealRawStrRawStringStatus(state, c);
    }
    if (c == expected) {
        ++state.index;
    } else if (c == ')') {
        state.index = 0;
    } else {
        state.status = Raw::STRING;
    }
    return RAW_CONTINUE;
}

}  // namespace Omit
