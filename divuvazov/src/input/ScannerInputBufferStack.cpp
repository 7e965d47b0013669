/*
 * Holds the current layer apart from the covered ones, whose vector ends with the next to resume.
 * Pushing does not change the current layer, so the caller sets that separately. The file-layer
 * queries search only the covered layers.
 */
#include "input/ScannerInputBufferStack.h"

#include "input/ScannerInputBufferPool.h"

void ScannerInputBufferStack::InputBufferStackPop()
{
    if (!coveredBuffers.empty()) {
        coveredBuffers.pop_back();
    }
}

ScannerInputBufferStack::BufferPtr ScannerInputBufferStack::InputBufferStackTop() const
{
    return coveredBuffers.empty() ? nullptr : coveredBuffers.back();
}

void ScannerInputBufferStack::ResumeCoveredBuffer()
{
    // With nothing covered, the level is left without a current layer, and GetCurInputBuffer then
    // returns null.
    if (coveredBuffers.empty()) {
        curBuffer.reset();
        return;
    }
    // The move leaves a null entry at the back, which must be popped at once: the query loops
    // dereference entries unchecked.
    curBuffer = std::move(coveredBuffers.back());
    coveredBuffers.pop_back();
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
        // Name and path index must both match: two covered layers of a.h at index 1 and one at
        // index 2 give 2 for index 1.
        if (b->IsScannerFileBuffer() && b->GetFilePathIdx() == pathIdx &&
            b->GetFileInputBufferLoction().GetOriFileName() == name) {
            ++count;
        }
    }
    return count;
}

ScannerInputBufferStack::BufferPtr ScannerInputBufferStack::FindNextScannerFileInputBuffer() const
{
    for (auto it = coveredBuffers.rbegin(); it != coveredBuffers.rend(); ++it) {
        if ((*it)->IsScannerFileBuffer()) {
            return *it;
        }
    }
    return nullptr;
}

void ScannerInputBufferStack::Recycle(ScannerInputBufferPool& pool)
{
    pool.GiveLayer(std::move(curBuffer));
    curBuffer.reset();
    for (BufferPtr& b : coveredBuffers) {
        pool.GiveLayer(std::move(b));
    }
    coveredBuffers.clear();
    rootSeen = false;
    curTopChr = ' ';
}
