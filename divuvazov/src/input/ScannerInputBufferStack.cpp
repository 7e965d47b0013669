#include "input/ScannerInputBufferStack.h"

void ScannerInputBufferStack::InputBufferStackPop()
{
    if (!coveredBuffers.empty()) {
        coveredBuffers.pop_front();
    }
}

ScannerInputBufferStack::BufferPtr ScannerInputBufferStack::InputBufferStackTop() const
{
    return coveredBuffers.empty() ? nullptr : coveredBuffers.front();
}

void ScannerInputBufferStack::SetCurInputBuffer(BufferPtr buffer, bool release)
{
    if (release) {
        curBuffer.reset();
    }
    curBuffer = std::move(buffer);
}

int ScannerInputBufferStack::GetFileInputBufferCnt() const
{
    int count = 0;
    for (const BufferPtr& b : coveredBuffers) {
        count += b->IsScannerFileBuffer() ? 1 : 0;
    }
    return count;
}

int ScannerInputBufferStack::TraverseScannerInputBuffers(const std::string& name, int pathIdx) const
{
    int count = 0;
    for (const BufferPtr& b : coveredBuffers) {
        if (b->IsScannerFileBuffer() && b->GetFilePathIdx() == pathIdx &&
            b->GetFileInputBufferLoction().GetOriFileName() == name) {
            ++count;
        }
    }
    return count;
}

ScannerInputBufferStack::BufferPtr ScannerInputBufferStack::FindNextScannerFileInputBuffer() const
{
    for (const BufferPtr& b : coveredBuffers) {
        if (b->IsScannerFileBuffer()) {
            return b;
        }
    }
    return nullptr;
}
