/*
 * The architecture recorder: what a run reports (EngineObserver.h) made into
 * its ".json" result. It keeps the uses of macros with platform bits outside
 * system headers (MacroPos), the files entered by include lines, the closed
 * conditional blocks, and at the end
 * of the run orders the blocks by file and start line and hands them, the
 * headers of the file table and the macro uses to the result writer
 * (JsonFileBuffer).
 *
 * One recorder serves one run.
 */
#ifndef DIVUVAZOV_ARCHITECTURERECORDER_H
#define DIVUVAZOV_ARCHITECTURERECORDER_H

#include <string>
#include <vector>

#include "directives/CondMacroBlock.h"
#include "directives/EngineObserver.h"
#include "record/MacroPos.h"

class ArchitectureRecorder final : public Divuvazov::EngineObserver {
public:
    ArchitectureRecorder() = default;
    ArchitectureRecorder(const ArchitectureRecorder&) = delete;
    ArchitectureRecorder& operator=(const ArchitectureRecorder&) = delete;

    void MacroExpanded(const Divuvazov::MacroInfo& use, bool inSystemHeader) override;
    void DefinedQueried(const Divuvazov::MacroInfo& use, bool inSystemHeader) override;
    void FileIncluded(const std::string& fileName, const std::string& includerName) override;
    void ConditionalBlockClosed(const CondMacroBlock& block) override;
    // Orders the blocks, then writes the ".json" result under jsonName.
    int RunFinished(const std::string& jsonName, const FileInputBufferLogger& fileTable) override;

    // The closed blocks: in the order of their "#endif" lines, after
    // RunFinished by file name and start line.
    const std::vector<CondMacroBlock>& GetBlocks() const { return blocks; }
    // A file entered by an include line, and the file whose line it was.
    struct Inclusion {
        std::string fileName;
        std::string includerName;
    };
    // The files entered by include lines, in the order they were entered; a
    // file entered again is listed again. The result's header list is
    // still built from the file table at the end of the run: each header
    // once, in byte order.
    const std::vector<Inclusion>& GetInclusions() const { return inclusions; }
    // The recorded macro uses, in the order they were reported.
    const std::vector<Divuvazov::MacroInfo>& GetMacroUses() const { return uses.GetCondMacroInfo(); }

private:
    // By file name in byte order, and by start line within a file; a block
    // without a file name keeps its place.
    void SortBlocks();
    int WriteJsonResult(const std::string& fileName, const FileInputBufferLogger& fileTable);

    MacroPos uses{""};
    std::vector<CondMacroBlock> blocks;
    std::vector<Inclusion> inclusions;
};

#endif /* DIVUVAZOV_ARCHITECTURERECORDER_H */
