/*
 * One level of a file handle's input: the layer being read, the layers
 * under it (front = the one to resume next), the first layer ever made
 * current, and the current character of the one-character look-ahead.
 */
#ifndef DIVUVAZOV_SCANNERINPUTBUFFERSTACK_H
#define DIVUVAZOV_SCANNERINPUTBUFFERSTACK_H

#include <list>
#include <memory>
#include <string>

#include "input/ScannerInputBuffer.h"

class ScannerInputBufferStack {
public:
    using BufferPtr = std::shared_ptr<ScannerInputBuffer>;

    const BufferPtr& GetRootScannerBuffer() const { return rootBuffer; }
    void SetRootScannerBuffer(BufferPtr buffer) { rootBuffer = std::move(buffer); }

    // The covered layers, at their front.
    void InputBufferStackPush(BufferPtr buffer) { coveredBuffers.push_front(std::move(buffer)); }
    void InputBufferStackPop();
    BufferPtr InputBufferStackTop() const;
    bool InputBufferStackEmpty() const { return coveredBuffers.empty(); }
    void InputBufferStackClear() { coveredBuffers.clear(); }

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
    // The first covered file layer from the front, or none.
    BufferPtr FindNextScannerFileInputBuffer() const;

private:
    std::list<BufferPtr> coveredBuffers;
    BufferPtr rootBuffer;
    BufferPtr curBuffer;
    unsigned char curTopChr = ' ';
};

#endif /* DIVUVAZOV_SCANNERINPUTBUFFERSTACK_H */
