/*
 * Builds the JSON result in memory and puts it on disk as one step. Init opens a temporary file
 * beside the result. Three methods then each replace one top-level key of the shared document, so
 * they don't depend on each other's order. OutputJsonFile serialises the document through
 * DumpText, writes and closes the temporary file, and renames it over the result. tempFd and
 * tempName record what still has to be cleaned up: an open descriptor and a file to unlink.
 */
#include "record/JsonFileBuffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "base/Divuvazov.h"
#include "base/DivuvazovLog.h"
#include "input/FileInputBuffer.h"
#include "input/FileInputBufferLogger.h"
#include "base/IdentifyInfo.h"
#include "base/ResultFile.h"
#include "record/MacroPos.h"

using nlohmann::json;

JsonFileBuffer::~JsonFileBuffer()
{
    DiscardTempFile();
}

// Each half resets its member, so a repeated call does nothing, and the halves are independent:
// after OutputJsonFile has closed the descriptor, only the name is left to unlink.
void JsonFileBuffer::DiscardTempFile()
{
    if (tempFd != -1) {
        close(tempFd);
        tempFd = -1;
    }
    if (!tempName.empty()) {
        unlink(tempName.c_str());
        tempName.clear();
    }
}

bool JsonFileBuffer::Init(const std::string& fileName)
{
    // A second Init would otherwise lose the earlier descriptor and leave its file in the folder.
    // The document itself is not reset here.
    DiscardTempFile();
    if (fileName.empty()) {
        return false;
    }
    const int fd = Divuvazov::CreateTempBeside(fileName, tempName);
    if (fd == -1) {
        return false;
    }
    tempFd = fd;
    resultName = fileName;
    return true;
}

void JsonFileBuffer::GetCondMacroBlocks(const std::vector<CondMacroBlock>* blocks)
{
    json groups = json::array();
    json group = json::object();
    bool hasBlocks = false;
    const CondMacroBlock* previous = nullptr;

    auto closeGroup = [&]() {
        // A file without a reported block gets no group. The test also guarantees that previous is
        // not null here.
        if (hasBlocks) {
            group["fileName"] = previous->GetBlockFileName();
            groups.push_back(std::move(group));
            // The move leaves group without its contents, so it is made an empty object again for
            // the next file.
            group = json::object();
            hasBlocks = false;
        }
    };

    if (blocks != nullptr) {
        for (const CondMacroBlock& block : *blocks) {
            if (previous != nullptr && block.GetBlockFileName() != previous->GetBlockFileName()) {
                // Must run before previous moves on, since closeGroup takes the finished group's
                // file name from it.
                closeGroup();
            } else if (previous != nullptr && IsParentBlock(*previous, block) && previous->IsReported()) {
                // Inside an architecture-related block of the same file: the
                // outer block stands for it.
                continue;
            }
            previous = &block;
            if (block.IsReported()) {
                json object = json::object();
                GetCondMacroBlockInfo(block, object);
                // On the first block the key is created as null, and push_back turns it into an
                // array.
                group["blockList"].push_back(std::move(object));
                hasBlocks = true;
            }
        }
    }
    // No change of file name follows the last group, so it is closed here.
    closeGroup();
    document["blockListInFile"] = std::move(groups);
}

void JsonFileBuffer::GetCondMacroBlockInfo(const CondMacroBlock& block, json& object)
{
    object["fileName"] = block.GetBlockFileName();
    object["blockType"] = block.GetBlockPattern();
    std::vector<std::uint32_t> arch;
    GetPlatformValue(arch, block.GetPlatformType());
    object["archType"] = arch;
    SetElsePlatformType(block, object);
    std::uint32_t lineCount = 0;
    SetBlockPatternInfo(block, object, lineCount);
}

// The key "elseType" exists only for the two patterns with an #else, unlike "elseLine", which
// SetBlockPatternInfo sets to null when there is none.
void JsonFileBuffer::SetElsePlatformType(const CondMacroBlock& block, json& object)
{
    const std::uint32_t pattern = block.GetBlockPattern();
    if (pattern == Divuvazov::BLOCK_IF_ELSE || pattern == Divuvazov::BLOCK_IF_ELIF_ELSE) {
        std::vector<std::uint32_t> arch;
        GetPlatformValue(arch, block.GetElseLine().platformType);
        object["elseType"] = arch;
    }
}

// Adds the number of directive lines to lineCount without resetting it: a block with #if, two
// #elif, #else and #endif adds 1 + 2 + 1 + 1 = 5. "elifLine" and "elseLine" are set in both cases,
// so a reader finds the same line keys in each block.
void JsonFileBuffer::SetBlockPatternInfo(const CondMacroBlock& block, json& object, std::uint32_t& lineCount)
{
    object["startLine"] = block.GetStartLine().lineNum;
    ++lineCount;
    const std::uint32_t pattern = block.GetBlockPattern();
    const bool hasElif = pattern == Divuvazov::BLOCK_IF_ELIF || pattern == Divuvazov::BLOCK_IF_ELIF_ELSE;
    const bool hasElse = pattern == Divuvazov::BLOCK_IF_ELSE || pattern == Divuvazov::BLOCK_IF_ELIF_ELSE;
    if (hasElif) {
        std::vector<std::uint32_t> lines;
        GetElifLineNums(block, lines);
        lineCount += static_cast<std::uint32_t>(lines.size());
        object["elifLine"] = lines;
    } else {
        object["elifLine"] = nullptr;
    }
    if (hasElse) {
        object["elseLine"] = block.GetElseLine().lineNum;
        ++lineCount;
    } else {
        object["elseLine"] = nullptr;
    }
    object["endLine"] = block.GetEndLine().lineNum;
    ++lineCount;
}

