/*
 * The scheduler runs the preprocessor over one source file. It owns
 * everything one run needs: its copy of the settings, the file table, the
 * scanner handles, the macro table, the output buffer, the include search
 * list and the open conditional blocks. What the run finds (macro uses,
 * the files its includes enter, closed blocks, the end of the run) it
 * reports to its observer (EngineObserver.h), the architecture recorder,
 * which writes the ".json" result.
 *
 * The main loop reads the source token by token; a "#" at the start of a
 * line (or right after a processed directive) starts a directive, which is
 * dispatched by name through the process-wide table macroHandle.
 *
 * Directive handler results:
 *   0              done; the line counts as a token line of its file
 *   2              fatal; the run fails
 *   anything else  done; the line does not count as a token line
 *
 * The preprocessor's sources lie in stage folders under src/, each stage
 * built on the ones before it:
 *   base/        byte classes, markers, path and text helpers, log glue, the
 *                run's settings and its shell commands, the entry of the
 *                macro table with its platform and type bits
 *   input/       the file table, the input layers, the scanner handle and the
 *                ".i" output buffer it echoes into
 *   lex/         the tokenizer, literals, numbers, comments and white space
 *   macro/       the macro table, expansion, arguments, substitution,
 *                stringizing, _Pragma, the names of the __has_ operators
 *   expr/        the evaluator of #if and #elif conditions
 *   directives/  this scheduler: the directives, conditional blocks and
 *                skipping, includes, define and undef, output names, the
 *                interface of the run's observer
 *   search/      the include search
 *   host/        the host compiler's answers: include folders, predefined
 *                macros, the values of the __has_ operators, behind the
 *                interface base/HostAnswers.h that the entries of a run hand
 *                to the settings and the scheduler
 *   record/      the architecture recorder: the reported macro uses and
 *                closed blocks, the ".json" result
 *   api/         the C interface, the command line, the subject of one run
 * Only the C interface header is public (include/divuvazov/).
 *
 * The scheduler's own sources by concern:
 *   directives/ScanningScheduler.cpp          construction, InitScheduler, Process, Finish
 *   directives/ScanningSchedulerDispatch.cpp  the directive table, ParseMacro, MacroProcess
 *   directives/ScanningSchedulerLine.cpp      line, line markers, pragma, error, warning, ident
 *   directives/ScanningSchedulerPragmaGcc.cpp the GCC pragmas acted on
 *   directives/ScanningSchedulerInclude.cpp   include, include_next, import
 *   directives/ScanningSchedulerOutput.cpp    output names
 *   directives/ScanningSchedulerCond*.cpp     conditional directives
 *   directives/ScanningSchedulerSkip*.cpp     skipping of false groups
 *   directives/MacroScannerDefine*.cpp        define, undef, definition texts
 *   search/ScanningSchedulerIncludeSearch.cpp header search
 *   directives/MacroScannerDefineHost.cpp     the host's predefined macros
 *   directives/ScanningSchedulerHasOperators.cpp  the __has_ operators' answers
 */
#ifndef DIVUVAZOV_SCANNINGSCHEDULER_H
#define DIVUVAZOV_SCANNINGSCHEDULER_H

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/DivuvazovConfig.h"
#include "base/HostArchitectureFolders.h"
#include "input/FileInputBufferLogger.h"
#include "input/FileInputBufferLocation.h"
#include "input/FileInputBufferSmartLocNode.h"
#include "search/HeaderFileInfo.h"
#include "base/PlatformValue.h"
#include "macro/IdentifyLogger.h"
#include "macro/MacroPlatforms.h"
#include "input/ScannerHandle.h"
#include "input/ScannerPlace.h"
#include "directives/EngineObserver.h"
#include "directives/ScanningSchedulerHasOperators.h"
#include "input/ScannerOutputBuffer.h"

class CondMacroBlock;
class FileInputBuffer;
class MacroInPlaceExpander;
class TokenScanner;

namespace Divuvazov {
class FirstErrorNote;
class HostAnswers;
struct ScannerIO;
struct CondMacroLine;
}  // namespace Divuvazov

class ScanningScheduler {
public:
    using MacroHandler = std::uint32_t (ScanningScheduler::*)(TokenScanner*);
    using MacroHandleMap = std::map<std::string, MacroHandler>;
    using CondMacroBlockList = std::vector<CondMacroBlock>;

    // Handler results.
    static constexpr std::uint32_t MACRO_TOKEN_LINE = 0;
    static constexpr std::uint32_t MACRO_DONE = 1;
    static constexpr std::uint32_t MACRO_FATAL = 2;

