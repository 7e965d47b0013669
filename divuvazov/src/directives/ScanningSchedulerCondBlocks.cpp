// The records of the conditional blocks: opening, the "#elif" and "#ifdef"
// lines with their platform types, closing (the closed block goes to the
// run's observer), and the check that every block is closed in its own file.
#include <string>
#include <vector>

#include "directives/CondMacroBlock.h"
#include "base/IdentifyInfo.h"
#include "directives/ScanningScheduler.h"
#include "directives/ScanningSchedulerCondLog.h"
#include "lex/TokenScanner.h"

namespace {

const char* OpeningDirective(Divuvazov::IfType type)
{
    switch (type) {
        case Divuvazov::IF_TYPE_IFDEF:
            return "ifdef";
        case Divuvazov::IF_TYPE_IFNDEF:
            return "ifndef";
        default:
            return "if";
    }
}

}  // namespace

void ScanningScheduler::GetCurBlockInfo(bool& textEnabled, std::uint32_t& platformType) const
{
    if (openBlocks.empty()) {
        textEnabled = true;
        platformType = 0;
        return;
    }
    textEnabled = openBlocks.back().IsTextEnabled();
    platformType = openBlocks.back().GetPlatformType();
}

void ScanningScheduler::GetPreviousBlockInfo(bool& textEnabled, std::uint32_t& platformType) const
{
    if (openBlocks.size() < 2) {
        textEnabled = true;
        platformType = 0;
        return;
    }
    const CondMacroBlock& previous = openBlocks[openBlocks.size() - 2];
    textEnabled = previous.IsTextEnabled();
    platformType = previous.GetPlatformType();
}

void ScanningScheduler::SetIfDefMacroInfo(Divuvazov::CondMacroLine& line, const Divuvazov::ConditionTruth& truth,
                                          std::uint32_t lineNum, bool result) const
{
    line.lineNum = lineNum;
    line.condResult = result;
    SetExprPlatform(line, truth);
}

int ScanningScheduler::SetElifCondMacroLine(const ScannerHandle::BufferPtr& layer, TokenScanner* scanner,
                                            bool& result, bool afterTaken, ElifKind kind)
{
    if (openBlocks.empty()) {
        COND_ERROR("#elif by itself.");
        return -1;
    }
    Divuvazov::CondMacroLine line;
    line.lineNum = layer->GetFileInputBufferLoction().GetOriLineNum();
    // The condition is read where no earlier group of the block was taken.
    macroPlatforms.EndGroup();
    Divuvazov::ConditionTruth truth;
    result = false;
    if (ElifCondStatus(scanner, kind, truth, result, !afterTaken) == -1) {
        if (!afterTaken) {
            return -1;
        }
        // The skip that follows reads past the rest of the line, unless the
        // condition's reading has already ended it.
        result = false;
        truth = Divuvazov::ConditionTruth();
    }
    CondMacroBlock& block = openBlocks.back();
    bool earlierTaken = block.GetStartLine().condResult;
    for (const Divuvazov::CondMacroLine& elif : block.GetElifLine()) {
        earlierTaken = earlierTaken || elif.condResult;
    }
    line.condResult = result && block.IsBlockEnabled() && !earlierTaken;
    SetExprPlatform(line, truth);
    if (block.SetElifLine(line) == 0) {
        macroPlatforms.BeginGroup(block.GetElifLine().back().platformType);
    }
    return 0;
}

void ScanningScheduler::PushNewCondBlock(const std::string& fileName, const Divuvazov::CondMacroLine& line,
                                         std::uint32_t ifType, bool enabled)
{
    CondMacroBlock block;
    if (openBlocks.empty()) {
        block.SetIsTopMacroBlock(true);
    }
    block.SetEnclosingPlatform(macroPlatforms.CurrentLabel());
    block.SetStartLine(fileName, static_cast<Divuvazov::IfType>(ifType), line, enabled);
    macroPlatforms.OpenBlock();
    macroPlatforms.BeginGroup(block.GetStartLine().platformType);
    openBlocks.push_back(block);
    // The layer of the directive itself: reading its line feed may already
    // have moved the input on to the includer.
    std::weak_ptr<ScannerInputBuffer> layer = directiveLayer;
    if (layer.expired()) {
        layer = scannerHandle.GetCurScannerFileInputBuffer();
    }
    openBlockLayers.push_back(layer);
    directiveLayer.reset();
}

void ScanningScheduler::CloseInnermostBlock(std::uint32_t lineNum)
{
    if (openBlocks.empty()) {
        return;
    }
    openBlocks.back().SetEndLine(lineNum);
    macroPlatforms.CloseBlock(openBlocks.back().NoGroupPlatforms());
    if (observer != nullptr) {
        observer->ConditionalBlockClosed(openBlocks.back());
    }
    openBlocks.pop_back();
    if (!openBlockLayers.empty()) {
        openBlockLayers.pop_back();
    }
}

void ScanningScheduler::ReportUnclosedBlock(const CondMacroBlock& block)
{
    // Named where the conditional began, as gcc names it.
    Divuvazov::NameNextErrorAt({block.GetBlockFileName(), block.GetBlockStartLine()});
    COND_ERROR("#%s at %s:%u has no #endif in its file.", OpeningDirective(block.GetIfType()),
               block.GetBlockFileName().c_str(), block.GetBlockStartLine());
}

bool ScanningScheduler::InnermostBlockInCurrentFile(const ScannerHandle& handle)
{
    if (openBlocks.empty() || openBlockLayers.empty()) {
        return true;
    }
    const ScannerHandle::BufferPtr opened = openBlockLayers.back().lock();
    if (opened != nullptr && opened == handle.GetCurScannerFileInputBuffer()) {
        return true;
    }
    ReportUnclosedBlock(openBlocks.back());
    return false;
}

int ScanningScheduler::CheckCondBlocksClosed()
{
    if (openBlocks.empty()) {
        return 0;
    }
    ReportUnclosedBlock(openBlocks.back());
    return -1;
}
