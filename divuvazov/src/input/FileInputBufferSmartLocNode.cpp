/*
 * Builds one link of the include trace from a copy, so later moves of the includer's location
 * leave it unchanged.
 */
#include "input/FileInputBufferSmartLocNode.h"

FileInputBufferSmartLocNode::FileInputBufferSmartLocNode(const FileInputBufferLocation& loc,
                                                         std::shared_ptr<FileInputBufferSmartLocNode> parent)
    : location(loc), parentNode(std::move(parent))
{
    location.SetFirstPrint(false);
}