    // The host's answers serve every run of the scheduler and outlive it.
    explicit ScanningScheduler(Divuvazov::HostAnswers& host);
    ScanningScheduler(const DivuvazovConfig& config, Divuvazov::HostAnswers& host);
    ~ScanningScheduler();
    ScanningScheduler(const ScanningScheduler&) = delete;
    ScanningScheduler& operator=(const ScanningScheduler&) = delete;

    void SetPreConfig(const DivuvazovConfig& config) { preConfig = config; }
    const DivuvazovConfig& GetPreConfig() const { return preConfig; }
    Divuvazov::HostAnswers& GetHostAnswers() const { return hostAnswers; }

    // The run: InitScheduler, then Process when it returned 0, then Finish
    // when Process returned 0. Each 0 or -1.
    int InitScheduler(std::string& srcFileName);
    int Process();
    int Finish();
    // After a Process that failed: the file and line where the reading
    // stood and the first ERROR line of the run ("a.h:12: reason"), as the
    // log's last line gives them; empty otherwise.
    const std::string& GetFailure() const { return failure; }

    // Where the run reports its macro uses, its closed blocks and its end
    // (the architecture recorder); without one nothing is recorded and
    // Finish writes no ".json" result.
    void SetObserver(Divuvazov::EngineObserver* engineObserver) { observer = engineObserver; }

    IdentifyLogger& GetMacroTable() { return macroTable; }
    FileInputBufferLogger& GetFileTable() { return fileTable; }
    const std::vector<std::string>& GetSearchPaths() const { return searchPaths; }
    std::int32_t GetSysPathStart() const { return sysPathStart; }

    // The path of the ".i" (extension ".i") or ".json" output.
    std::string GetOutputFileName(const std::string& extension) const;
    // The same for any settings: next to the source without an output
    // folder, in the output folder otherwise.
    static std::string OutputFileNameFor(const DivuvazovConfig& config, const std::string& extension);

    // ---- Main loop and dispatch ----
    int FileProcessLoop(TokenScanner& scanner);
    int ParseMacro(TokenScanner* scanner);
    int MacroProcess(TokenScanner* scanner);
    std::uint32_t MacroDefault(TokenScanner* scanner);
    void SetScannerBufferTokenStatus();
    // A directive line among the arguments of a call in running text, its
    // "#" current: processed as the main loop would, except that it ends
    // at the start of the next line (0), or fails (-1).
    int RunDirectiveInArguments(TokenScanner* scanner);

    // Helpers for the handlers.
    int ParseRestOfLine(TokenScanner& scanner);       // with expansion, to the newline
    int CyclicParseNextToken(TokenScanner* scanner);  // without expansion, to the newline
    int IsNextRightParen(TokenScanner* scanner);
    void ParseCmdMacroHandleInit(Divuvazov::ScannerIO& io, MacroInPlaceExpander& macros);

    // ---- ident, line, line markers, pragma, error, warning ----
    std::uint32_t MacroIdent(TokenScanner* scanner);
    std::uint32_t MacroLine(TokenScanner* scanner);
    std::uint32_t MacroPragma(TokenScanner* scanner);
    std::uint32_t MacroError(TokenScanner* scanner);
    std::uint32_t MacroWarning(TokenScanner* scanner);
    // The rest of an "#error" or "#warning" line as raw bytes, without its
    // line end (taken or skipped), with gcc's warning on a literal it
    // leaves open.
    static std::string ReadMessageLine(ScannerHandle& handle);
    // The line number of the next line is number, as "#line" or a line
    // marker (lineMarker) sets it; then the file name, if one follows.
    std::uint32_t ResetLineFileMark(TokenScanner* scanner, bool lineMarker, std::uint32_t number);
    std::uint32_t ResetFileNameMark(TokenScanner* scanner, bool lineMarker);
    int MacroPragmaOnce(TokenScanner* scanner);
    // The pragmas of the GCC namespace (ScanningSchedulerPragmaGcc.cpp):
    // poison, warning, error, dependency and system_header are acted on and
    // their lines blanked (0), or fail the run (-1); any other one stays in
    // the output (1).
    int MacroPragmaGcc(TokenScanner* scanner);
    int PragmaPoison(TokenScanner* scanner);
    int PragmaDiagnostic(TokenScanner* scanner, bool isError);
    int PragmaDependency(TokenScanner* scanner);
    int PragmaSystemHeader(TokenScanner* scanner);

