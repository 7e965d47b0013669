// The conditional directives met in text that is being taken: "#if",
// "#ifdef", "#ifndef", "#elif" ("#elifdef", "#elifndef"), "#else" and
// "#endif", with the include-guard detection of "#ifndef" and "#endif".
#include <string>
#include <utility>
#include <vector>

#include "directives/CondIfStack.h"
#include "directives/CondMacroBlock.h"
#include "expr/ExprEvaluator.h"
#include "base/IdentifyInfo.h"
#include "directives/ScanningScheduler.h"
#include "directives/ScanningSchedulerCondLog.h"
#include "directives/ScanningSchedulerHasOperators.h"
#include "directives/ScanningSchedulerSkipText.h"
#include "lex/TokenScanner.h"

using namespace CondIfStack;

// Sets the platform masks of a condition line. The line is platform related as soon as one mask
// misses a platform: with both equal to PLATFORM_ALL the condition can go either way everywhere
// and the flag is false, while a canFail of 0 alone makes it true.
void ScanningScheduler::SetExprPlatform(Divuvazov::CondMacroLine& line, const Divuvazov::ConditionTruth& truth)
{
    line.canHold = truth.canHold;
    line.canFail = truth.canFail;
    line.platformRelated = truth.canHold != Divuvazov::PLATFORM_ALL || truth.canFail != Divuvazov::PLATFORM_ALL;
}

// Asks macroPlatforms for the values that defined(name) can have on each platform, given the
// name's current entry in the macro table. For the negated form the masks change places: a name
// with canHold 0x1 and canFail 0x6 gives 0x6 and 0x1, since "#ifndef" holds just where "#ifdef"
// fails.
Divuvazov::ConditionTruth ScanningScheduler::DefinedTruth(const std::string& name, bool negated) const
{
    Divuvazov::ConditionTruth truth =
        Divuvazov::ConditionTruth::Of(macroPlatforms.DefinedValues(name, macroTable.PeekIdentify(name)));
    if (negated) {
        std::swap(truth.canHold, truth.canFail);
    }
    return truth;
}

void ScanningScheduler::CondOutputOff()
{
    outputBuffer.TurnOff();
    outputBuffer.ClearCache();
}

// The current character was read as look-ahead while the output was off, so it was not echoed and
// has to be written by hand, or the taken group would lose its first character. At the end of the
// input there is no such character.
void ScanningScheduler::CondOutputResume()
{
    outputBuffer.TurnOn();
    if (!scannerHandle.InputBufferQworkEmpty()) {
        outputBuffer.Put(scannerHandle.InputBufferQworkFront());
    }
}

// Hands the evaluator the scanner, the macro table, the observer and the answers of the __has_
// operators, which live on this stack frame for the length of the call. Two answers come back:
// result is the value in this run and decides whether the group is taken, truth says on which
// platforms the condition can hold or fail.
int ScanningScheduler::MacroIfGetCondStatus(TokenScanner* scanner, IdentifyLogger* table,
                                            Divuvazov::ConditionTruth& truth, bool& result, bool valueUsed)
{
    Divuvazov::ExprEvaluatorInfo info;
    info.tokenScanner = scanner;
    info.identifyLogger = table;
    info.observer = observer;
    std::uint32_t platformType = 0;
    info.platformType = &platformType;
    info.truth = &truth;
    ScanningSchedulerHasOperators hasOperators(*this, hasOperatorQuestions);
    info.hasOperators = &hasOperators;
    info.valueUnused = !valueUsed;
    return ExprEvaluator::EvaluateConstantExpression(info, result) == -1 ? -1 : 0;
}