void JsonFileBuffer::GetElifLineNums(const CondMacroBlock& block, std::vector<std::uint32_t>& lines)
{
    for (const Divuvazov::CondMacroLine& line : block.GetElifLine()) {
        lines.push_back(line.lineNum);
    }
}

// Bits 5 append 1 and 4; bits 0 append nothing, which becomes an empty array in the JSON. Values
// already in the vector are kept, so callers pass a fresh one.
void JsonFileBuffer::GetPlatformValue(std::vector<std::uint32_t>& values, const std::uint32_t bits)
{
    for (const std::uint32_t bit : {Divuvazov::PLATFORM_X86, Divuvazov::PLATFORM_ARM, Divuvazov::PLATFORM_OTHERS}) {
        if ((bits & bit) != 0) {
            values.push_back(bit);
        }
    }
}

// Compares line numbers only, so the caller must first make sure that both blocks are in the same
// file. Both comparisons are strict: 10 to 50 encloses 20 to 30, but not 10 to 30.
bool JsonFileBuffer::IsParentBlock(const CondMacroBlock& outer, const CondMacroBlock& inner)
{
    return outer.GetStartLine().lineNum < inner.GetStartLine().lineNum &&
           outer.GetEndLine().lineNum > inner.GetEndLine().lineNum;
}

std::vector<std::string> JsonFileBuffer::CollectIncludeFiles(const FileInputBufferLogger& fileTable)
{
    std::vector<std::string> names;
    std::set<std::string> listed;
    for (const auto& [name, file] : fileTable.GetFileInputBufferTable()) {
        const std::uint32_t status = file.GetFileInputBufferStatus();
        if (!name.empty() && name[0] == '/' &&
            (status == Divuvazov::FILE_READ || status == Divuvazov::FILE_READ_ONCE) &&
            !Divuvazov::CheckSrcFileName(name)) {
            // One path per header: "a/../x/y.h" is "x/y.h" (the names are
            // normalised as written, symbolic links are not followed).
            std::string normal = std::filesystem::path(name).lexically_normal().string();
            // The set drops a header whose different spellings normalise to one path, while the
            // vector keeps the order of first appearance.
            if (listed.insert(normal).second) {
                names.push_back(std::move(normal));
            }
        }
    }
    return names;
}

// A null table still sets the key, to an empty array.
void JsonFileBuffer::GetIncludeFiles(const FileInputBufferLogger* fileTable)
{
    json list = json::array();
    if (fileTable != nullptr) {
        for (const std::string& name : CollectIncludeFiles(*fileTable)) {
            list.push_back(name);
        }
    }
    document["includeFileList"] = std::move(list);
}

void JsonFileBuffer::GetUsedMacros(const MacroPos* macroPos)
{
    json list = json::array();
    if (macroPos != nullptr) {
        for (const Divuvazov::MacroInfo& info : macroPos->GetCondMacroInfo()) {
            json use = json::object();
            use["macroName"] = info.macroName;
            use["macroLine"] = info.macroLine;
            use["fileName"] = info.fileName;
            std::vector<std::uint32_t> arch;
            GetPlatformValue(arch, info.archType);
            use["archType"] = arch;
            list.push_back(std::move(use));
        }
    }
    document["usedMacroList"] = std::move(list);
}

std::string JsonFileBuffer::DumpText() const
{
    // Works on a copy so that filling in absent keys leaves the document untouched. A document
    // that is still null becomes an object at the first key added.
    json whole = document;
    for (const char* key : {"blockListInFile", "includeFileList", "usedMacroList"}) {
        if (!whole.contains(key)) {
            whole[key] = json::array();
        }
    }
    // Names that are not valid UTF-8 get U+FFFD for their bad bytes instead of
    // ending the run.
    return whole.dump(4, ' ', false, json::error_handler_t::replace);
}

// Succeeds at most once per Init, since the descriptor is given up on the way.
bool JsonFileBuffer::OutputJsonFile()
{
    if (tempFd == -1) {
        return false;
    }
    bool ok = false;
    // Building the text can throw; catching it here lets the temporary file be removed through the
    // ordinary failure path.
    try {
        const std::string text = DumpText() + "\n";
        ok = Divuvazov::WriteWhole(tempFd, text.data(), text.size());
    } catch (const std::exception& e) {
        DIVUVAZOV_ERROR("Build json failed: %s", e.what());
        ok = false;
    }
    // Closed before the rename because close can still report a failed write. tempFd is cleared
    // whatever the outcome, so that DiscardTempFile does not close the same number again.
    const int closed = close(tempFd);
    tempFd = -1;
    if (!ok || closed != 0) {
        DIVUVAZOV_ERROR("Write json file failed! file: %s", resultName.c_str());
        DiscardTempFile();
        return false;
    }
    // Replaces an existing result in one step; if it fails, the old result stays as it was.
    if (rename(tempName.c_str(), resultName.c_str()) != 0) {
        DIVUVAZOV_ERROR("Rename json file failed! file: %s", resultName.c_str());
        DiscardTempFile();
        return false;
    }
    // The temporary name no longer belongs to this object, so the destructor must not unlink it.
    tempName.clear();
    return true;
}