    // ---- include, include_next, import ----
    // The include search list from the settings and the outputs of the two
    // folder queries (DivuvazovConfig::AddSysIncludePaths).
    void DisposeIncFilePaths(const Divuvazov::ShellCommandResult& cRun, bool cStarted,
                             const Divuvazov::ShellCommandResult& cppRun, bool cppStarted);
    std::uint32_t MacroInclude(TokenScanner* scanner);
    std::uint32_t MacroIncludeNext(TokenScanner* scanner);
    std::uint32_t MacroImport(TokenScanner* scanner);
    int ParseIncludeFile(Divuvazov::IncludeMacroType kind, TokenScanner* scanner);
    int DisposeIncFileName(ScannerHandle& handle, TokenScanner* scanner, Divuvazov::HeaderFileInfo& info);
    int OpenIncludeFile(Divuvazov::IncludeMacroType kind, Divuvazov::FileBufferStatusType& status,
                        Divuvazov::HeaderFileInfo& info, std::shared_ptr<FileInputBufferSmartLocNode>& node);
    FileInputBuffer* GetIncludeFile(Divuvazov::IncludeMacroType kind, Divuvazov::FileBufferStatusType& status,
                                    Divuvazov::HeaderFileInfo& info);
    void HeaderPathIndexUpdate(Divuvazov::HeaderFileInfo& info, bool includeNext,
                               Divuvazov::FileBufferStatusType& status);
    void OutputIncludeTrace(const std::string& requestedName, std::shared_ptr<FileInputBufferSmartLocNode>& node);
    // Whether an include line (include_next: an include_next line) of the
    // current file would find the header; nothing is read or entered in the
    // file table. The answer of __has_include and __has_include_next.
    bool HasIncludeFile(const std::string& name, bool angleForm, bool includeNext);
    // The path of the header that such an include line would read; empty
    // when there is none.
    std::string FindIncludeFilePath(const std::string& name, bool angleForm, bool includeNext);

    // ---- define, undef, definition texts, host predefined macros ----
    std::uint32_t MacroDefine(TokenScanner* scanner);
    std::uint32_t MacroUndef(TokenScanner* scanner);
    int ParseMacroParam(TokenScanner& scanner, bool& variadic, std::vector<std::string>& params);
    int MacroOneParam(TokenScanner& scanner, bool& variadic, std::vector<std::string>& params);
    static bool IsParamDefined(const std::vector<std::string>& params, const std::string& name);
    int MacroDefAdd(const std::string& name, const std::vector<std::string>& params, const std::string& text,
                    std::uint32_t typeMask);
    int ParseCmdMacro(const std::string& text);
    int ParseCmdMacroText(TokenScanner& scanner, bool& objectLike, bool& variadic,
                          std::vector<std::string>& params, std::string& text);
    static int ProcessMacroCmdString(const std::string& text, std::size_t quotePos, std::set<std::string>& texts);
    static int GetMacroCmdResult(const std::string& text, const std::string& command, std::string& output);
    // The host's predefined macros in C, or in C++ for isCpp, as texts.
    static int GetSysPreDefined(std::set<std::string>& texts, bool isCpp, Divuvazov::HostAnswers& host);
    // The same from the host's listing, asked by the caller.
    static int GetSysPreDefined(std::set<std::string>& texts, bool isCpp, const Divuvazov::ShellCommandResult& run,
                                bool started);

    // ---- Conditional directives (ScanningSchedulerCond*.cpp) ----
    // The rows of the directive table; the block's other members come with
    // their code.
    std::uint32_t MacroIf(TokenScanner* scanner);
    std::uint32_t MacroIfdef(TokenScanner* scanner);
    std::uint32_t MacroIfndef(TokenScanner* scanner);
    std::uint32_t MacroElse(TokenScanner* scanner);
    std::uint32_t MacroElif(TokenScanner* scanner);
    std::uint32_t MacroElifdef(TokenScanner* scanner);
    std::uint32_t MacroElifndef(TokenScanner* scanner);
    std::uint32_t MacroEndif(TokenScanner* scanner);
    // ---- end of conditional directives ----

