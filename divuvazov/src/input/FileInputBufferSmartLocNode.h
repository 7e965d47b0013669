/*
 * One step of the include trace: where the "#include" that opened a file
 * stands (a copy of the includer's location) and the node through which the
 * includer itself was included (none for the source file). Nodes are shared
 * by the input layers and the include handling.
 */
#ifndef DIVUVAZOV_FILEINPUTBUFFERSMARTLOCNODE_H
#define DIVUVAZOV_FILEINPUTBUFFERSMARTLOCNODE_H

#include <memory>

#include "input/FileInputBufferLocation.h"

class FileInputBufferSmartLocNode {
public:
    FileInputBufferSmartLocNode() = default;
    // Keeps a copy of loc with its first-print flag cleared.
    FileInputBufferSmartLocNode(const FileInputBufferLocation& loc,
                                std::shared_ptr<FileInputBufferSmartLocNode> parent);

    FileInputBufferLocation& GetFileInputBufferLoc() { return location; }
    const FileInputBufferLocation& GetFileInputBufferLoc() const { return location; }
    const std::shared_ptr<FileInputBufferSmartLocNode>& GetParent() const { return parentNode; }
    void SetParent(std::shared_ptr<FileInputBufferSmartLocNode> parent) { parentNode = std::move(parent); }

private:
    FileInputBufferLocation location;
    std::shared_ptr<FileInputBufferSmartLocNode> parentNode;
};

#endif /* DIVUVAZOV_FILEINPUTBUFFERSMARTLOCNODE_H */
