/*
 * The run of one source file: construction, InitScheduler, Process with the
 * main loop, Finish, and the small helpers that the directive handlers share.
 */
#include "directives/ScanningScheduler.h"

#include "directives/CondMacroBlock.h"
#include "base/Divuvazov.h"
#include "base/DivuvazovConfigShell.h"
#include "base/HostAnswers.h"
#include "directives/ScanningSchedulerLog.h"
#include "input/ScannerPlace.h"
#include "input/FileInputBuffer.h"
#include "macro/MacroInPlaceExpander.h"
#include "macro/MacroScanner.h"
#include "lex/TokenScanner.h"

ScanningScheduler::ScanningScheduler(Divuvazov::HostAnswers& host) : hostAnswers(host)
{
    macroTable.SetPlatforms(&macroPlatforms);
}

ScanningScheduler::ScanningScheduler(const DivuvazovConfig& config, Divuvazov::HostAnswers& host)
    : preConfig(config), hostAnswers(host)
{
    macroTable.SetPlatforms(&macroPlatforms);
}

ScanningScheduler::~ScanningScheduler()
{
    // A run that ended without its Finish (an exception) leaves no ".i".
    if (!outputWhole) {
        outputBuffer.Discard();
    }
}

int ScanningScheduler::InitScheduler(std::string& srcFileName)
{
    if (srcFileName.empty()) {
        SCHED_INFO("Preprocess file is empty!");
        return -1;
    }
    // The host compiler's listings are independent: they run at the
    // same time, their outputs are used in the order of a run. They are the
    // same for every run of the process while the compiler stays the same,
    // so a batch of runs pays for them once.
    const bool isCpp = Divuvazov::CheckCppSrcFileName(srcFileName);
    Divuvazov::HostListing cFolders;
    Divuvazov::HostListing cppFolders;
    Divuvazov::HostListing predefined;
    Divuvazov::HostListing targets;
    hostAnswers.RunListings(isCpp, cFolders, cppFolders, predefined, targets);
    hostFolders.SetTargetNames(targets.started ? targets.run.output : std::string());
    DisposeIncFilePaths(cFolders.run, cFolders.started, cppFolders.run, cppFolders.started);
    SCHED_INFO("Preprocess file: %s.", srcFileName.c_str());

    FileInputBuffer* source = fileTable.SearchSourceFile(srcFileName);
    if (source == nullptr || !source->ReadFileData()) {
        return -1;
    }

    // The source is named by its path as the caller spelled it, when given
    // (see DivuvazovConfig::GetSrcFileSpelling).
    const std::string& spelling = preConfig.GetSrcFileSpelling();
    const bool spelled = !spelling.empty() && preConfig.GetSrcFileName() == srcFileName;
    macroTable.init();
    // The name of the source, wherever it is used.
    Divuvazov::IdentifyInfo baseFile;
    baseFile.typeMask = Divuvazov::IDENTIFY_DEFINED | Divuvazov::IDENTIFY_PREDEFINED;
    baseFile.substitutionText = ScannerHandle::QuoteFileName(spelled ? spelling : source->GetFileName());
    macroTable.AddIdentify("__BASE_FILE__", baseFile);

    std::set<std::string> definitions = preConfig.GetPreDefineMacros();
    GetSysPreDefined(definitions, isCpp, predefined.run, predefined.started);
    for (const std::string& text : definitions) {
        if (ParseCmdMacro(text) == -1) {
            return -1;
        }
    }
    macroTable.AddHasOperators();
    macroTable.SetHasOperatorAnswers(&textHasOperators);

    std::string outputName = GetOutputFileName(".i");
    outputBuffer.Init(&scannerHandle, preConfig.GetGccFormat());
    if (!outputBuffer.Start(outputName)) {
        return -1;
    }

    scannerHandle.SetScannerHandleType(Divuvazov::SCANNER_FILE_HANDLE);
    scannerHandle.Init();
    scannerHandle.SetScannerOutputBuffer(&outputBuffer);
    if (scannerHandle.FileInputBufferPush(source, Divuvazov::FILE_BUFFER_USER, -1, nullptr,
                                          spelled ? &spelling : nullptr) == -1) {
        outputBuffer.Discard();
        return -1;
    }
    return 0;
}

namespace {
// The directives among the arguments of calls in the run's source text.
class RunArgumentDirectives final : public Divuvazov::ArgumentDirectives {
public:
    RunArgumentDirectives(ScanningScheduler& scheduler, TokenScanner& scanner)
        : scheduler(scheduler), scanner(scanner)
    {
    }
    int RunDirective() override { return scheduler.RunDirectiveInArguments(&scanner); }

private:
    ScanningScheduler& scheduler;
    TokenScanner& scanner;
};
}  // namespace