    // ==== Conditional blocks and false groups (ScanningSchedulerCond*.cpp, ScanningSchedulerSkip*.cpp) ====
    // Block records: openBlocks holds the blocks whose "#endif" is still to
    // come (innermost last); a closed block goes to the observer at its
    // "#endif". ifType arguments are Divuvazov::IfType values, kind
    // arguments Divuvazov::MacroType values (CondMacroBlock.h).
    std::uint32_t IfndefFindMacro(TokenScanner* scanner, const ScannerHandle::BufferPtr& layer,
                                  std::uint64_t bufferMask, const std::vector<unsigned char>& includeSentry);
    // What "#if" and "#ifdef" take in before their condition: the enclosing
    // block's state and where the directive stands. layer holds the
    // directive's layer until the directive is done, also when the line end
    // ends its file.
    struct CondGroupStart {
        ScannerHandle::BufferPtr layer;
        bool enclosingEnabled = true;
        std::uint32_t enclosingPlatform = 0;
        std::string fileName;
        std::uint32_t lineNum = 0;
    };
    // The first steps of "#if" and "#ifdef": fills start, makes the layer the
    // directive stands in the directive's layer, marks it as holding tokens
    // and turns output off. false when there is no layer.
    bool BeginCondGroup(TokenScanner* scanner, CondGroupStart& start);
    // Ends an "#ifdef" or "#ifndef" line and takes or skips its group: 0 or -1.
    int CondMacroSkip(TokenScanner* scanner, bool taken);
    // Ends an "#else" or "#endif" line: text after the directive name
    // ("#endif FOO" of legacy code) is passed over with a WARNING of the
    // message. Then reads the line feed, with or without expansion: 0, or
    // -1 when the tokenizer fails.
    int EndElseEndifLine(TokenScanner* scanner, bool expand, const char* message);
    // textEnabled and platformType of the innermost open block / of the one
    // under it; true and 0 when there is none.
    void GetCurBlockInfo(bool& textEnabled, std::uint32_t& platformType) const;
    void GetPreviousBlockInfo(bool& textEnabled, std::uint32_t& platformType) const;
    // valueUsed false: the condition of an "#elif" after a taken group,
    // whose value nothing uses (see ExprEvaluatorInfo::valueUnused).
    int MacroIfGetCondStatus(TokenScanner* scanner, IdentifyLogger* table, Divuvazov::ConditionTruth& truth,
                             bool& result, bool valueUsed = true);
    // Where the condition of a directive line can hold and fail; its block
    // makes the group's label of it (CondMacroBlock).
    static void SetExprPlatform(Divuvazov::CondMacroLine& line, const Divuvazov::ConditionTruth& truth);
    // Where defined(name) can hold and fail, for "#ifdef" (complemented for
    // "#ifndef").
    Divuvazov::ConditionTruth DefinedTruth(const std::string& name, bool negated) const;
    void SetIfDefMacroInfo(Divuvazov::CondMacroLine& line, const Divuvazov::ConditionTruth& truth,
                           std::uint32_t lineNum, bool result) const;
    // The condition of an "#elif" line: an expression, or, for "#elifdef"
    // and "#elifndef", whether the name that follows is defined.
    enum ElifKind : std::uint32_t { ELIF_EXPRESSION, ELIF_DEFINED, ELIF_NOT_DEFINED };
    static ElifKind ElifKindOf(const std::string& directive);
    // Reads the condition of an "#elif" line of that kind up to and with its
    // line feed: result, and the platform bits of the condition. 0, or -1
    // (after an ERROR line only when valueUsed).
    int ElifCondStatus(TokenScanner* scanner, ElifKind kind, Divuvazov::ConditionTruth& truth, bool& result,
                       bool valueUsed);
    // The "#elif" line of each kind in text being taken.
    std::uint32_t MacroElifOf(TokenScanner* scanner, ElifKind kind);
    // afterTaken: a group of the block was taken, so the condition's value
    // is not used: as with gcc it cannot fail the run, and a condition that
    // does not evaluate records the line without platform bits of its own.
    int SetElifCondMacroLine(const ScannerHandle::BufferPtr& layer, TokenScanner* scanner, bool& result,
                             bool afterTaken = false, ElifKind kind = ELIF_EXPRESSION);
    void PushNewCondBlock(const std::string& fileName, const Divuvazov::CondMacroLine& line, std::uint32_t ifType,
                          bool enabled);
    // At the end of the input: 0, or -1 after an ERROR line for a block that
    // was opened and never closed. The run must fail then (before Finish).
    int CheckCondBlocksClosed();

    // Skipping a group that is not taken: 0 or -1.
    int SkipFalseCondMacro(TokenScanner* scanner);
    // One directive met while skipping: 1 stop skipping, 0 go on, -1 failure.
    int CheckCondMacroValid(TokenScanner* scanner, std::uint64_t level);
    static std::uint32_t GetCondMacroType(const std::string& name);
    int MacroElifCondValid(TokenScanner* scanner, std::uint64_t level, ElifKind kind);
    int MacroElseCondValid(TokenScanner* scanner, std::uint64_t level);
    int MacroBlockPop(TokenScanner* scanner);
    // The output on again after the skip of a group; the first token after
    // the directive line is read (not among a call's arguments): 1, or -1.
    int ResumeAfterSkip(TokenScanner* scanner);
    int SetMacroPlatformType(TokenScanner* scanner);
    // "#undef" in a group that is not taken: the name is undefined on the
    // group's platforms.
    void SkippedUndef(TokenScanner* scanner);