bool ScanningScheduler::BeginCondGroup(TokenScanner* scanner, CondGroupStart& start)
{
    // Has to come before PushNewCondBlock, after which the innermost block would be the new one
    // and not the enclosing one.
    GetCurBlockInfo(start.enclosingEnabled, start.enclosingPlatform);
    start.layer = scanner->GetHandle()->GetCurScannerFileInputBuffer();
    if (start.layer == nullptr) {
        return false;
    }
    const ScannerHandle::BufferPtr& layer = start.layer;
    directiveLayer = layer;
    // From here on the file has content of its own, so a later "#ifndef" in it fails the test in
    // IfndefFindMacro and is not noted as the include guard.
    layer->SetBufferMask(Divuvazov::BUFFER_TOKENS_SCANNED);
    CondOutputOff();

    const FileInputBufferLocation& loc = layer->GetFileInputBufferLoction();
    // Name and line are copied before the condition is read, because reading on to the line feed
    // moves the location.
    start.fileName = loc.GetOriFileName();
    start.lineNum = loc.GetOriLineNum();
    return true;
}

// Evaluates the condition up to the line feed, records the block, then either returns to the main
// loop to read the group or lets SkipFalseCondMacro pass over it. Both ways count as a token line;
// an evaluation or skip that returns -1 fails the run.
std::uint32_t ScanningScheduler::MacroIf(TokenScanner* scanner)
{
    CondGroupStart start;
    if (!BeginCondGroup(scanner, start)) {
        return MACRO_FATAL;
    }
    ScannerHandle& handle = *scanner->GetHandle();
    Divuvazov::CondMacroLine line;
    line.lineNum = start.lineNum;
    Divuvazov::ConditionTruth truth;
    bool result = false;
    if (MacroIfGetCondStatus(scanner, &macroTable, truth, result) == -1) {
        return MACRO_FATAL;
    }
    // The if stack and openBlocks describe the same open conditionals and have to grow together:
    // the "#elif", "#else" and "#endif" handlers want an entry in both.
    handle.IfStackPush(IF_OPEN_GROUP);
    line.condResult = result;
    SetExprPlatform(line, truth);
    // Unlike "#ifdef", where the rest of the line is dropped silently, a token left over after the
    // expression fails the run.
    if (scanner->GetCurToken() != Divuvazov::TOKEN_NEWLINE) {
        COND_ERROR("End of line expected after #if expression.");
        return MACRO_FATAL;
    }
    PushNewCondBlock(start.fileName, line, Divuvazov::IF_TYPE_IF, start.enclosingEnabled);
    if (result) {
        CondOutputResume();
        return MACRO_TOKEN_LINE;
    }
    return SkipFalseCondMacro(scanner) == -1 ? MACRO_FATAL : MACRO_TOKEN_LINE;
}

std::uint32_t ScanningScheduler::MacroIfdef(TokenScanner* scanner)
{
    CondGroupStart start;
    if (!BeginCondGroup(scanner, start)) {
        return MACRO_FATAL;
    }
    ScannerHandle& handle = *scanner->GetHandle();
    // Read without expansion: a defined macro would otherwise be replaced by its text and its name
    // could not be looked up.
    if (scanner->ParseNextTokenWithoutExpand() == -1) {
        return MACRO_FATAL;
    }
    if (scanner->GetCurToken() != Divuvazov::TOKEN_IDENTIFIER) {
        outputBuffer.TurnOn();
        COND_ERROR("Identifier expected following #ifdef.");
        return MACRO_FATAL;
    }
    std::string name;
    scanner->GetIdBuf(name);
    Divuvazov::IdentifyInfo info;
    const bool found = macroTable.GetIdentify(name, info);
    // An entry in the table is not enough, the IDENTIFY_DEFINED bit decides.
    const bool result = found && (info.typeMask & Divuvazov::IDENTIFY_DEFINED) != 0;
    handle.IfStackPush(IF_OPEN_GROUP);

    std::uint32_t bits = 0;
    if (ExprEvaluator::GetCondMacroExpandPlatformType(scanner, &macroTable, observer, info, name, bits) == -1) {
        return MACRO_FATAL;
    }
    Divuvazov::CondMacroLine line;
    // The line gets both views: result is what this run sees and picks the group, DefinedTruth is
    // what the platforms can see. A name defined here may still be undefined elsewhere.
    SetIfDefMacroInfo(line, DefinedTruth(name, false), start.lineNum, result);
    PushNewCondBlock(start.fileName, line, Divuvazov::IF_TYPE_IFDEF, start.enclosingEnabled);
    return CondMacroSkip(scanner, result) == -1 ? MACRO_FATAL : MACRO_TOKEN_LINE;
}

