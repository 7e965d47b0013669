/*
 * Comment, white-space and identifier readers, and the status steps of the
 * raw-string reader.
 *
 * The comments are read by the rules of lex/CommentRules.h, the same on text
 * and source-file handles; the identifier reader takes a run of identifier
 * characters at once, and the UTF-8 of a character that names may hold
 * whole.
 */
#include "lex/Omit.h"

#include <string_view>

#include "base/ChTypeLogger.h"
#include "lex/ByteCursor.h"
#include "lex/CommentRules.h"
#include "lex/RawStringRules.h"

namespace {

// Takes characters off the front of a ScannerHandle and either drops them (blanks, comments) or
// appends them to the caller's buffer (names). OmitWhiteSpace is the loop that pops a comment's
// opening and hands the body to the comment readers, which skip it through a HandleCursor and
// report one that the input's end leaves open. The InIdentifier functions all come down to one
// template, ReadIdentifier. The three raw-string steps read no input themselves: the caller passes
// them one consumed character at a time, and RawStrState carries the delimiter, the index and the
// status from one step to the next.
bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// How many of the queued bytes continue a name (a byte 0 never does).
std::size_t NameLength(std::string_view queued)
{
    const char* p = queued.data();
    const char* end = p + queued.size();
    const char* q = p;
    while (q != end && ChTypeLogger::IsIdentify(static_cast<unsigned char>(*q))) {
        ++q;
    }
    return static_cast<std::size_t>(q - p);
}

// The ASCII characters of a name go in runs; a byte from 0x80 on goes on
// with the name when it starts the UTF-8 of a character that names may
// hold, taken whole.
template <typename Buffer, typename Append>
void ReadIdentifier(ScannerHandle* handle, Buffer& buffer, Append append)
{
    for (;;) {
        handle->InputBufferTakeRun([](unsigned char c) { return ChTypeLogger::IsIdentify(c); },
                                   [&](std::string_view run) { append(buffer, run); }, NameLength);
        // The run stopped at a byte that IsIdentify refuses. Below 0x80 that byte ends the name;
        // from 0x80 on it may start a longer character, and once that is taken the loop looks for
        // another run.
        if (handle->InputBufferQworkEmpty() || handle->InputBufferQworkFront() < 0x80) {
            return;
        }
        std::size_t length = LexRules::NameCharLengthAtFront(*handle);
        if (length == 0) {
            return;
        }
        // length counts bytes, so a two-byte character goes round twice. The view points at the
        // local c and lives only for the append call.
        for (; length > 0; --length) {
            const char c = static_cast<char>(handle->InputBufferQworkFront());
            append(buffer, std::string_view(&c, 1));
            handle->InputBufferQworkPopFront();
        }
    }
}

void ReadIdentifier(ScannerHandle* handle, std::string& buffer)
{
    ReadIdentifier(handle, buffer, [](std::string& out, std::string_view run) { out.append(run.data(), run.size()); });
}

void ReadIdentifier(ScannerHandle* handle, std::vector<unsigned char>& buffer)
{
    ReadIdentifier(handle, buffer, [](std::vector<unsigned char>& out, std::string_view run) {
        out.insert(out.end(), run.begin(), run.end());
    });
}

}  // namespace