int ScanningScheduler::Process()
{
    MacroInPlaceExpander macros(&macroTable, observer);
    Divuvazov::ScannerIO io;
    io.scannerHandle = &scannerHandle;
    io.macros = &macros;
    TokenScanner scanner(&io);
    RunArgumentDirectives argumentDirectives(*this, scanner);
    macros.SetArgumentDirectives(&argumentDirectives);
    Divuvazov::FirstErrorNote reason([this] { return ReadingPlace(); });
    // A run that fails part way leaves no ".i" file.
    if (scanner.ParseNextToken() == -1 || FileProcessLoop(scanner) != 0) {
        ReportFailurePlace(reason);
        outputBuffer.Discard();
        return -1;
    }
    return 0;
}

std::string ScanningScheduler::ReadingPlace() const
{
    // The directive being handled (which may have read its file out, as an
    // include on the last line does), else the file being read and its
    // line; at the end of the input, the source.
    const Divuvazov::ScannerPlace place =
        directivePlace.file.empty() ? Divuvazov::PlaceOf(scannerHandle) : directivePlace;
    if (place.file.empty()) {
        return preConfig.GetSrcFileName();
    }
    return Divuvazov::PlaceText(place);
}

void ScanningScheduler::ReportFailurePlace(const Divuvazov::FirstErrorNote& reason)
{
    // Where the reading stood at the first error; without one, where it
    // stopped.
    const std::string place = reason.Place().empty() ? ReadingPlace() : reason.Place();
    failure = place + ": " + (reason.Text().empty() ? std::string("preprocessing failed") : reason.Text());
    SCHED_ERROR("The run stops at %s", failure.c_str());
}

int ScanningScheduler::FileProcessLoop(TokenScanner& scanner)
{
    for (;;) {
        Divuvazov::TokenType token = scanner.GetCurToken();
        if (token == Divuvazov::TOKEN_EOF) {
            // A block left open by its file fails the run.
            return CheckCondBlocksClosed();
        }
        // A "#" that a macro expansion produced, or that follows one on its
        // line, is text.
        if (token == Divuvazov::TOKEN_HASH && !scanner.ExpandedOnLine()) {
            int result = ParseMacro(&scanner);
            if (result == -1) {
                return -1;
            }
            if (result == 1) {
                SetScannerBufferTokenStatus();
            }
            continue;  // the directive has moved the tokenizer on
        }
        if (token != Divuvazov::TOKEN_NEWLINE) {
            SetScannerBufferTokenStatus();
            if (ParseRestOfLine(scanner) == -1) {
                return -1;
            }
        }
        if (scanner.ParseNextToken() == -1) {
            return -1;
        }
    }
}

int ScanningScheduler::Finish()
{
    if (outputBuffer.Finish() != 0) {
        return -1;
    }
    outputWhole = true;
    if (observer == nullptr) {
        return 0;
    }
    return observer->RunFinished(GetOutputFileName(".json"), fileTable);
}

void ScanningScheduler::SetScannerBufferTokenStatus()
{
    const ScannerHandle::BufferPtr& layer = scannerHandle.GetCurScannerFileInputBuffer();
    if (layer != nullptr) {
        layer->SetBufferMask(Divuvazov::BUFFER_TOKENS_SCANNED);
    }
}

int ScanningScheduler::ParseRestOfLine(TokenScanner& scanner)
{
    while (scanner.GetCurToken() != Divuvazov::TOKEN_NEWLINE && scanner.GetCurToken() != Divuvazov::TOKEN_EOF) {
        if (scanner.ParseNextToken() == -1) {
            return -1;
        }
    }
    return 0;
}

int ScanningScheduler::CyclicParseNextToken(TokenScanner* scanner)
{
    while (scanner->GetCurToken() != Divuvazov::TOKEN_NEWLINE && scanner->GetCurToken() != Divuvazov::TOKEN_EOF) {
        if (scanner->ParseNextTokenWithoutExpand() == -1) {
            return -1;
        }
    }
    return 0;
}

int ScanningScheduler::IsNextRightParen(TokenScanner* scanner)
{
    if (scanner->ParseNextTokenWithoutExpand() == -1) {
        return -1;
    }
    if (scanner->GetCurToken() != Divuvazov::TOKEN_RPAREN) {
        SCHED_ERROR("')' expected after ...");
        return -1;
    }
    return 0;
}

void ScanningScheduler::ParseCmdMacroHandleInit(Divuvazov::ScannerIO& io, MacroInPlaceExpander& macros)
{
    io.scannerHandle = &cmdScannerHandle;
    io.macros = &macros;
}

void ScanningScheduler::BlankLineStart()
{
    outputBuffer.TurnOff();
    outputBuffer.ClearCache();
}

void ScanningScheduler::BlankLineEnd()
{
    outputBuffer.TurnOn();
    outputBuffer.Put('\n');
    PutCurrentChar();
}

void ScanningScheduler::PutCurrentChar()
{
    // At the end of the input there is no character to hand on.
    if (!scannerHandle.InputBufferQworkEmpty()) {
        outputBuffer.Put(scannerHandle.InputBufferQworkFront());
    }
}