// Does not start with BeginCondGroup, since that sets BUFFER_TOKENS_SCANNED at once and no
// "#ifndef" could then pass as the first thing in its file. The mask and the sentry are read first
// and handed to IfndefFindMacro together with the layer.
std::uint32_t ScanningScheduler::MacroIfndef(TokenScanner* scanner)
{
    ScannerHandle& handle = *scanner->GetHandle();
    const ScannerHandle::BufferPtr layer = handle.GetCurScannerFileInputBuffer();
    if (layer == nullptr) {
        return MACRO_FATAL;
    }
    directiveLayer = layer;
    // As they stand before this directive: they decide on the include guard.
    std::vector<unsigned char> sentry;
    layer->GetIncludeSentry(sentry);
    const std::uint64_t mask = layer->GetBufferMask();
    CondOutputOff();

    if (scanner->ParseNextTokenWithoutExpand() == -1) {
        return MACRO_FATAL;
    }
    if (scanner->GetCurToken() != Divuvazov::TOKEN_IDENTIFIER) {
        outputBuffer.TurnOn();
        COND_ERROR("Identifier expect follow #ifndef.");
        return MACRO_FATAL;
    }
    return IfndefFindMacro(scanner, layer, mask, sentry);
}

// Looks up the name that is the current token, decides whether the line opens the file's include
// guard, records the block and takes or skips the group. When the name is already defined, result
// stays false and the entry stays IF_OPEN_GROUP, so a group that is skipped is not marked as a
// guard.
std::uint32_t ScanningScheduler::IfndefFindMacro(TokenScanner* scanner, const ScannerHandle::BufferPtr& layer,
                                                 std::uint64_t bufferMask,
                                                 const std::vector<unsigned char>& includeSentry)
{
    ScannerHandle& handle = *scanner->GetHandle();
    const FileInputBufferLocation& loc = layer->GetFileInputBufferLoction();
    const std::string fileName = loc.GetOriFileName();
    const std::uint32_t lineNum = loc.GetOriLineNum();

    std::string name;
    scanner->GetIdBuf(name);
    Divuvazov::IdentifyInfo info;
    const bool found = macroTable.GetIdentify(name, info);
    bool result = false;
    std::uint64_t entry = IF_OPEN_GROUP;
    if (!(found && (info.typeMask & Divuvazov::IDENTIFY_DEFINED) != 0)) {
        result = true;
        // Nothing of the file came before: this may be its include guard.
        if ((bufferMask & Divuvazov::BUFFER_TOKENS_SCANNED) == 0 && includeSentry.empty()) {
            layer->SetIncludeSentry(name);
            // The index is the stack size before this directive's own push. With 2 entries on the
            // stack it is 2, the push below makes the size 3, and MacroEndif recognizes the
            // guard's own "#endif" by 2 == 3 - 1.
            layer->SetIfStackIdx(static_cast<std::uint32_t>(handle.IfStackSize()));
            entry = IF_GUARD_GROUP;
        }
    }

    bool enclosingEnabled = true;
    std::uint32_t enclosingPlatform = 0;
    GetCurBlockInfo(enclosingEnabled, enclosingPlatform);
    std::uint32_t bits = 0;
    if (ExprEvaluator::GetCondMacroExpandPlatformType(scanner, &macroTable, observer, info, name, bits) == -1) {
        return MACRO_FATAL;
    }
    Divuvazov::ConditionTruth truth = DefinedTruth(name, true);
    // A file's include guard that no platform decides is undefined wherever
    // the file is first read: a build that defines it before reads none of
    // the file, and the definitions the file makes are not undone for it.
    if (entry == IF_GUARD_GROUP && truth.canHold == Divuvazov::PLATFORM_ALL &&
        truth.canFail == Divuvazov::PLATFORM_ALL) {
        truth.canFail = 0;
    }
    Divuvazov::CondMacroLine line;
    SetIfDefMacroInfo(line, truth, lineNum, result);
    PushNewCondBlock(fileName, line, Divuvazov::IF_TYPE_IFNDEF, enclosingEnabled);
    // The entry goes on the stack after the index was stored from its size; pushing earlier would
    // shift the comparison in MacroEndif by one.
    handle.IfStackPush(entry);
    return CondMacroSkip(scanner, result) == -1 ? MACRO_FATAL : MACRO_TOKEN_LINE;
}

