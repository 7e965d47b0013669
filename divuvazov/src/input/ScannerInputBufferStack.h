/*
 * One level of a file handle's input: the layer being read, the layers
 * under it (the last one is the one to resume next), whether a layer was
 * ever made current, and the current character of the one-character
 * look-ahead.
 */
#ifndef DIVUVAZOV_SCANNERINPUTBUFFERSTACK_H
#define DIVUVAZOV_SCANNERINPUTBUFFERSTACK_H

#include <memory>
#include <string>
#include <vector>

#include "input/ScannerInputBuffer.h"

class ScannerInputBufferPool;

class ScannerInputBufferStack {
public:
    using BufferPtr = std::shared_ptr<ScannerInputBuffer>;

    // Whether a layer was ever pushed on this level: the first one is the
    // run's source file (or the text being rescanned).
    bool HasRootScannerBuffer() const { return rootSeen; }
    void SetRootScannerBuffer() { rootSeen = true; }

    // The covered layers, the one to resume next last.
    void InputBufferStackPush(BufferPtr buffer) { coveredBuffers.push_back(std::move(buffer)); }
    void InputBufferStackPop();
    BufferPtr InputBufferStackTop() const;
    bool InputBufferStackEmpty() const { return coveredBuffers.empty(); }
    void InputBufferStackClear() { coveredBuffers.clear(); }
    // Makes the covered layer to resume next current, in place of the
    // current one (which the caller still holds, if it needs it).
    void ResumeCoveredBuffer();

    unsigned char GetCurTopChr() const { return curTopChr; }
    void SetCurTopChr(unsigned char c) { curTopChr = c; }

    const BufferPtr& GetCurInputBuffer() const { return curBuffer; }
    // release only says whether the old layer is let go before the new one
    // is stored; the result is the same.
    void SetCurInputBuffer(BufferPtr buffer, bool release = true);

    // Covered layers of type file; of those, the ones reading name found at
    // path index pathIdx.
    int GetFileInputBufferCnt() const;
    int TraverseScannerInputBuffers(const std::string& name, int pathIdx) const;
    // The covered file layer resumed first, or none.
    BufferPtr FindNextScannerFileInputBuffer() const;

    // Makes the level a fresh one again, its layers handed to pool; the
    // covered layers' storage stays for the next use.
    void Recycle(ScannerInputBufferPool& pool);

private:
    std::vector<BufferPtr> coveredBuffers;
    BufferPtr curBuffer;
    bool rootSeen = false;
    unsigned char curTopChr = ' ';
};

#endif /* DIVUVAZOV_SCANNERINPUTBUFFERSTACK_H */
