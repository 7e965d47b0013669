/*
 * The record of one conditional block, from its "#if", "#ifdef" or "#ifndef"
 * to its "#endif": the lines of its directives, its shape and the
 * platform-type bits (1 x86, 2 ARM, 4 other) of its groups.
 *
 * The platform type (label) of a group is the set of platforms on which some
 * build can take it: where its condition can hold while every earlier
 * condition of the block can fail, within the label of the group the block
 * lies in (all three at the top). A block is reported when one of its groups
 * has a label that is not empty and differs from the enclosing one.
 *
 * The setters return 0, or -1 with the record unchanged when the line does
 * not fit the block's state (a second "#else", an "#elif" after "#else", a
 * second "#endif").
 */
#ifndef DIVUVAZOV_CONDMACROBLOCK_H
#define DIVUVAZOV_CONDMACROBLOCK_H

#include <cstdint>
#include <string>
#include <vector>

namespace Divuvazov {

// The directive that opens a block.
enum IfType : std::uint32_t {
    IF_TYPE_IF = 0,
    IF_TYPE_IFDEF = 1,
    IF_TYPE_IFNDEF = 2,
};

// The kind of a directive met while a false group is skipped.
enum MacroType : std::uint32_t {
    MACRO_TYPE_IF = 0,
    MACRO_TYPE_IFDEF = 1,
    MACRO_TYPE_IFNDEF = 2,
    MACRO_TYPE_ELIF = 3,
    MACRO_TYPE_ELSE = 4,
    MACRO_TYPE_ENDIF = 5,
    MACRO_TYPE_ERROR = 6,
    MACRO_TYPE_WARNING = 7,
    MACRO_TYPE_OTHER = 8,
    MACRO_TYPE_DEFINE = 9,
    MACRO_TYPE_UNDEF = 10,
};

// The shape of a closed block ("blockType" in the JSON result).
enum BlockPattern : std::uint32_t {
    BLOCK_IF_ONLY = 0,
    BLOCK_IF_ELSE = 1,
    BLOCK_IF_ELIF = 2,
    BLOCK_IF_ELIF_ELSE = 3,
};

// Where a block stands.
enum BlockStatus : std::uint32_t {
    BLOCK_IN_IF = 0,
    BLOCK_IN_ELIF = 1,
    BLOCK_IN_ELSE = 2,
    BLOCK_CLOSED = 3,
};

// One directive line of a block.
struct CondMacroLine {
    // Line of the directive in its file as read ("#line" does not change
    // it); 0: the block has no such line.
    std::uint32_t lineNum = 0;
    // The group this line opens is taken.
    bool condResult = false;
    // The line's own condition holds or fails only on some platforms.
    bool platformRelated = false;
    // Platform type of the group this line opens: its label.
    std::uint32_t platformType = 0;
    // Where the line's condition can hold and where it can fail (all three
    // for an "#else").
    std::uint32_t canHold = 0x7;
    std::uint32_t canFail = 0x7;
};

}  // namespace Divuvazov

class CondMacroBlock {
public:
    CondMacroBlock() = default;

    int SetStartLine(const std::string& fileName, Divuvazov::IfType type, const Divuvazov::CondMacroLine& line,
                     bool enabled);
    int SetElifLine(const Divuvazov::CondMacroLine& line);
    int SetElseLine(std::uint32_t lineNum);
    int SetEndLine(std::uint32_t lineNum);
    void SetIsTopMacroBlock(bool top) { isTopMacroBlock = top; }
    // The label of the group the block lies in, which narrows its groups'
    // (all three by default); set before the start line.
    void SetEnclosingPlatform(std::uint32_t platform) { enclosingPlatform = platform; }
    std::uint32_t GetEnclosingPlatform() const { return enclosingPlatform; }
    // Some group's label is not empty and differs from the enclosing one.
    bool IsReported() const;
    // The platforms on which no group of the block may be taken: where every
    // condition can fail and there is no "#else".
    std::uint32_t NoGroupPlatforms() const;

    bool IsBlockEnabled() const { return blockEnabled; }
    bool IsTextEnabled() const { return textEnabled; }
    bool IsPlatformRelated() const { return platformRelated; }
    bool GetIsTopMacroBlock() const { return isTopMacroBlock; }
    Divuvazov::IfType GetIfType() const { return ifType; }
    std::uint32_t GetPlatformType() const { return platformType; }
    std::uint32_t GetBlockPattern() const { return blockPattern; }
    std::uint32_t GetBlockStatus() const { return blockStatus; }
    const std::string& GetBlockFileName() const { return blockFileName; }
    std::uint32_t GetBlockStartLine() const { return startLine.lineNum; }
    Divuvazov::CondMacroLine& GetStartLine() { return startLine; }
    const Divuvazov::CondMacroLine& GetStartLine() const { return startLine; }
    Divuvazov::CondMacroLine& GetElseLine() { return elseLine; }
    const Divuvazov::CondMacroLine& GetElseLine() const { return elseLine; }
    Divuvazov::CondMacroLine& GetEndLine() { return endLine; }
    const Divuvazov::CondMacroLine& GetEndLine() const { return endLine; }
    std::vector<Divuvazov::CondMacroLine>& GetElifLine() { return elifLines; }
    const std::vector<Divuvazov::CondMacroLine>& GetElifLine() const { return elifLines; }

private:
    // Some group before the "#else" (or the next "#elif") was taken.
    bool AnyEarlierGroupTaken() const;

    // The text around the block was being taken when the block opened.
    bool blockEnabled = false;
    // The block's current group is taken.
    bool textEnabled = false;
    bool platformRelated = false;
    // No other block was open when this one opened.
    bool isTopMacroBlock = false;
    Divuvazov::IfType ifType = Divuvazov::IF_TYPE_IF;
    // The file of the opening directive, as read.
    std::string blockFileName;
    Divuvazov::CondMacroLine startLine;
    std::vector<Divuvazov::CondMacroLine> elifLines;
    Divuvazov::CondMacroLine elseLine;
    Divuvazov::CondMacroLine endLine;
    // While open: the platform type of the current group; once closed: the
    // union of the platform types of all lines.
    std::uint32_t platformType = 0;
    std::uint32_t enclosingPlatform = 0x7;
    // Where every condition so far can fail.
    std::uint32_t allEarlierFail = 0x7;
    std::uint32_t blockPattern = Divuvazov::BLOCK_IF_ONLY;
    std::uint32_t blockStatus = Divuvazov::BLOCK_IN_IF;
};

#endif /* DIVUVAZOV_CONDMACROBLOCK_H */