int ScanningScheduler::CondMacroSkip(TokenScanner* scanner, bool taken)
{
    // Whatever follows the name is dropped without a message; a block comment
    // that starts there goes as a whole, also when it ends on a later line.
    CondSkipText::DropRestOfDirectiveLine(*scanner->GetHandle());
    // With the rest of the line dropped, the next token has to be the line feed; another one fails
    // the run.
    if (scanner->ParseNextToken() == -1) {
        return -1;
    }
    if (scanner->GetCurToken() != Divuvazov::TOKEN_NEWLINE) {
        COND_ERROR("End of line expected following identifier.");
        return -1;
    }
    if (taken) {
        CondOutputResume();
        return 0;
    }
    return SkipFalseCondMacro(scanner) == -1 ? -1 : 0;
}

int ScanningScheduler::EndElseEndifLine(TokenScanner* scanner, bool expand, const char* message)
{
    ScannerHandle& handle = *scanner->GetHandle();
    // The rest is looked at as text, not as tokens: a label may hold what
    // no token rule takes ("#endif don't").
    const bool blank = CondSkipText::SkipBlanks(handle);
    // For "#endif FOO" the blanks end at "F", which is no line feed, so the warning is given and
    // the label dropped; a bare "#endif" passes silently. The end of the input is tested first
    // because there is no current character to compare then.
    if (!blank || (!CondSkipText::AtInputEnd(handle) && handle.InputBufferQworkFront() != '\n')) {
        COND_WARNING("%s", message);
        CondSkipText::DropRestOfDirectiveLine(handle);
    }
    return expand ? scanner->ParseNextToken() : scanner->ParseNextTokenWithoutExpand();
}

// A name other than the two special ones yields ELIF_EXPRESSION, also one that is no "#elif" at
// all, so the caller has to know already that it holds a directive of this family.
ScanningScheduler::ElifKind ScanningScheduler::ElifKindOf(const std::string& directive)
{
    if (directive == "elifdef") {
        return ELIF_DEFINED;
    }
    return directive == "elifndef" ? ELIF_NOT_DEFINED : ELIF_EXPRESSION;
}

