/*
 * What a preprocessing run reports to its observer: the macro uses of the
 * expansion engine and the evaluator (MacroUseObserver.h), each file that an
 * include line enters, each conditional block when its "#endif" closes it,
 * and the end of the run, with the file table that holds the headers it
 * read. The architecture recorder (ArchitectureRecorder.h) implements it;
 * a run without an observer records nothing.
 */
#ifndef DIVUVAZOV_ENGINEOBSERVER_H
#define DIVUVAZOV_ENGINEOBSERVER_H

#include <string>

#include "macro/MacroUseObserver.h"

class CondMacroBlock;
class FileInputBufferLogger;

namespace Divuvazov {

class EngineObserver : public MacroUseObserver {
public:
    // An include line of includerName entered the file fileName (its path
    // in the file table): its text is read next. Not reported for a file
    // that is not read again ("#pragma once", import, a defined include
    // guard) nor for one that is not found.
    virtual void FileIncluded(const std::string& fileName, const std::string& includerName) = 0;
    // The block as closed, its lines and platform bits complete.
    virtual void ConditionalBlockClosed(const CondMacroBlock& block) = 0;
    // The run has read its source to the end and written its ".i" text;
    // jsonName is where its ".json" result goes. 0, or -1 when the result
    // could not be written.
    virtual int RunFinished(const std::string& jsonName, const FileInputBufferLogger& fileTable) = 0;
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_ENGINEOBSERVER_H */