    // What the macros can be on each platform (MacroPlatforms.h).
    const Divuvazov::MacroPlatforms& GetMacroPlatforms() const { return macroPlatforms; }
    // A file entered by an include line of includer, or one the host does
    // not read again: the definitions kept for the latter are made again in
    // the group of the include line.
    void PlatformsFileEntered(const std::string& file, const std::string& includer);
    void PlatformsFileSkipped(const std::string& file, const std::string& includer);
    // A system header of the host's own architecture (HostArchitectureFolders.h):
    // what it defines describes the host alone and constrains no platform.
    bool DefinesForHostOnly(const FileInputBufferLocation& location) const
    {
        return location.IsSysFile() && hostFolders.Holds(location.GetOriFileName());
    }

private:
    // Makes the kept definitions of file again in the current group, and
    // those of the files it included, each once.
    void ReplayFileDefinitions(const std::string& file, std::set<std::string>& done);
    // A group nested in a skipped group opens (label: 0 for "#if 0", else
    // the skipped group's), gets its "#elif" or "#else", closes.
    void SkippedBlockOpen(bool never);
    void SkippedBlockGroup(bool isElse);
    void SkippedBlockClose();

    void CondOutputOff();
    void CondOutputResume();
    // Closes the innermost open block with its "#endif" line.
    void CloseInnermostBlock(std::uint32_t lineNum);
    // False, after an ERROR line, when the innermost open block was opened
    // in a file that has ended: a block is closed in its own file.
    bool InnermostBlockInCurrentFile(const ScannerHandle& handle);
    void ReportUnclosedBlock(const CondMacroBlock& block);
    // gcc's error on an "#elif" or "#else" after the block's "#else", with
    // the line the conditional began at when the block is the innermost
    // one recorded (a group nested in skipped text has no record).
    void ReportAfterElse(const char* directive, bool innermostBlock);
    // "FILE:LINE" where the reading stands (the source at the end of input).
    std::string ReadingPlace() const;
    // Logs where a failed Process stopped, with its reason (GetFailure).
    void ReportFailurePlace(const Divuvazov::FirstErrorNote& reason);

    // The file layer of each block of openBlocks, in parallel with it, and
    // the layer of the opening directive being handled.
    std::vector<std::weak_ptr<ScannerInputBuffer>> openBlockLayers;
    std::weak_ptr<ScannerInputBuffer> directiveLayer;

public:
    // ==== end of conditional blocks and false groups ====

    // The directive table, built when the library is loaded.
    static const MacroHandleMap macroHandle;

private:
    // The directive-line blanking of several handlers: output off and its
    // cached line dropped / output on, a line feed and the current character.
    void BlankLineStart();
    void BlankLineEnd();
    // Writes the handle's current character (the look-ahead taken while the
    // output was off), unless the input is exhausted.
    void PutCurrentChar();

    DivuvazovConfig preConfig;
    Divuvazov::HostAnswers& hostAnswers;
    FileInputBufferLogger fileTable;
    // The __has_ questions found in the files read so far.
    HasOperatorQuestionsSeen hasOperatorQuestions;
    // The answers of the __has_ operators that running text expands, the
    // same the conditions get.
    ScanningSchedulerHasOperators textHasOperators{*this, hasOperatorQuestions};
    ScannerHandle scannerHandle;
    ScannerHandle cmdScannerHandle;
    IdentifyLogger macroTable;
    Divuvazov::MacroPlatforms macroPlatforms;
    Divuvazov::HostArchitectureFolders hostFolders;
    // For each block nested in skipped text: whether it has had "#else".
    std::vector<bool> skippedElse;
    ScannerOutputBuffer outputBuffer;
    bool outputWhole = false;  // Finish has written the whole ".i" file
    std::string failure;  // GetFailure
    // Where the directive being handled stands (ParseMacro); empty outside one.
    Divuvazov::ScannerPlace directivePlace;
    std::vector<std::string> searchPaths;
    std::int32_t sysPathStart = 0;
    CondMacroBlockList openBlocks;
    // Where the "#define" being entered stands, taken before its line is
    // read: a definition on a file's last line ends the file's layer.
    FileInputBufferLocation defineLocation;
    bool hasDefineLocation = false;
    Divuvazov::EngineObserver* observer = nullptr;
    // RunDirectiveInArguments is running: directives end at the start of
    // the next line, without reading its first token.
    bool directiveInArguments = false;
};

#endif /* DIVUVAZOV_SCANNINGSCHEDULER_H */