// An expression goes through the evaluator; the other two kinds read one unexpanded name and look
// it up as "#ifdef" does. With valueUsed false a missing name still returns -1 but logs nothing,
// which leaves it to the caller whether that matters.
int ScanningScheduler::ElifCondStatus(TokenScanner* scanner, ElifKind kind, Divuvazov::ConditionTruth& truth,
                                      bool& result, bool valueUsed)
{
    if (kind == ELIF_EXPRESSION) {
        return MacroIfGetCondStatus(scanner, &macroTable, truth, result, valueUsed);
    }
    if (scanner->ParseNextTokenWithoutExpand() == -1) {
        return -1;
    }
    if (scanner->GetCurToken() != Divuvazov::TOKEN_IDENTIFIER) {
        if (valueUsed) {
            COND_ERROR("Identifier expected following #%s.", kind == ELIF_DEFINED ? "elifdef" : "elifndef");
        }
        return -1;
    }
    std::string name;
    scanner->GetIdBuf(name);
    Divuvazov::IdentifyInfo info;
    const bool defined = macroTable.GetIdentify(name, info) && (info.typeMask & Divuvazov::IDENTIFY_DEFINED) != 0;
    // Equality covers both kinds: for "#elifndef" and a defined name it compares true with false,
    // so the condition fails; for an undefined name it compares false with false and holds.
    result = defined == (kind == ELIF_DEFINED);
    std::uint32_t bits = 0;
    if (ExprEvaluator::GetCondMacroExpandPlatformType(scanner, &macroTable, observer, info, name, bits) == -1) {
        return -1;
    }
    truth = DefinedTruth(name, kind == ELIF_NOT_DEFINED);
    // As after "#ifdef", the rest of the line goes without a message.
    CondSkipText::DropRestOfDirectiveLine(*scanner->GetHandle());
    return scanner->ParseNextToken();
}

std::uint32_t ScanningScheduler::MacroElif(TokenScanner* scanner)
{
    return MacroElifOf(scanner, ELIF_EXPRESSION);
}

std::uint32_t ScanningScheduler::MacroElifdef(TokenScanner* scanner)
{
    return MacroElifOf(scanner, ELIF_DEFINED);
}

std::uint32_t ScanningScheduler::MacroElifndef(TokenScanner* scanner)
{
    return MacroElifOf(scanner, ELIF_NOT_DEFINED);
}

// Ends the group being taken. As it is reached from taken text, its own group is skipped whatever
// the condition says, and result is not looked at afterwards.
std::uint32_t ScanningScheduler::MacroElifOf(TokenScanner* scanner, ElifKind kind)
{
    ScannerHandle& handle = *scanner->GetHandle();
    const ScannerHandle::BufferPtr layer = handle.GetCurScannerFileInputBuffer();
    if (layer == nullptr) {
        return MACRO_FATAL;
    }
    CondOutputOff();
    if (handle.IfStackSize() == 0 || handle.IfStackTop() == IF_ELSE_AFTER_TAKEN || openBlocks.empty()) {
        COND_ERROR("#elif by itself.");
        return MACRO_FATAL;
    }
    if (handle.IfStackTop() == IF_ELSE_TAKEN) {
        ReportAfterElse("elif", true);
        return MACRO_FATAL;
    }
    // Asked before the condition is read, because the line feed behind it may end the file.
    if (!InnermostBlockInCurrentFile(handle)) {
        return MACRO_FATAL;
    }
    // A group before was taken: this one and the rest are skipped, but the
    // condition still gives the line its platform bits.
    bool result = false;
    if (SetElifCondMacroLine(layer, scanner, result, true, kind) == -1) {
        return MACRO_FATAL;
    }
    // The top entry is exchanged, so the depth stays the same. An IF_GUARD_GROUP entry is lost
    // here on purpose of the test in MacroEndif: a block with a further group no longer matches as
    // an include guard.
    handle.IfStackPop();
    handle.IfStackPush(IF_AFTER_TAKEN);
    return SkipFalseCondMacro(scanner) == -1 ? MACRO_FATAL : MACRO_TOKEN_LINE;
}