namespace Omit {

bool IsFileHandle(ScannerHandle* handle)
{
    return static_cast<unsigned>(handle->GetScannerHandleType()) == 1;
}

// A reader that keeps a source file's byte 0 has to ask AtNulByte before this, as
// OmitQuotedLiteral does, or the literal would end there.
bool LiteralInputEnds(ScannerHandle* handle)
{
    return handle->InputBufferQworkEmpty() || handle->InputBufferQworkFront() == 0;
}

// Looks at the front without asking whether there is one, so LiteralInputEnds has to be ruled out
// first.
bool AtSourceLineEnd(ScannerHandle* handle)
{
    return IsFileHandle(handle) && handle->InputBufferQworkFront() == '\n';
}

void ReportOpenLiteral(const ScannerHandle& handle, unsigned char quote)
{
    ReportOpenLiteral(Divuvazov::PlaceOf(handle), quote);
}

void ReportOpenLiteral(const Divuvazov::ScannerPlace& place, unsigned char quote)
{
    DIVUVAZOV_WARNING("missing terminating %c character. In file(%s), line(%u).", quote, place.file.c_str(),
                      place.line);
}

void ReportOpenComment(const Divuvazov::ScannerPlace& start, bool lineComment)
{
    // Has to come before the error line, since it sets the place that the next error names: where
    // the comment began, not the end of the input, where the reading now stands.
    Divuvazov::NameNextErrorAt(start);
    if (lineComment) {
        DIVUVAZOV_ERROR("// comment is not closed with newline");
    } else {
        DIVUVAZOV_ERROR("/* comment is not closed with */");
    }
}

void ReportNulInLiteral(const ScannerHandle& handle)
{
    const Divuvazov::ScannerPlace place = Divuvazov::PlaceOf(handle);
    DIVUVAZOV_WARNING("null character(s) preserved in literal. In file(%s), line(%u).", place.file.c_str(),
                      place.line);
}

int OmitCComment(ScannerHandle* handle)
{
    // Taken before the body is skipped, because the skipping moves the handle on.
    const Divuvazov::ScannerPlace start = Divuvazov::PlaceOf(*handle);
    LexRules::HandleCursor in(*handle);
    if (LexRules::SkipBlockCommentBody(in)) {
        return 0;
    }
    ReportOpenComment(start, false);
    return -1;
}

// Unlike OmitWhiteSpaceForCppComment, this takes the line feed as well, so a caller that still
// needs to see the line's end must use the other one.
int OmitCppComment(ScannerHandle* handle)
{
    // Up to the line feed that ends the comment, and the line feed.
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
        // The slash is only peeked past, not popped: when no comment follows, as in "a / b", it
        // must still be at the front for the caller.
        int next = LexRules::PeekSecond(*handle);
        if (next == '*') {
            handle->InputBufferQworkPopFront();
            handle->InputBufferQworkPopFront();
            if (OmitWhiteSpaceForCComment(handle) < 0) {
                return -1;
            }
        } else if (next == '/') {
            handle->InputBufferQworkPopFront();
            handle->InputBufferQworkPopFront();
            // On success the line feed is now at the front. It is no blank, so the next round of
            // the loop returns 0 there.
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
    const Divuvazov::ScannerPlace start = Divuvazov::PlaceOf(*handle);
    LexRules::HandleCursor in(*handle);
    if (LexRules::SkipLineCommentBody(in)) {
        return 0;
    }
    ReportOpenComment(start, true);
    return -1;
}

// Both arms reach the same ReadIdentifier template, so a name is read alike on either kind of
// handle.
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
        // The 0 marks the delimiter's end for OmitDealRawStrRawEndStatus. For R"(x)" it lands at
        // index 0, an empty delimiter, and the first ")" then needs only a double quote after it.
        state.delimiter[state.index] = 0;
        state.status = Raw::STRING;
        return RAW_CONTINUE;
    }
    // The limit keeps index at 17 or less, which leaves the last of the 18 bytes for the 0 written
    // at "(".
    if (!LexRules::IsRawDelimiterChar(c) || state.index >= RAW_DELIMITER_MAX) {
        DIVUVAZOV_ERROR("invalid dchar '%s' maximum of %d is exceeded", Divuvazov::LogCharText(c).c_str(),
                        static_cast<int>(RAW_DELIMITER_MAX));
        return RAW_FAILED;
    }
    state.delimiter[state.index++] = c;
    return RAW_CONTINUE;
}

int OmitDealRawStrRawStringStatus(RawStrState& state, unsigned char c)
{
    if (c == ')') {
        // Matching starts over from the delimiter's first character; index was left at the
        // delimiter's length by the reading of it, or part way by an earlier try.
        state.index = 0;
        state.status = Raw::END;
    }
    return RAW_CONTINUE;
}

// Compares one character after a ")" with the next one of the delimiter. With the delimiter ab,
// the text )a)ab" matches "a", starts again at the second ")", matches "a" and "b", and closes at
// the quote.
int OmitDealRawStrRawEndStatus(RawStrState& state, unsigned char c)
{
    unsigned char expected = state.delimiter[state.index];
    if (expected == 0) {
        // The whole delimiter has matched.
        if (c == '"') {
            return RAW_CLOSED;
        }
        // The delimiter matched but no quote follows, so this was body text. The character goes
        // through the STRING step because it may itself be the ")" that opens the next try.
        state.status = Raw::STRING;
        return OmitDealRawStrRawStringStatus(state, c);
    }
    if (c == expected) {
        ++state.index;
    } else if (c == ')') {
        // A delimiter never holds ")", so a ")" here cannot be part of the match and can only
        // begin a new one; the status stays END.
        state.index = 0;
    } else {
        state.status = Raw::STRING;
    }
    return RAW_CONTINUE;
}

}  // namespace Omit
