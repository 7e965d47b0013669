/*
 * Clears a location by assigning each member but one; a member added later needs its own line
 * here.
 */
#include "input/FileInputBufferLocation.h"

void FileInputBufferLocation::ResetFileInputBufferLoc()
{
    fileBuffer = nullptr;
    recordLineNum = 0;
    lineNum = 0;
    bufferStatus = Divuvazov::FILE_BUFFER_USER;
    fileName.clear();
    modifiedLineNum = 0;
    modifiedFileName.clear();
    builtFileName.clear();
}