// Ends the group being taken and skips the "#else" group, since a group of the block has been
// used. The block checks come first, then the rest of the line is read, and only then is the
// record changed.
std::uint32_t ScanningScheduler::MacroElse(TokenScanner* scanner)
{
    ScannerHandle& handle = *scanner->GetHandle();
    const ScannerHandle::BufferPtr layer = handle.GetCurScannerFileInputBuffer();
    if (layer == nullptr) {
        return MACRO_FATAL;
    }
    // Taken before EndElseEndifLine reads the line feed and moves the location on.
    const std::uint32_t lineNum = layer->GetFileInputBufferLoction().GetOriLineNum();
    CondOutputOff();
    // Whether the block is this file's is decided before the line feed is
    // read, which may end the file.
    const bool byItself = handle.IfStackSize() == 0 || handle.IfStackTop() == IF_AFTER_TAKEN || openBlocks.empty();
    if (!byItself && !InnermostBlockInCurrentFile(handle)) {
        return MACRO_FATAL;
    }
    if (!byItself && handle.IfStackTop() == IF_ELSE_TAKEN) {
        ReportAfterElse("else", true);
        return MACRO_FATAL;
    }
    if (EndElseEndifLine(scanner, true, "End of line expected after #else.") == -1) {
        return MACRO_FATAL;
    }
    if (byItself) {
        COND_ERROR("#else by itself.");
        return MACRO_FATAL;
    }
    // A second "#else" of the block leaves the record as it was.
    if (openBlocks.back().SetElseLine(lineNum) == 0) {
        macroPlatforms.BeginGroup(openBlocks.back().GetElseLine().platformType);
    }
    handle.IfStackPop();
    handle.IfStackPush(IF_ELSE_AFTER_TAKEN);
    return SkipFalseCondMacro(scanner) == -1 ? MACRO_FATAL : MACRO_TOKEN_LINE;
}

// Closes the innermost block in a group that was being taken: checks that it belongs to this file,
// settles the include guard, takes the block off both stacks and leaves an empty line in the
// output.
std::uint32_t ScanningScheduler::MacroEndif(TokenScanner* scanner)
{
    ScannerHandle& handle = *scanner->GetHandle();
    if (handle.IfStackSize() == 0) {
        COND_ERROR("#endif by itself.");
        return MACRO_FATAL;
    }
    const ScannerHandle::BufferPtr layer = handle.GetCurScannerFileInputBuffer();
    if (layer == nullptr) {
        return MACRO_FATAL;
    }
    if (openBlocks.empty()) {
        COND_ERROR("#endif by itself.");
        return MACRO_FATAL;
    }
    if (!InnermostBlockInCurrentFile(handle)) {
        return MACRO_FATAL;
    }
    const std::uint32_t lineNum = layer->GetFileInputBufferLoction().GetOriLineNum();

    // The "#endif" of the file's include guard: the guarded text does not
    // count as text of the file.
    std::uint32_t result = MACRO_TOKEN_LINE;
    // All three tests are needed: the entry was opened as a guard, the layer still has its sentry,
    // and the depth is that of the guard. For a guard opened on an empty stack the index is 0 and
    // the size now 1, so 0 == 1 - 1 holds. The test has to run before the pop, which changes the
    // size.
    if (handle.IfStackTop() == IF_GUARD_GROUP && !layer->IncludeSentryEmpty() &&
        layer->GetIfStackIdx() == handle.IfStackSize() - 1) {
        layer->SetBufferMask(layer->GetBufferMask() & ~Divuvazov::BUFFER_TOKENS_SCANNED);
        // With MACRO_TOKEN_LINE the "#endif" itself would count as a token line of the file,
        // against the mask bit just cleared.
        result = MACRO_DONE;
    }
    handle.IfStackPop();
    // The block is closed before the line feed is read, while the file it was opened in is still
    // the current one.
    CloseInnermostBlock(lineNum);

    CondOutputOff();
    if (EndElseEndifLine(scanner, true, "End of line expected after #endif") == -1) {
        return MACRO_FATAL;
    }
    outputBuffer.TurnOn();
    // The directive's line feed was read with the output off, so it is written here and the line
    // stays as an empty one; the look-ahead character follows it, in that order.
    outputBuffer.Put('\n');
    if (!handle.InputBufferQworkEmpty()) {
        outputBuffer.Put(handle.InputBufferQworkFront());
    }
    return result;
}
