/*
 * The ".json" result of one run: the architecture-related conditional blocks
 * grouped by file, the headers that the run read and the recorded uses of
 * architecture macros.
 *
 * The document is built in memory and written pretty-printed (indent 4, keys
 * in byte order) into a temporary file beside the result, which is renamed
 * over the result only once it is written whole. A result that was not
 * written whole never appears under the result's name.
 *
 * Calling order: Init, GetCondMacroBlocks, GetIncludeFiles, GetUsedMacros,
 * OutputJsonFile.
 */
#ifndef DIVUVAZOV_JSONFILEBUFFER_H
#define DIVUVAZOV_JSONFILEBUFFER_H

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "directives/CondMacroBlock.h"

class FileInputBufferLogger;
class MacroPos;

class JsonFileBuffer {
public:
    JsonFileBuffer() = default;
    // Removes the temporary file of a result that was never written whole.
    ~JsonFileBuffer();
    JsonFileBuffer(const JsonFileBuffer&) = delete;
    JsonFileBuffer& operator=(const JsonFileBuffer&) = delete;

    // Creates the temporary file in the result's folder: true when open.
    bool Init(const std::string& fileName);

    void GetCondMacroBlocks(const std::vector<CondMacroBlock>* blocks);
    void GetIncludeFiles(const FileInputBufferLogger* fileTable);
    void GetUsedMacros(const MacroPos* macroPos);

    // Writes the document and a line feed, flushes, closes and renames the
    // file into place. False (and nothing under the result's name) when any
    // step fails.
    bool OutputJsonFile();

    void GetCondMacroBlockInfo(const CondMacroBlock& block, nlohmann::json& object);
    void SetElsePlatformType(const CondMacroBlock& block, nlohmann::json& object);
    void SetBlockPatternInfo(const CondMacroBlock& block, nlohmann::json& object, std::uint32_t& lineCount);
    static void GetElifLineNums(const CondMacroBlock& block, std::vector<std::uint32_t>& lines);
    // Appends 1, 2 and 4 for the bits that are set, in that order.
    static void GetPlatformValue(std::vector<std::uint32_t>& values, const std::uint32_t bits);
    // outer starts before inner and ends after it.
    static bool IsParentBlock(const CondMacroBlock& outer, const CondMacroBlock& inner);

    // The headers a run read, in name order: absolute names, read (status 4
    // or 8), not source files. The C getter lists the same files.
    static std::vector<std::string> CollectIncludeFiles(const FileInputBufferLogger& fileTable);

    // The document as it would be written (indent 4, invalid UTF-8 replaced),
    // without the final line feed.
    std::string DumpText() const;
    const nlohmann::json& GetDocument() const { return document; }

private:
    void DiscardTempFile();

    nlohmann::json document;
    std::string resultName;
    std::string tempName;
    int tempFd = -1;
};

#endif /* DIVUVAZOV_JSONFILEBUFFER_H */
