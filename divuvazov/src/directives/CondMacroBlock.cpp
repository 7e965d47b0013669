#include "directives/CondMacroBlock.h"

#include "base/IdentifyInfo.h"

std::uint32_t CondMacroBlock::GroupPlatform(std::uint32_t conditionSet, std::uint32_t enclosing)
{
    conditionSet &= Divuvazov::PLATFORM_ALL;
    if (conditionSet == 0 || conditionSet == Divuvazov::PLATFORM_ALL) {
        return enclosing;
    }
    return enclosing == 0 ? conditionSet : conditionSet & enclosing;
}

bool CondMacroBlock::AnyEarlierGroupTaken() const
{
    if (startLine.condResult) {
        return true;
    }
    for (const Divuvazov::CondMacroLine& elif : elifLines) {
        if (elif.condResult) {
            return true;
        }
    }
    return false;
}

int CondMacroBlock::SetStartLine(const std::string& fileName, Divuvazov::IfType type,
                                 const Divuvazov::CondMacroLine& line, bool enabled)
{
    blockFileName = fileName;
    ifType = type;
    startLine = line;
    if ((line.platformType & Divuvazov::PLATFORM_ALL) != 0) {
        startLine.platformRelated = true;
    }
    blockEnabled = enabled;
    textEnabled = enabled && line.condResult;
    platformType = line.platformType;
    blockStatus = Divuvazov::BLOCK_IN_IF;
    return 0;
}

int CondMacroBlock::SetElifLine(const Divuvazov::CondMacroLine& line)
{
    if (elseLine.lineNum != 0 || endLine.lineNum != 0) {
        return -1;
    }
    textEnabled = blockEnabled && line.condResult && !AnyEarlierGroupTaken();
    elifLines.push_back(line);
    blockStatus = Divuvazov::BLOCK_IN_ELIF;
    platformType = line.platformType;
    return 0;
}

int CondMacroBlock::SetElseLine(std::uint32_t lineNum)
{
    if (elseLine.lineNum != 0 || endLine.lineNum != 0) {
        return -1;
    }
    const bool taken = blockEnabled && !AnyEarlierGroupTaken();
    textEnabled = taken;
    elseLine.lineNum = lineNum;
    elseLine.condResult = taken;

    // The else group belongs to the platforms that the earlier groups do not
    // name, within the enclosing group's; without platform-related groups it
    // has the enclosing group's platform. Where the earlier groups name all
    // of the enclosing platforms, they test features within them, and the
    // else group is taken on those platforms when the features are missing.
    std::uint32_t named = startLine.platformType;
    for (const Divuvazov::CondMacroLine& elif : elifLines) {
        named |= elif.platformType;
    }
    std::uint32_t rest = 0;
    if ((named & Divuvazov::PLATFORM_ALL) != 0) {
        rest = named ^ Divuvazov::PLATFORM_ALL;
    }
    if (enclosingPlatform != 0) {
        rest &= enclosingPlatform;
        if (rest == 0) {
            rest = enclosingPlatform;
        }
    }
    elseLine.platformType = rest;
    platformType = rest;
    blockStatus = Divuvazov::BLOCK_IN_ELSE;
    return 0;
}

int CondMacroBlock::SetEndLine(std::uint32_t lineNum)
{
    if (startLine.lineNum == 0 || endLine.lineNum != 0) {
        return -1;
    }
    endLine.lineNum = lineNum;
    const bool hasElse = elseLine.lineNum != 0;
    if (elifLines.empty()) {
        blockPattern = hasElse ? Divuvazov::BLOCK_IF_ELSE : Divuvazov::BLOCK_IF_ONLY;
    } else {
        blockPattern = hasElse ? Divuvazov::BLOCK_IF_ELIF_ELSE : Divuvazov::BLOCK_IF_ELIF;
    }
    std::uint32_t all = startLine.platformType | elseLine.platformType;
    for (const Divuvazov::CondMacroLine& elif : elifLines) {
        all |= elif.platformType;
    }
    platformType = all;
    blockStatus = Divuvazov::BLOCK_CLOSED;
    return 0;
}
