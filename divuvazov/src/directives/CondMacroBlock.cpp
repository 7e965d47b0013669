/*
 * Keeps the record of one conditional block current as its directive lines arrive, and works out
 * on which platforms each group can be taken. The enclosing label has to be set first, then the
 * start line. From there allEarlierFail carries the state from line to line: a condition can only
 * narrow it, and the label of the next group is cut down by it. Separately, textEnabled follows
 * whether the current group is read in this run. The end line settles the shape and joins the
 * labels of all groups into one platform type.
 */
#include "directives/CondMacroBlock.h"

#include "base/IdentifyInfo.h"

namespace {

// The label of a group whose condition can hold on canHold, after
// conditions that can all fail on allEarlierFail, inside enclosing.
std::uint32_t GroupLabel(std::uint32_t canHold, std::uint32_t allEarlierFail, std::uint32_t enclosing)
{
    return canHold & allEarlierFail & enclosing & Divuvazov::PLATFORM_ALL;
}

}  // namespace

bool CondMacroBlock::IsReported() const
{
    // An empty label is passed over, since no platform can take that group. Label 1 inside
    // enclosing 7 counts as different; label 1 inside enclosing 1 does not.
    auto differs = [this](const Divuvazov::CondMacroLine& line) {
        return line.platformType != 0 && line.platformType != enclosingPlatform;
    };
    if (differs(startLine) || (elseLine.lineNum != 0 && differs(elseLine))) {
        return true;
    }
    for (const Divuvazov::CondMacroLine& elif : elifLines) {
        if (differs(elif)) {
            return true;
        }
    }
    return false;
}

std::uint32_t CondMacroBlock::NoGroupPlatforms() const
{
    // An "#if" that can fail on 6, with no other group and enclosing 7, gives 6.
    return elseLine.lineNum != 0 ? 0 : allEarlierFail & enclosingPlatform;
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
    allEarlierFail = Divuvazov::PLATFORM_ALL;
    startLine.platformType = GroupLabel(line.canHold, allEarlierFail, enclosingPlatform);
    allEarlierFail &= line.canFail;
    blockEnabled = enabled;
    textEnabled = enabled && line.condResult;
    platformType = startLine.platformType;
    blockStatus = Divuvazov::BLOCK_IN_IF;
    return 0;
}

int CondMacroBlock::SetElifLine(const Divuvazov::CondMacroLine& line)
{
    if (elseLine.lineNum != 0 || endLine.lineNum != 0) {
        return -1;
    }
    // Has to come before push_back: AnyEarlierGroupTaken looks at every stored "#elif", so a true
    // condition would count as its own predecessor and switch its text off.
    textEnabled = blockEnabled && line.condResult && !AnyEarlierGroupTaken();
    elifLines.push_back(line);
    Divuvazov::CondMacroLine& added = elifLines.back();
    added.platformType = GroupLabel(line.canHold, allEarlierFail, enclosingPlatform);
    // With "#if" holding on 1 and failing on 6, then "#elif" holding on 2 and failing on 5, the
    // "#elif" gets 2 & 6 = 2, and 6 & 5 = 4 is left for an "#else".
    allEarlierFail &= line.canFail;
    blockStatus = Divuvazov::BLOCK_IN_ELIF;
    platformType = added.platformType;
    return 0;
}

int CondMacroBlock::SetElseLine(std::uint32_t lineNum)
{
    if (elseLine.lineNum != 0 || endLine.lineNum != 0) {
        return -1;
    }
    // Inside skipped text the "#else" is not taken even when every condition before it failed.
    const bool taken = blockEnabled && !AnyEarlierGroupTaken();
    textEnabled = taken;
    elseLine.lineNum = lineNum;
    elseLine.condResult = taken;

    // Taken where every earlier condition can fail.
    const std::uint32_t rest = GroupLabel(Divuvazov::PLATFORM_ALL, allEarlierFail, enclosingPlatform);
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
    // Without an "#else" its platform type is still 0 and adds nothing to the union.
    std::uint32_t all = startLine.platformType | elseLine.platformType;
    for (const Divuvazov::CondMacroLine& elif : elifLines) {
        all |= elif.platformType;
    }
    platformType = all;
    blockStatus = Divuvazov::BLOCK_CLOSED;
    return 0;
}
